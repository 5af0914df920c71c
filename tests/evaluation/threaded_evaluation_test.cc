// The evaluation split over threads against the one-thread evaluation: every
// metric the same bit pattern, on random scenes and thread counts, with the
// default metrics and with sets of options.

#include "evaluation/threaded_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "evaluation/evaluation_totals.h"
#include "evaluation/metric_fields.h"
#include "reference/reference_evaluation.h"
#include "tools/synthetic_scene.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Each metric's bit pattern by its report key, so that -0 and 0 or two
// NaNs are not confused and a failure names the metric.
std::map<std::string, uint64_t> BitsOf(const MetricValues& values) {
  const EvaluationResult result = ResultOf(values);
  std::map<std::string, uint64_t> bits;
  for (const MetricField& metric : kMetricFields) {
    std::memcpy(&bits[metric.key], &(result.*metric.field), sizeof(uint64_t));
  }
  return bits;
}

void ExpectSameOnThreads(const FloatImage& reconstruction,
                         const FloatImage& ground_truth, const GrayImage& mask,
                         const std::vector<int>& thread_counts) {
  const FloatImageView r{reconstruction.width, reconstruction.height,
                         reconstruction.pixels.data()};
  const FloatImageView g{ground_truth.width, ground_truth.height,
                         ground_truth.pixels.data()};
  const MetricOptions defaults;
  MetricValues non_occluded;
  MetricValues all;
  EvaluateDisparity(r, g, mask.data(), defaults, &non_occluded, &all, nullptr,
                    nullptr, nullptr, nullptr);
  for (int threads : thread_counts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    MetricValues split_non_occluded(kMetricCount, std::nan(""));
    MetricValues split_all(kMetricCount, std::nan(""));
    EvaluateDisparityOnThreads(r, g, mask.data(), defaults, threads,
                               &split_non_occluded, &split_all, nullptr,
                               nullptr);
    EXPECT_EQ(BitsOf(non_occluded), BitsOf(split_non_occluded));
    EXPECT_EQ(BitsOf(all), BitsOf(split_all));
  }
  // With the error counts handed over, and with the errors kept in the
  // reconstruction's own memory, also on one thread.
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  EvaluateDisparity(r, g, mask.data(), defaults, &non_occluded, &all, nullptr,
                    nullptr, &non_occluded_errors, &all_errors);
  std::vector<int> in_place_counts = thread_counts;
  in_place_counts.push_back(1);
  for (int threads : in_place_counts) {
    for (const bool is_in_place : {false, true}) {
      SCOPED_TRACE(std::string(is_in_place ? "in place" : "with counts") +
                   ", threads " + std::to_string(threads));
      FloatPixels used_up = reconstruction.pixels;
      MetricValues split_non_occluded;
      MetricValues split_all;
      ErrorHistogram split_non_occluded_errors;
      ErrorHistogram split_all_errors;
      EvaluateDisparityOnThreads(
          {reconstruction.width, reconstruction.height, used_up.data()}, g,
          mask.data(), defaults, threads, &split_non_occluded, &split_all,
          &split_non_occluded_errors, &split_all_errors,
          is_in_place ? used_up.data() : nullptr);
      EXPECT_EQ(BitsOf(non_occluded), BitsOf(split_non_occluded));
      EXPECT_EQ(BitsOf(all), BitsOf(split_all));
      EXPECT_EQ(non_occluded_errors.evaluated,
                split_non_occluded_errors.evaluated);
      EXPECT_TRUE(non_occluded_errors.upper_counts ==
                  split_non_occluded_errors.upper_counts);
      EXPECT_EQ(all_errors.evaluated, split_all_errors.evaluated);
      EXPECT_TRUE(all_errors.upper_counts == split_all_errors.upper_counts);
    }
  }
}

// A float of any magnitude from 2^-20 to 2^20, either sign, so that the
// double sums round at almost every step.
float ScatteredValue(std::mt19937* random) {
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::bernoulli_distribution is_negative(0.5);
  const float value = std::ldexp(mantissa(*random), exponent(*random));
  return is_negative(*random) ? -value : value;
}

