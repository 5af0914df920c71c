#include "visualization/error_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The magnitude byte A and the signed byte V of one error, read off a pixel
// with mask value 255, where all three channels carry them.
void BytesOf(float error, uint8_t* a, uint8_t* v) {
  RgbImage magnitude;
  RgbImage signed_image;
  DrawAbsoluteErrorImage({error}, {255}, &magnitude);
  DrawSignedErrorImage({error}, {255}, &signed_image);
  ASSERT_EQ(3u, magnitude.size());
  EXPECT_EQ(magnitude[0], magnitude[1]);
  EXPECT_EQ(magnitude[0], magnitude[2]);
  EXPECT_EQ(signed_image[0], signed_image[1]);
  EXPECT_EQ(signed_image[0], signed_image[2]);
  *a = magnitude[0];
  *v = signed_image[0];
}

TEST(ErrorImagesTest, BytesOfErrors) {
  struct Case {
    float error;
    int a;
    int v;
  };
  const Case kCases[] = {
      {0.0f, 0, 128},
      {0.01f, 1, 128},
      {0.02f, 1, 129},
      {-0.02f, 1, 127},
      {0.5f, 26, 141},
      {1.0f, 51, 154},
      {-1.0f, 51, 102},
      {2.0f, 102, 179},
      {4.0f, 205, 230},
      {-4.98f, 255, 1},
      {5.0f, 255, 255},
      {-5.0f, 255, 0},
      {10.0f, 255, 255},
      {-10.0f, 255, 0},
      // The smallest magnitudes that give 1 and 255, and what lies below.
      {0.009766006f, 1, 128},
      {std::nextafter(0.009766006f, 0.0f), 0, 128},
      {4.970897f, 255, 255},
      {std::nextafter(4.970897f, 0.0f), 254, 255},
      // The two ends of the signed scale are not alike.
      {4.9417944f, 253, 255},
      {std::nextafter(4.9417944f, 0.0f), 253, 254},
      {-4.9804683f, 255, 0},
      {std::nextafter(-4.9804683f, 0.0f), 255, 1},
      // Non-finite errors still give bytes.
      {std::numeric_limits<float>::quiet_NaN(), 255, 255},
      {kInfinity, 255, 255},
      {-kInfinity, 255, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    uint8_t a = 0;
    uint8_t v = 0;
    BytesOf(c.error, &a, &v);
    EXPECT_EQ(c.a, a);
    EXPECT_EQ(c.v, v);
  }
}

TEST(ErrorImagesTest, MaskDecidesTheColouring) {
  // Error 1 gives A = 51 and V = 154; error 0 gives A = 0 and V = 128.
  struct Case {
    float error;
    uint8_t mask;
    std::vector<uint8_t> magnitude;
    std::vector<uint8_t> signed_pixel;
  };
  const Case kCases[] = {
      {1.0f, 255, {51, 51, 51}, {154, 154, 154}},
      {1.0f, 0, {51, 0, 0}, {128, 128, 128}},
      {1.0f, 1, {51, 0, 0}, {154, 0, 0}},
      {1.0f, 128, {51, 0, 0}, {154, 0, 0}},
      {1.0f, 254, {51, 0, 0}, {154, 0, 0}},
      {0.0f, 255, {0, 0, 0}, {128, 128, 128}},
      {0.0f, 0, {0, 0, 0}, {128, 128, 128}},
      {0.0f, 100, {0, 0, 0}, {128, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.error) + " mask " + std::to_string(c.mask));
    RgbImage magnitude;
    RgbImage signed_image;
    DrawAbsoluteErrorImage({c.error}, {c.mask}, &magnitude);
    DrawSignedErrorImage({c.error}, {c.mask}, &signed_image);
    EXPECT_EQ(c.magnitude, magnitude);
    EXPECT_EQ(c.signed_pixel, signed_image);
  }
}

}  // namespace
