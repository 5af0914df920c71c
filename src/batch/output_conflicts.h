#ifndef BATCH_OUTPUT_CONFLICTS_H_
#define BATCH_OUTPUT_CONFLICTS_H_

#include <string>
#include <vector>

#include "batch/scene_list.h"
#include "evaluation/metric_options.h"
#include "scene/image_outputs.h"

// What a batch run reads besides the scenes, and what it writes.
struct BatchFiles {
  std::string manifest;  // empty, or "-" for standard input, when none
  std::string weights;   // empty when none
  std::string json;      // each output empty when not asked for
  std::string csv;
  std::string table;
  std::string report_page;
  // The images of every scene, as BatchOptions::images has them.
  ImageOutputs images;
  // The paths of every file the figures may write.
  std::vector<std::string> figure_files;
  // The bad-pixel thresholds, which name the bad-pixel images.
  std::vector<float> thresholds = MetricOptions().thresholds;
};

// Finds the first output that leads into a folder of the system or over
// what is no regular file (see FindOutputPlace), then the first file the
// run would write that is one of its inputs or
// another of its outputs, whatever the spellings of their paths (see
// WouldReplace): the JSON, the CSV, the table, the report page, the
// figures' files and every image of every scene, against the manifest or
// weights file and every scene's inputs (its maps, the mask or the
// non-occluded ground truth, the masks of its regions, its run-time file and
// its left image) and standard input and output, when they are files. The
// images of a scene folder that is a symbolic link are left out: nothing is
// written there. Returns true with a message naming both files when there is
// one.
bool FindOutputConflict(const BatchFiles& files,
                        const std::vector<BatchScene>& scenes,
                        std::string* message);

#endif  // BATCH_OUTPUT_CONFLICTS_H_