// Maps with holes (NaN, both infinities) in either map, values beyond the
// width, and a mask of 255, 0 and values in between.
struct RandomScene {
  FloatImage reconstruction;
  FloatImage ground_truth;
  GrayImage mask;
};

RandomScene MakeRandomScene(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  const size_t count = static_cast<size_t>(width) * height;
  RandomScene scene{{width, height, {}}, {width, height, {}}, {}};
  const float kHoles[] = {kNan, kInfinity, -kInfinity};
  std::uniform_int_distribution<int> kind(0, 19);
  std::uniform_int_distribution<int> mask_value(0, 5);
  for (size_t i = 0; i < count; ++i) {
    const float truth = std::fabs(ScatteredValue(&random));
    const int k = kind(random);
    scene.ground_truth.pixels.push_back(k == 0 ? kHoles[i % 3] : truth);
    float reconstruction = truth + ScatteredValue(&random);
    if (k == 1) reconstruction = kHoles[i % 3];
    if (k == 2) reconstruction = static_cast<float>(width) * 1.5f;
    scene.reconstruction.pixels.push_back(reconstruction);
    const int m = mask_value(random);
    scene.mask.push_back(m < 3 ? 255 : m == 3 ? 0 : 128);
  }
  return scene;
}

TEST(EvaluateDisparityOnThreadsTest, SameBitsOnRandomScenes) {
  struct Size {
    int32_t width;
    int32_t height;
  };
  const Size kSizes[] = {{1, 1},  {2, 1},   {3, 3},   {7, 5},
                         {64, 1}, {31, 17}, {97, 61}, {400, 300}};
  const std::vector<int> kThreadCounts = {0, 1, 2, 3, 4, 5, 8, 13, 100};
  uint32_t seed = 1;
  for (const Size& size : kSizes) {
    for (int repeat = 0; repeat < 3; ++repeat, ++seed) {
      SCOPED_TRACE(std::to_string(size.width) + "x" +
                   std::to_string(size.height) + " seed " +
                   std::to_string(seed));
      const RandomScene scene = MakeRandomScene(size.width, size.height, seed);
      ExpectSameOnThreads(scene.reconstruction, scene.ground_truth, scene.mask,
                          kThreadCounts);
    }
  }
}

TEST(EvaluateDisparityOnThreadsTest, ScenesWhoseSplitSumsWouldDiffer) {
  // If each thread summed its own part and the parts were added, these
  // scenes would show it: the check below makes sure that such sums really
  // differ from the one in pixel order.
  const RandomScene scene = MakeRandomScene(500, 400, 2026);
  double in_order = 0;
  double by_halves[2] = {0, 0};
  const size_t count = scene.reconstruction.pixels.size();
  for (size_t i = 0; i < count; ++i) {
    const float g = scene.ground_truth.pixels[i];
    const float r = scene.reconstruction.pixels[i];
    if (!std::isfinite(g) || !std::isfinite(r) || std::fabs(r) > 500) continue;
    in_order += std::fabs(r - g);
    by_halves[i < count / 2] += std::fabs(r - g);
  }
  ASSERT_NE(in_order, by_halves[0] + by_halves[1]);
  ExpectSameOnThreads(scene.reconstruction, scene.ground_truth, scene.mask,
                      {2, 3, 8});
}

TEST(EvaluateDisparityOnThreadsTest, SameBitsOnASyntheticScene) {
  const SyntheticScene scene = MakeSyntheticScene(1500, 1000, 7);
  ExpectSameOnThreads(scene.reconstruction, scene.ground_truth, scene.mask,
                      {2, 4, 8, 15});
}

