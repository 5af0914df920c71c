#ifndef BATCH_PAIRED_STATISTICS_H_
#define BATCH_PAIRED_STATISTICS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// The statistics of comparing two methods scene by scene. Every number is
// defined down to the order of its operations, so that another program
// following the same steps in doubles gets the same bits.

// SplitMix64: each output adds 0x9E3779B97F4A7C15 to the state and mixes
// it (Steele, Lea and Flood, 2014). A generator seeded with s has the state s.
struct SplitMix64 {
  uint64_t state = 0;
};

uint64_t NextSplitMix64(SplitMix64* generator);

// An index below `count` from a 64-bit output x: floor(x × count / 2^64).
size_t IndexBelow(uint64_t x, size_t count);

// The scenes two methods are compared on: each scene's weight (above 0)
// and the difference of the two methods' values (A − B, finite).
struct PairedScenes {
  std::vector<double> weights;
  std::vector<double> differences;
};

// sum(weight × difference) ÷ sum(weight), in the order of the scenes, the
// weights scaled as the weighted means scale them (WeightExponent). NaN
// without scenes.
double WeightedMeanDifference(const PairedScenes& scenes);

constexpr int kBootstrapResamples = 10000;
constexpr uint64_t kBootstrapSeed = 0x5EED;

// The 95 % interval of the weighted mean difference by a paired bootstrap:
// kBootstrapResamples resamples, each of n scene indices drawn with
// replacement by IndexBelow from successive outputs of `generator`; a
// resample's statistic is the weighted mean difference of the drawn scenes
// in the order drawn. The interval is the 250th and the 9,751st of the
// sorted statistics (1-based). Without scenes nothing is drawn and both
// ends are NaN.
struct BootstrapInterval {
  double low = 0;
  double high = 0;
};

BootstrapInterval PairedBootstrapInterval(const PairedScenes& scenes,
                                          SplitMix64* generator);

// The exact two-sided sign test of `wins` against `losses` (the scenes of
// no difference left out): min(1, 2 × P(X ≤ min(wins, losses))) for X
// binomial with n = wins + losses and p = 1/2; 1 when n is 0.
double SignTestPValue(size_t wins, size_t losses);

#endif  // BATCH_PAIRED_STATISTICS_H_
