// The Python module disparity_eval: the library's evaluation, files and
// images on numpy arrays. Only the binding lives here; every number and
// pixel comes from the library.

#include <pybind11/pybind11.h>

#include "evaluation/evaluation_types.h"
#include "evaluation/metric_fields.h"
#include "evaluation/metric_options.h"
#include "python/bindings.h"

namespace py = pybind11;

// Python runs this body once, on the first import of _core, and an exception thrown in it fails
// the import.
PYBIND11_MODULE(_core, module) {
  module.doc() =
      "Exact evaluation of stereo disparity maps: the numbers and images of "
      "disparity-eval on numpy arrays.";
  module.attr("__version__") = DISPARITY_EVAL_VERSION;
  // A tuple made with a size starts with unset slots, so the loop must fill every index before the
  // tuple is handed out.
  py::tuple thresholds(kThresholdCount);
  for (int t = 0; t < kThresholdCount; ++t) {
    thresholds[t] = static_cast<double>(kBadPixelThresholds[t]);
  }
  module.attr("THRESHOLDS") = thresholds;
  // Default-constructed options supply PERCENTILES, so the attribute follows the defaults without
  // a second list to maintain.
  const MetricOptions defaults;
  py::tuple percentiles(defaults.percentiles.size());
  for (size_t p = 0; p < defaults.percentiles.size(); ++p) {
    percentiles[p] = defaults.percentiles[p].value;
  }
  module.attr("PERCENTILES") = percentiles;
  py::tuple keys(kMetricCount);
  for (int k = 0; k < kMetricCount; ++k) keys[k] = kMetricFields[k].key;
  module.attr("METRICS") = keys;
  // Block and Result are registered first, so that the signatures generated for functions bound
  // later can show their Python names.
  BindResults(module);
  BindDocumentResults(module);
  BindEvaluate(module);
  BindEvaluateBatch(module);
  BindFiles(module);
  BindImages(module);
  BindBenchmark(module);
  BindStreamedBenchmark(module);
  BindMetricKeys(module);
  BindGilProbe(module);
  BindTables(module);
  BindDataFrames(module);
}