TEST(EvaluateDisparityOnThreadsTest, AllErrorsAlike) {
  // Every error falls in the groups of the percentiles, so none is left out
  // before the lower halves are counted.
  const int32_t width = 300;
  const int32_t height = 200;
  const size_t count = static_cast<size_t>(width) * height;
  const FloatImage truth{width, height, FloatPixels(count, 10.0f)};
  for (const float error : {0.0f, 0.5f}) {
    SCOPED_TRACE(error);
    const FloatImage reconstruction{width, height,
                                    FloatPixels(count, 10.0f + error)};
    GrayImage mask(count, 255);
    for (size_t i = 0; i < count; i += 3) mask[i] = 0;
    ExpectSameOnThreads(reconstruction, truth, mask, {2, 8});
  }
}

TEST(EvaluateDisparityOnThreadsTest, EmptyAndUncoveredMaps) {
  // Nothing evaluated, and evaluated but nothing covered.
  const FloatImage empty{0, 0, {}};
  ExpectSameOnThreads(empty, empty, {}, {1, 4});
  const FloatImage truth{3, 2, {1, 2, 3, 4, 5, 6}};
  const FloatImage holes{3, 2, FloatPixels(6, kNan)};
  ExpectSameOnThreads(holes, truth, GrayImage(6, 255), {2, 6});
  ExpectSameOnThreads(truth, holes, GrayImage(6, 255), {2, 6});
}

// Sets of options whose thresholds and ranks fall elsewhere than the
// defaults', and whose maximum cuts some pixels of the random scenes (true
// disparities from 2^-20 to 2^21) and of the synthetic one (135 to 468).
std::vector<MetricOptions> OptionSetsForThreads() {
  std::vector<MetricOptions> sets(3);
  sets[0].thresholds = {0,  0.0009765625f, 0.1f, 0.25f, 0.5f, 1, 2, 4,
                        16, 256,           4096, 1e6f};
  sets[0].percentiles.clear();
  for (const double p :
       {0.1, 1.0, 5.0, 10.0, 25.0, 33.3, 50.0, 66.7, 75.0, 90.0, 99.9, 99.99}) {
    sets[0].percentiles.push_back(PercentileOf(p));
  }
  sets[0].has_outlier_rate = true;
  sets[1].has_outlier_rate = true;
  sets[1].max_disparity = 300;
  sets[2].thresholds = {0};
  sets[2].percentiles = {PercentileOf(99.99)};
  sets[2].max_disparity = 300;
  for (const MetricOptions& options : sets) {
    std::string reason;
    EXPECT_TRUE(CheckMetricOptions(options, &reason)) << reason;
  }
  return sets;
}

// The options version on threads against the single pass with the same
// options, with and without the error counts and the errors kept in the
// reconstruction's memory.
// The counts of a block as the reference counts them, and its sums to
// the bit.
void ExpectCounts(const ReferenceBlock& reference, const MetricOptions& options,
                  const BlockCounts& counts) {
  EXPECT_EQ(reference.counts, CountValuesOf(counts, options));
  EXPECT_EQ(reference.sum_of_absolute_errors, counts.sum_of_absolute_errors);
  EXPECT_EQ(reference.sum_of_squared_errors, counts.sum_of_squared_errors);
}

