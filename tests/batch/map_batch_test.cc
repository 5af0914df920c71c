#include "batch/map_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Maps of one width whose rows, cut into samples of `heights` rows one
// after the other, make a batch: its pooled values are then those of the
// whole map, exactly.
struct StackedSamples {
  int32_t width = 0;
  std::vector<int32_t> heights;
  std::vector<float> reconstruction;
  std::vector<float> ground_truth;
  std::vector<uint8_t> mask;

  size_t PixelCount() const {
    size_t pixels = 0;
    for (int32_t height : heights)
      pixels += static_cast<size_t>(height) * width;
    return pixels;
  }

  std::vector<MapSample> Samples() const {
    std::vector<MapSample> samples;
    size_t offset = 0;
    for (int32_t height : heights) {
      samples.push_back({{width, height, reconstruction.data() + offset},
                         {width, height, ground_truth.data() + offset},
                         mask.data() + offset});
      offset += static_cast<size_t>(height) * width;
    }
    return samples;
  }
};

// Four small samples whose errors are multiples of 1/4 (so every sum is
// exact), from 0 to 5.75, with holes in both maps, a value beyond the
// width, occluded pixels and pixels of 128.
StackedSamples SmallSamples() {
  const float kHole = std::numeric_limits<float>::quiet_NaN();
  StackedSamples stacked;
  stacked.width = 7;
  stacked.heights = {3, 1, 5, 2};
  for (size_t i = 0; i < stacked.PixelCount(); ++i) {
    const float truth = (i % 13 == 5) ? kHole : static_cast<float>(i % 6);
    const float error = static_cast<float>((i * 7) % 24) / 4;
    float estimate = truth + ((i % 2) ? error : -error);
    if (i % 17 == 3) estimate = kHole;
    if (i % 19 == 4) estimate = static_cast<float>(2 * stacked.width);
    stacked.ground_truth.push_back(truth);
    stacked.reconstruction.push_back(estimate);
    stacked.mask.push_back(i % 5 == 0 ? 0 : (i % 11 == 0 ? 128 : 255));
  }
  return stacked;
}

// The batch of `stacked`'s samples on each of `thread_counts` pools to the
// values of the one map they make.
void ExpectPooledAsOneMap(const StackedSamples& stacked,
                          const MetricOptions& options,
                          std::initializer_list<int> thread_counts) {
  const int32_t height =
      static_cast<int32_t>(stacked.PixelCount() / stacked.width);
  MetricValues non_occluded;
  MetricValues all;
  EvaluateDisparity({stacked.width, height, stacked.reconstruction.data()},
                    {stacked.width, height, stacked.ground_truth.data()},
                    stacked.mask.data(), options, &non_occluded, &all, nullptr,
                    nullptr, nullptr, nullptr);
  for (int threads : thread_counts) {
    SCOPED_TRACE(threads);
    MapBatch batch;
    ASSERT_TRUE(EvaluateMapBatch(stacked.Samples(), options, threads, &batch));
    ASSERT_TRUE(batch.pooled.has_means);
    ASSERT_EQ(2u, batch.pooled.blocks.size());
    EXPECT_EQ(non_occluded, batch.pooled.blocks[0]);
    EXPECT_EQ(all, batch.pooled.blocks[1]);
  }
}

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
  const StackedSamples stacked = SmallSamples();
  for (const MetricOptions& options : {MetricOptions(), CustomOptions()}) {
    ExpectPooledAsOneMap(stacked, options, {1, 3, 8});
  }
}

TEST(EvaluateMapBatchTest, PoolsGroupsTooLargeToListInASample) {
  // The first sample's errors are almost all 0.25, more than a group lists
  // (ErrorOrder::kMaxListed), so its group of the pooled median is counted
  // in bins; the others' are listed.
  StackedSamples stacked;
  stacked.width = 400;
  stacked.heights = {340, 2, 3};
  const size_t first_sample = static_cast<size_t>(340) * stacked.width;
  for (size_t i = 0; i < stacked.PixelCount(); ++i) {
    const bool is_alike = i < first_sample && i % 97 != 0;
    const float error =
        is_alike ? 0.25f : static_cast<float>((i * 7) % 41) / 16 + 0.001f;
    stacked.ground_truth.push_back(10);
    stacked.reconstruction.push_back(10 + (i % 2 ? error : -error));
    stacked.mask.push_back(i % 7 == 0 ? 0 : 255);
  }
  MetricOptions options;
  options.percentiles = {PercentileOf(1), PercentileOf(50), PercentileOf(99.9)};
  ExpectPooledAsOneMap(stacked, options, {1, 2});
}

TEST(EvaluateMapBatchTest, PoolsErrorsSpreadOverOneGroup) {
  // Every error lies in the group of upper half 1.0 (1 to 1.0078), with
  // lower halves spread over all their values, so that each percentile
  // lies deep inside the group.
  StackedSamples stacked;
  stacked.width = 64;
  stacked.heights = {40, 64, 23};
  for (size_t i = 0; i < stacked.PixelCount(); ++i) {
    const uint32_t bits = 0x3F800000u | ((i * 7919u) & 0xFFFFu);
    float error;
    std::memcpy(&error, &bits, sizeof(error));
    stacked.reconstruction.push_back(error);
    stacked.ground_truth.push_back(0.0f);
    stacked.mask.push_back(i % 3 == 0 ? 0 : 255);
  }
  MetricOptions options;
  options.percentiles = {PercentileOf(3), PercentileOf(37), PercentileOf(50),
                         PercentileOf(81), PercentileOf(99)};
  ExpectPooledAsOneMap(stacked, options, {1, 3});
}

TEST(EvaluateMapBatchTest, EachSampleIsItsOwnEvaluationAndTheMeanTheirs) {
  const StackedSamples stacked = SmallSamples();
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
  StackedSamples stacked = SmallSamples();
  for (uint8_t& value : stacked.mask) value = 0;
  MapBatch batch;
  ASSERT_TRUE(EvaluateMapBatch(stacked.Samples(), MetricOptions(), 1, &batch));
  EXPECT_TRUE(batch.pooled.blocks[0].empty());
  EXPECT_EQ(0u, batch.pooled.counts[0].pixels);
  EXPECT_TRUE(batch.means.blocks[0].empty());
  EXPECT_FALSE(batch.pooled.blocks[1].empty());
}

}  // namespace
