#include "batch/map_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Samples of one width, whose rows one after the other make one map: the
// batch's pooled values are then those of that map, exactly, as every
// error is a multiple of 1/4 and every sum exact.
struct StackedSamples {
  static constexpr int32_t kWidth = 7;
  std::vector<int32_t> heights = {3, 1, 5, 2};
  std::vector<float> reconstruction;
  std::vector<float> ground_truth;
  std::vector<uint8_t> mask;

  StackedSamples() {
    const float kHole = std::numeric_limits<float>::quiet_NaN();
    size_t pixels = 0;
    for (int32_t height : heights)
      pixels += static_cast<size_t>(height) * kWidth;
    for (size_t i = 0; i < pixels; ++i) {
      // Errors from 0 to 5.75 in steps of 1/4, holes in both maps, a value
      // beyond the width, occluded pixels and pixels of 128.
      const float truth = (i % 13 == 5) ? kHole : static_cast<float>(i % 6);
      const float error = static_cast<float>((i * 7) % 24) / 4;
      float estimate = truth + ((i % 2) ? error : -error);
      if (i % 17 == 3) estimate = kHole;
      if (i % 19 == 4) estimate = 2 * kWidth;
      ground_truth.push_back(truth);
      reconstruction.push_back(estimate);
      mask.push_back(i % 5 == 0 ? 0 : (i % 11 == 0 ? 128 : 255));
    }
  }

  std::vector<MapSample> Samples() const {
    std::vector<MapSample> samples;
    size_t offset = 0;
    for (int32_t height : heights) {
      samples.push_back({{kWidth, height, reconstruction.data() + offset},
                         {kWidth, height, ground_truth.data() + offset},
                         mask.data() + offset});
      offset += static_cast<size_t>(height) * kWidth;
    }
    return samples;
  }
};

MetricOptions CustomOptions() {
  MetricOptions options;
  options.thresholds = {0.25f, 1.0f, 3.0f};
  options.percentiles = {PercentileOf(50), PercentileOf(75),
                         PercentileOf(99.9)};
  options.has_outlier_rate = true;
  options.has_dense = true;
  return options;
}

TEST(EvaluateMapBatchTest, PoolsAsOneMapOfAllTheSamplesRows) {
  const StackedSamples stacked;
  for (const MetricOptions& options : {MetricOptions(), CustomOptions()}) {
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(threads);
      MapBatch batch;
      ASSERT_TRUE(
          EvaluateMapBatch(stacked.Samples(), options, threads, &batch));
      const int32_t height = 11;
      MetricValues non_occluded;
      MetricValues all;
      EvaluateDisparity(
          {StackedSamples::kWidth, height, stacked.reconstruction.data()},
          {StackedSamples::kWidth, height, stacked.ground_truth.data()},
          stacked.mask.data(), options, &non_occluded, &all, nullptr, nullptr,
          nullptr, nullptr);
      ASSERT_TRUE(batch.pooled.has_means);
      ASSERT_EQ(2u, batch.pooled.blocks.size());
      EXPECT_EQ(non_occluded, batch.pooled.blocks[0]);
      EXPECT_EQ(all, batch.pooled.blocks[1]);
    }
  }
}

TEST(EvaluateMapBatchTest, PoolsGroupsTooLargeToListInASample) {
  // The first sample's errors are almost all 0.25, more than a group lists
  // (ErrorOrder::kMaxListed), so its group of the pooled median is counted
  // in bins; the others' are listed. Stacked, the samples' rows are one map.
  const int32_t width = 400;
  const std::vector<int32_t> heights = {340, 2, 3};
  std::vector<float> reconstruction;
  std::vector<float> ground_truth;
  std::vector<uint8_t> mask;
  size_t pixels = 0;
  for (int32_t height : heights) pixels += static_cast<size_t>(height) * width;
  for (size_t i = 0; i < pixels; ++i) {
    const bool is_alike = i < 340 * width && i % 97 != 0;
    const float error =
        is_alike ? 0.25f : static_cast<float>((i * 7) % 41) / 16 + 0.001f;
    ground_truth.push_back(10);
    reconstruction.push_back(10 + (i % 2 ? error : -error));
    mask.push_back(i % 7 == 0 ? 0 : 255);
  }
  std::vector<MapSample> samples;
  size_t offset = 0;
  for (int32_t height : heights) {
    samples.push_back({{width, height, reconstruction.data() + offset},
                       {width, height, ground_truth.data() + offset},
                       mask.data() + offset});
    offset += static_cast<size_t>(height) * width;
  }
  MetricOptions options;
  options.percentiles = {PercentileOf(1), PercentileOf(50), PercentileOf(99.9)};
  MetricValues non_occluded;
  MetricValues all;
  EvaluateDisparity({width, 345, reconstruction.data()},
                    {width, 345, ground_truth.data()}, mask.data(), options,
                    &non_occluded, &all, nullptr, nullptr, nullptr, nullptr);
  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    MapBatch batch;
    ASSERT_TRUE(EvaluateMapBatch(samples, options, threads, &batch));
    EXPECT_EQ(non_occluded, batch.pooled.blocks[0]);
    EXPECT_EQ(all, batch.pooled.blocks[1]);
  }
}