void ExpectSameOnThreadsWithOptions(const FloatImage& reconstruction,
                                    const FloatImage& ground_truth,
                                    const GrayImage& mask) {
  const FloatImageView g{ground_truth.width, ground_truth.height,
                         ground_truth.pixels.data()};
  const std::vector<MetricOptions> sets = OptionSetsForThreads();
  for (size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE("options " + std::to_string(s));
    MetricValues non_occluded;
    MetricValues all;
    ErrorHistogram non_occluded_errors;
    ErrorHistogram all_errors;
    EvaluateDisparity({reconstruction.width, reconstruction.height,
                       reconstruction.pixels.data()},
                      g, mask.data(), sets[s], &non_occluded, &all, nullptr,
                      nullptr, &non_occluded_errors, &all_errors);
    const std::vector<uint64_t> bits = MetricBits(non_occluded, all);
    ReferenceValues reference;
    EvaluateByReference(reconstruction, ground_truth, mask, sets[s],
                        &reference);
    ExpectCounts(reference.non_occluded_block, sets[s],
                 non_occluded_errors.counts);
    ExpectCounts(reference.all_block, sets[s], all_errors.counts);
    for (const int threads : {1, 2, 7}) {
      for (const bool wants_counts : {false, true}) {
        for (const bool is_in_place : {false, true}) {
          SCOPED_TRACE("threads " + std::to_string(threads) +
                       (wants_counts ? ", with counts" : "") +
                       (is_in_place ? ", in place" : ""));
          FloatPixels used_up = reconstruction.pixels;
          MetricValues split_non_occluded = {std::nan("")};
          MetricValues split_all = {std::nan("")};
          ErrorHistogram split_non_occluded_errors;
          ErrorHistogram split_all_errors;
          EvaluateDisparityOnThreads(
              {reconstruction.width, reconstruction.height, used_up.data()}, g,
              mask.data(), sets[s], threads, &split_non_occluded, &split_all,
              wants_counts ? &split_non_occluded_errors : nullptr,
              wants_counts ? &split_all_errors : nullptr,
              is_in_place ? used_up.data() : nullptr);
          EXPECT_EQ(bits, MetricBits(split_non_occluded, split_all));
          if (!wants_counts) continue;
          EXPECT_EQ(non_occluded_errors.evaluated,
                    split_non_occluded_errors.evaluated);
          EXPECT_TRUE(non_occluded_errors.upper_counts ==
                      split_non_occluded_errors.upper_counts);
          EXPECT_EQ(all_errors.evaluated, split_all_errors.evaluated);
          EXPECT_TRUE(all_errors.upper_counts == split_all_errors.upper_counts);
          ExpectCounts(reference.non_occluded_block, sets[s],
                       split_non_occluded_errors.counts);
          ExpectCounts(reference.all_block, sets[s], split_all_errors.counts);
        }
      }
    }
  }
}

TEST(EvaluateDisparityOnThreadsTest, SameBitsWithOptions) {
  struct Size {
    int32_t width;
    int32_t height;
  };
  const Size kSizes[] = {{1, 1}, {7, 5}, {97, 61}, {400, 300}};
  uint32_t seed = 100;
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" +
                 std::to_string(size.height));
    const RandomScene scene = MakeRandomScene(size.width, size.height, ++seed);
    ExpectSameOnThreadsWithOptions(scene.reconstruction, scene.ground_truth,
                                   scene.mask);
  }
  SCOPED_TRACE("synthetic scene");
  const SyntheticScene scene = MakeSyntheticScene(1500, 1000, 7);
  ExpectSameOnThreadsWithOptions(scene.reconstruction, scene.ground_truth,
                                 scene.mask);
}

TEST(KeptErrorBufferTest, AMapsAndABatchsBufferAreKeptApart) {
  // A batch of eight maps after each map would otherwise give back the
  // map's buffer, and the map the batch's, on every call.
  float* const map = KeptErrorBuffer(1000);
  float* const batch = KeptErrorBuffer(8000, KeptErrors::kBatch);
  EXPECT_NE(map, batch);
  EXPECT_EQ(map, KeptErrorBuffer(1000));
  EXPECT_EQ(batch, KeptErrorBuffer(8000, KeptErrors::kBatch));
  // Far less than a buffer holds gives it back.
  KeptErrorBuffer(100);
  EXPECT_EQ(batch, KeptErrorBuffer(8000, KeptErrors::kBatch));
}

}  // namespace

