#include "visualization/bad_pixel_images.h"

#include "io/output_path.h"
#include "io/png_writer.h"

namespace {

constexpr uint8_t kLabelColors[][3] = {
    {255, 255, 255},  // kGood
    {128, 128, 128},  // kBadOccluded
    {0, 0, 0},        // kBadNonOccluded
    {0, 0, 255},      // kExcluded
};
constexpr int32_t kLabelCount = 4;

constexpr const char* kFileNames[kThresholdCount] = {
    "bad_0_5.png", "bad_1_0.png", "bad_2_0.png", "bad_4_0.png"};

}  // namespace

void PaintLabels(const std::vector<PixelLabel>& labels, RgbImage* image) {
  uint8_t* rgb = image->data();
  for (const PixelLabel label : labels) {
    if (label >= 0 && label < kLabelCount) {
      rgb[0] = kLabelColors[label][0];
      rgb[1] = kLabelColors[label][1];
      rgb[2] = kLabelColors[label][2];
    }
    rgb += 3;
  }
}

void WriteBadPixelImages(int32_t width, int32_t height,
                         const BadPixelMaps& label_maps,
                         const std::string& directory,
                         std::vector<std::string>* failed_paths) {
  // One buffer serves all four images; each map repaints every pixel.
  RgbImage image(3 * static_cast<size_t>(width) * height, 0);
  for (int t = 0; t < kThresholdCount; ++t) {
    PaintLabels(label_maps[t], &image);
    const std::string path = JoinOutputPath(directory, kFileNames[t]);
    if (!WritePngImage(path, width, height, true, image)) {
      failed_paths->push_back(path);
    }
  }
}