TEST(EvaluateMapBatchTest, PoolsErrorsSpreadOverOneGroup) {
  // Every error lies in the group of upper half 1.0 (1 to 1.0078), with
  // lower halves spread over all their values, so that each percentile
  // lies deep inside the group: the pooled entries are those of the
  // samples' rows stacked as one map.
  const int32_t width = 64;
  const std::vector<int32_t> heights = {40, 64, 23};
  const size_t pixels = static_cast<size_t>(127) * width;
  std::vector<float> reconstruction;
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t bits = 0x3F800000u | ((i * 7919u) & 0xFFFFu);
    float error;
    std::memcpy(&error, &bits, sizeof(error));
    reconstruction.push_back(error);
  }
  const std::vector<float> ground_truth(pixels, 0.0f);
  std::vector<uint8_t> mask(pixels, 255);
  for (size_t i = 0; i < pixels; i += 3) mask[i] = 0;
  std::vector<MapSample> samples;
  size_t offset = 0;
  for (int32_t height : heights) {
    samples.push_back({{width, height, reconstruction.data() + offset},
                       {width, height, ground_truth.data() + offset},
                       mask.data() + offset});
    offset += static_cast<size_t>(height) * width;
  }
  MetricOptions options;
  options.percentiles = {PercentileOf(3), PercentileOf(37), PercentileOf(50),
                         PercentileOf(81), PercentileOf(99)};
  MetricValues non_occluded;
  MetricValues all;
  EvaluateDisparity({width, 127, reconstruction.data()},
                    {width, 127, ground_truth.data()}, mask.data(), options,
                    &non_occluded, &all, nullptr, nullptr, nullptr, nullptr);
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    MapBatch batch;
    ASSERT_TRUE(EvaluateMapBatch(samples, options, threads, &batch));
    EXPECT_EQ(non_occluded, batch.pooled.blocks[0]);
    EXPECT_EQ(all, batch.pooled.blocks[1]);
  }
}

TEST(EvaluateMapBatchTest, EachSampleIsItsOwnEvaluationAndTheMeanTheirs) {
  const StackedSamples stacked;
  const std::vector<MapSample> samples = stacked.Samples();
  MapBatch batch;
  ASSERT_TRUE(EvaluateMapBatch(samples, CustomOptions(), 2, &batch));
  ASSERT_EQ(samples.size(), batch.outcomes.size());
  std::vector<double> sums(MetricKeysOf(CustomOptions()).size(), 0.0);
  for (size_t k = 0; k < samples.size(); ++k) {
    SCOPED_TRACE(k);
    MetricValues non_occluded;
    MetricValues all;
    ErrorHistogram all_errors;
    EvaluateDisparity(samples[k].reconstruction, samples[k].ground_truth,
                      samples[k].mask, CustomOptions(), &non_occluded, &all,
                      nullptr, nullptr, nullptr, &all_errors);
    const SceneOutcome& outcome = batch.outcomes[k];
    EXPECT_TRUE(outcome.is_evaluated);
    ASSERT_EQ(2u, outcome.blocks.size());
    EXPECT_EQ(non_occluded, outcome.blocks[0]);
    EXPECT_EQ(all, outcome.blocks[1]);
    EXPECT_EQ(all_errors.counts.covered, outcome.counts[1].covered);
    for (size_t m = 0; m < sums.size(); ++m) sums[m] += all[m];
  }
  for (double& sum : sums) sum /= static_cast<double>(samples.size());
  EXPECT_EQ(sums, batch.means.blocks[1]);
}

TEST(EvaluateMapBatchTest, BlocksWithoutPixelsHaveNoPooledValues) {
  StackedSamples stacked;
  for (uint8_t& value : stacked.mask) value = 0;
  MapBatch batch;
  ASSERT_TRUE(EvaluateMapBatch(stacked.Samples(), MetricOptions(), 1, &batch));
  EXPECT_TRUE(batch.pooled.blocks[0].empty());
  EXPECT_EQ(0u, batch.pooled.counts[0].pixels);
  EXPECT_TRUE(batch.means.blocks[0].empty());
  EXPECT_FALSE(batch.pooled.blocks[1].empty());
}

}  // namespace
