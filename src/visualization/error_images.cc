#include "visualization/error_images.h"

#include <cmath>

#include "io/output_path.h"
#include "io/png_writer.h"

namespace {

constexpr float kMagnitudeGain = 255.99f;
constexpr float kErrorSpan = 5.0f;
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

void DrawErrorImages(const SignedErrors& signed_errors, const GrayImage& mask,
                     RgbImage* magnitude, RgbImage* signed_image) {
  magnitude->assign(3 * signed_errors.size(), 0);
  signed_image->assign(3 * signed_errors.size(), 0);
  for (size_t j = 0; j < signed_errors.size(); ++j) {
    const float e = signed_errors[j];
    const uint8_t m = mask[j];
    const uint8_t a = MagnitudeByte(e);
    SetPixel(a, m == 255 ? a : 0, magnitude->data() + 3 * j);
    const uint8_t v = SignedByte(e);
    if (m == 0) {
      SetPixel(kMaskedOutGrey, kMaskedOutGrey, signed_image->data() + 3 * j);
    } else {
      SetPixel(v, m == 255 ? v : 0, signed_image->data() + 3 * j);
    }
  }
}

void WriteErrorImages(int32_t width, int32_t height,
                      const SignedErrors& signed_errors, const GrayImage& mask,
                      const std::string& directory,
                      std::vector<std::string>* failed_paths) {
  RgbImage magnitude;
  RgbImage signed_image;
  DrawErrorImages(signed_errors, mask, &magnitude, &signed_image);
  const std::string magnitude_path =
      JoinOutputPath(directory, "abs_errors.png");
  if (!WritePngImage(magnitude_path, width, height, true, magnitude)) {
    failed_paths->push_back(magnitude_path);
  }
  const std::string signed_path = JoinOutputPath(directory, "sgn_errors.png");
  if (!WritePngImage(signed_path, width, height, true, signed_image)) {
    failed_paths->push_back(signed_path);
  }
}