namespace {

// The pooled percentiles of a streamed benchmark are taken from this list.
TEST(EvaluateDisparityOnThreadsTest, OneThreadLeavesTheMarkedErrorsInOrder) {
  // Three columns, two rows: a non-occluded error 0.5, an occluded -0 error (0
  // with the sign bit set), a pixel without ground truth, an uncovered pixel
  // (beyond the width 3), then an occluded 2 and a non-occluded 0.25.
  const float r[] = {1.5f, 2, 9, 30, 1, 2.75f};
  const float g[] = {1, 2, kNan, 1, 3, 3};
  const uint8_t mask[] = {255, 0, 255, 255, 0, 255};
  float scratch[6] = {};
  MetricValues non_occluded;
  MetricValues all;
  ErrorHistogram non_occluded_errors;
  ErrorHistogram all_errors;
  EvaluateDisparityOnThreads({3, 2, r}, {3, 2, g}, mask, MetricOptions(), 1,
                             &non_occluded, &all, &non_occluded_errors,
                             &all_errors, scratch);
  ASSERT_EQ(4u, all_errors.counts.covered);
  const float expected[] = {0.5f, -0.0f, -2.0f, 0.25f};
  EXPECT_EQ(0, std::memcmp(expected, scratch, sizeof(expected)));
}

void ExpectSameBits(const MetricValues& expected, const MetricValues& got) {
  ASSERT_EQ(expected.size(), got.size());
  EXPECT_EQ(0, std::memcmp(expected.data(), got.data(),
                           expected.size() * sizeof(expected[0])));
}

TEST(MapPassTest, APassUsedAgainGivesWhatAFreshOneGives) {
  // One MapPass for map after map, as a batch keeps it between calls: a
  // large scene with upper halves asked for, maps without pixels, without
  // a covered one and without a non-occluded one, a small scene, and the
  // large one again. Each must give the values of its own evaluation, and
  // the asked-for groups exactly the errors of their upper counts.
  const RandomScene large = MakeRandomScene(300, 200, 11);
  const RandomScene small = MakeRandomScene(5, 3, 12);
  const FloatImage truth{3, 2, {1, 2, 3, 4, 5, 6}};
  const FloatImage holes{3, 2, FloatPixels(6, kNan)};
  const FloatImage empty{0, 0, {}};
  const GrayImage occluded(6, 0);
  struct Maps {
    const char* name;
    const FloatImage& reconstruction;
    const FloatImage& ground_truth;
    const uint8_t* mask;
  };
  const Maps maps[] = {
      {"large", large.reconstruction, large.ground_truth, large.mask.data()},
      {"empty", empty, empty, nullptr},
      {"uncovered", holes, truth, occluded.data()},
      {"occluded", truth, truth, occluded.data()},
      {"small", small.reconstruction, small.ground_truth, small.mask.data()},
      {"large again", large.reconstruction, large.ground_truth,
       large.mask.data()}};
  const std::vector<uint32_t> halves = {BitPattern(1.0f) >> 16,
                                        BitPattern(0.001f) >> 16};
  const MetricOptions options = OptionSetsForThreads()[0];
  MapPass pass;
  for (const Maps& map : maps) {
    SCOPED_TRACE(map.name);
    const size_t count = map.reconstruction.pixels.size();
    MetricValues non_occluded;
    MetricValues all;
    EvaluateDisparity(ViewOf(map.reconstruction), ViewOf(map.ground_truth),
                      map.mask, options, &non_occluded, &all, nullptr, nullptr,
                      nullptr, nullptr);
    std::vector<float> errors(count + 1);
    RunMapPass(ViewOf(map.reconstruction), ViewOf(map.ground_truth), map.mask,
               options, errors.data(), &pass);
    CountMapLowerHalves(options, halves, halves, &pass);
    MetricValues pass_non_occluded;
    MetricValues pass_all;
    FillMetricValues(pass.non_occluded, options, &pass_non_occluded);
    FillMetricValues(pass.all, options, &pass_all);
    ExpectSameBits(non_occluded, pass_non_occluded);
    ExpectSameBits(all, pass_all);
    for (const EvaluationTotals* totals : {&pass.non_occluded, &pass.all}) {
      for (const uint32_t half : halves) {
        std::vector<uint16_t> lows;
        AppendLowerHalves(totals->order, half, &lows);
        EXPECT_EQ(totals->order.value_count == 0
                      ? 0
                      : totals->order.upper_counts[half],
                  lows.size());
      }
    }
  }
}

}  // namespace
