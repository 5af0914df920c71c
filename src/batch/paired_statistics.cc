#include "batch/paired_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "batch/weighted_means.h"

namespace {

// Below this many scenes the binomial terms start from 2^-n, a normal
// double, and each further term is the last times (n - i) / (i + 1): the
// small cases people check by hand come out exact.
constexpr size_t kLargestDirectSignTest = 1000;

// Sum of weight × difference over sum of weight for the scenes at
// `indices` (each may repeat), in their order; the weights already scaled.
double MeanOfDrawn(const std::vector<double>& weights,
                   const std::vector<double>& differences,
                   const std::vector<size_t>& indices) {
  double weighted_sum = 0;
  double total_weight = 0;
  for (const size_t i : indices) {
    weighted_sum += weights[i] * differences[i];
    total_weight += weights[i];
  }
  return weighted_sum / total_weight;
}

std::vector<double> ScaledWeights(const std::vector<double>& weights) {
  double largest = 0;
  for (const double weight : weights) largest = std::max(largest, weight);
  const int exponent = WeightExponent(largest);
  std::vector<double> scaled;
  scaled.reserve(weights.size());
  for (const double weight : weights) {
    scaled.push_back(std::ldexp(weight, -exponent));
  }
  return scaled;
}

// P(X <= m) for X binomial with n trials and p = 1/2, m at most n / 2.
double BinomialLowerTail(size_t n, size_t m) {
  if (n <= kLargestDirectSignTest) {
    double term = std::ldexp(1.0, -static_cast<int>(n));
    double sum = term;
    for (size_t i = 0; i < m; ++i) {
      term = term * static_cast<double>(n - i) / static_cast<double>(i + 1);
      sum += term;
    }
    return sum;
  }
  // 2^-n underflows: start from the largest term, P(X = m), and walk down,
  // where the terms shrink at least geometrically once past the middle.
  const double dn = static_cast<double>(n);
  const double dm = static_cast<double>(m);
  double term = std::exp(std::lgamma(dn + 1) - std::lgamma(dm + 1) -
                         std::lgamma(dn - dm + 1) - dn * std::log(2.0));
  double sum = term;
  for (size_t i = m; i > 0 && term > sum * 1e-18; --i) {
    term = term * static_cast<double>(i) / static_cast<double>(n - i + 1);
    sum += term;
  }
  return sum;
}

}  // namespace

uint64_t NextSplitMix64(SplitMix64* generator) {
  uint64_t z = (generator->state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

size_t IndexBelow(uint64_t x, size_t count) {
  // The high half of the 128-bit product, from 32-bit halves: a host
  // without a 128-bit integer (i386) gets the same index. No sum below
  // overflows: cross is at most (2^32 - 1) * (2^32 + 1) = 2^64 - 1.
  const uint64_t n = static_cast<uint64_t>(count);
  const uint64_t x_low = x & 0xFFFFFFFFu;
  const uint64_t x_high = x >> 32;
  const uint64_t n_low = n & 0xFFFFFFFFu;
  const uint64_t n_high = n >> 32;
  const uint64_t high_low = x_high * n_low;
  const uint64_t cross =
      ((x_low * n_low) >> 32) + (high_low & 0xFFFFFFFFu) + x_low * n_high;
  return static_cast<size_t>(x_high * n_high + (high_low >> 32) +
                             (cross >> 32));
}

double WeightedMeanDifference(const PairedScenes& scenes) {
  const size_t n = scenes.differences.size();
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  std::vector<size_t> all(n);
  for (size_t i = 0; i < n; ++i) all[i] = i;
  return MeanOfDrawn(ScaledWeights(scenes.weights), scenes.differences, all);
}

BootstrapInterval PairedBootstrapInterval(const PairedScenes& scenes,
                                          SplitMix64* generator) {
  const size_t n = scenes.differences.size();
  if (n == 0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  const std::vector<double> weights = ScaledWeights(scenes.weights);
  std::vector<double> statistics(kBootstrapResamples);
  std::vector<size_t> drawn(n);
  for (double& statistic : statistics) {
    for (size_t& index : drawn) {
      index = IndexBelow(NextSplitMix64(generator), n);
    }
    statistic = MeanOfDrawn(weights, scenes.differences, drawn);
  }
  std::sort(statistics.begin(), statistics.end());
  // The 250th and the 9,751st of 10,000, counted from 1: 2.5 % of the
  // statistics lie below the interval and 2.5 % above it.
  return {statistics[kBootstrapResamples / 40 - 1],
          statistics[kBootstrapResamples - kBootstrapResamples / 40]};
}

double SignTestPValue(size_t wins, size_t losses) {
  const size_t n = wins + losses;
  if (n == 0) return 1;
  return std::min(1.0, 2 * BinomialLowerTail(n, std::min(wins, losses)));
}
