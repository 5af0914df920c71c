#include "visualization/error_images.h"

#include <cmath>

namespace {

// The gains are the ones these images have always been drawn with, so that
// they compare byte for byte with images of earlier runs: just under 256,
// so that a byte never needs more than the clamp, and its half, 127.995, so
// that the signed scale spreads the same bytes over twice the range.
constexpr float kMagnitudeGain = 255.99f;
constexpr float kSignedGain = 127.995f;
constexpr float kUpperClamp = 255.0f;
constexpr float kRoundingTerm = 0.5f;
constexpr uint8_t kMaskedOutGrey = 128;

// Clamps are written as "keep when the test holds", so NaN takes the clamp.
uint8_t MagnitudeByte(float e) {
  float a = (std::fabs(e) * kMagnitudeGain) / kErrorSpan;
  if (!(a < kUpperClamp)) a = kUpperClamp;
  return static_cast<uint8_t>(a + kRoundingTerm);
}

uint8_t SignedByte(float e) {
  float s = (e / kErrorSpan + 1.0f) * kSignedGain;
  if (!(s < kUpperClamp)) s = kUpperClamp;
  if (!(s > 0.0f)) s = 0.0f;
  return static_cast<uint8_t>(s + kRoundingTerm);
}

void SetPixel(uint8_t red, uint8_t green_and_blue, uint8_t* rgb) {
  rgb[0] = red;
  rgb[1] = green_and_blue;
  rgb[2] = green_and_blue;
}

}  // namespace

void DrawAbsoluteErrorImage(const SignedErrors& signed_errors,
                            const GrayImage& mask, RgbImage* image) {
  image->resize(3 * signed_errors.size());
  uint8_t* rgb = image->data();
  for (size_t j = 0; j < signed_errors.size(); ++j, rgb += 3) {
    const uint8_t a = MagnitudeByte(signed_errors[j]);
    SetPixel(a, mask[j] == 255 ? a : 0, rgb);
  }
}

void DrawSignedErrorImage(const SignedErrors& signed_errors,
                          const GrayImage& mask, RgbImage* image) {
  image->resize(3 * signed_errors.size());
  uint8_t* rgb = image->data();
  for (size_t j = 0; j < signed_errors.size(); ++j, rgb += 3) {
    const uint8_t m = mask[j];
    if (m == 0) {
      SetPixel(kMaskedOutGrey, kMaskedOutGrey, rgb);
    } else {
      const uint8_t v = SignedByte(signed_errors[j]);
      SetPixel(v, m == 255 ? v : 0, rgb);
    }
  }
}
