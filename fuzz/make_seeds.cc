// Writes the seed corpora of the fuzz targets: valid PFM files of every
// header form and byte order, valid PNG masks of every colour type and bit
// depth, NumPy maps of every type, byte order, order and version, 16-bit
// PNG maps, one file of each kind for the reader that chooses among them,
// and a few evaluation inputs.
//
// Usage: make_fuzz_seeds DIRECTORY
//   (creates DIRECTORY/pfm, png, npy, png16, map, evaluation)

#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/npy_bytes.h"

namespace {

const std::vector<float> kSamples = {
    0.0f,         1.5f, -2.0f, 1e30f, std::numeric_limits<float>::infinity(),
    std::nanf("")};

void WritePfmSeeds(const std::string& directory) {
  const std::string big = PfmSamples(3, kSamples, true);
  const std::string little = PfmSamples(3, kSamples, false);
  const std::string seeds[] = {
      PfmHeader(3, 2, "-1") + little,
      PfmHeader(3, 2, "1.0") + big,
      PfmHeader(3, 2, "0") + little,
      "Pf with text\n# comment\n\n3 2\n-0.5\n" + little,
      "Pf\r\n3 2\r\n1\r\n" + big,
      "Pf\n0 0\n-1\n",
      "Pf\n2147483647 1\n-1\n" + little,
      "Pf\n3 2\nnan\n" + little,
  };
  int index = 0;
  for (const std::string& seed : seeds) {
    WriteFile(directory + "/seed" + std::to_string(index++) + ".pfm", seed);
  }
}

void WritePngSeeds(const std::string& directory) {
  struct Seed {
    int color_type;
    int bit_depth;
    int channels;
    bool has_transparency;
    bool is_interlaced;
  };
  const Seed kSeeds[] = {
      {PNG_COLOR_TYPE_GRAY, 1, 1, false, false},
      {PNG_COLOR_TYPE_GRAY, 2, 1, false, false},
      {PNG_COLOR_TYPE_GRAY, 4, 1, true, false},
      {PNG_COLOR_TYPE_GRAY, 8, 1, false, true},
      {PNG_COLOR_TYPE_GRAY, 16, 1, true, false},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, false},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, false, true},
      {PNG_COLOR_TYPE_RGB, 8, 3, true, false},
      {PNG_COLOR_TYPE_RGB, 16, 3, false, true},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false, false},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false, false},
      {PNG_COLOR_TYPE_PALETTE, 1, 1, false, false},
      {PNG_COLOR_TYPE_PALETTE, 4, 1, true, true},
      {PNG_COLOR_TYPE_PALETTE, 8, 1, true, false},
  };
  int index = 0;
  for (const Seed& seed : kSeeds) {
    TestPng png;
    png.width = 5;
    png.height = 3;
    png.color_type = seed.color_type;
    png.bit_depth = seed.bit_depth;
    // A palette image may only use the entries its palette has.
    const bool is_palette = seed.color_type == PNG_COLOR_TYPE_PALETTE;
    const uint32_t levels =
        is_palette ? (seed.bit_depth == 1 ? 2 : 16) : 1u << seed.bit_depth;
    for (size_t i = 0; i < size_t{5} * 3 * seed.channels; ++i) {
      png.samples.push_back(static_cast<uint16_t>((i * 37) % levels));
    }
    if (seed.color_type == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < 16 * 3; ++i) png.palette.push_back(i * 5);
      if (seed.has_transparency) png.transparency = {0, 128};
    } else if (seed.has_transparency) {
      png.transparency.assign(seed.channels == 3 ? 3 : 1, 1);
    }
    png.is_interlaced = seed.is_interlaced;
    WriteTestPng(directory + "/seed" + std::to_string(index++) + ".png", png);
  }
}

// Values that every NumPy type holds exactly.
const std::vector<float> kExactSamples = {
    0.0f,         1.5f, -2.0f, 65504.0f, std::numeric_limits<float>::infinity(),
    std::nanf("")};

std::vector<std::string> NpySeeds() {
  std::vector<std::string> seeds;
  int version = 1;
  for (const char* descr : {"<f2", ">f2", "<f4", ">f4", "<f8", ">f8"}) {
    for (const bool is_fortran_order : {false, true}) {
      NpyLayout layout;
      layout.descr = descr;
      layout.is_fortran_order = is_fortran_order;
      layout.major_version = version;
      version = version % 3 + 1;
      seeds.push_back(NpyMapFile(layout, 3, 2, kExactSamples));
    }
  }
  seeds.push_back(NpyFile(NpyHeaderDict("<f4", false, "(0, 3)"), ""));
  seeds.push_back(NpyFile(
      "{\"shape\": (1L, 2L,), \"descr\": \"<f8\", \"fortran_order\": True}",
      std::string(16, '\0')));
  return seeds;
}

std::vector<std::string> Png16Seeds(const std::string& directory) {
  std::vector<std::string> seeds;
  for (int variant = 0; variant < 3; ++variant) {
    TestPng png;
    png.width = 5;
    png.height = 3;
    png.color_type = PNG_COLOR_TYPE_GRAY;
    png.bit_depth = 16;
    for (int i = 0; i < 15; ++i) {
      png.samples.push_back(static_cast<uint16_t>(i * 4099));
    }
    png.is_interlaced = variant == 1;
    if (variant == 2) png.transparency = {4099};
    const std::string path = directory + "/built.png";
    WriteTestPng(path, png);
    seeds.push_back(ReadFile(path));
    std::remove(path.c_str());
  }
  return seeds;
}

void WriteSeeds(const std::string& directory, const std::string& extension,
                const std::vector<std::string>& seeds) {
  int index = 0;
  for (const std::string& seed : seeds) {
    WriteFile(directory + "/seed" + std::to_string(index++) + extension, seed);
  }
}

void WriteMapSeeds(const std::string& directory,
                   const std::vector<std::string>& npy,
                   const std::vector<std::string>& png16) {
  WriteSeeds(directory, "",
             {PfmHeader(3, 2, "-1") + PfmSamples(3, kSamples, false),
              "PF\n1 1\n-1\n" + std::string(12, '\0'), npy[0], npy[5], png16[0],
              std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11),
              "scene\treconstruction\n"});
}

void WriteEvaluationSeeds(const std::string& directory) {
  // Width and height bytes, then the reconstruction, the ground truth and the
  // mask, as the evaluation target decodes them, and then its options.
  for (int seed = 0; seed < 3; ++seed) {
    const int width = 3 + seed;
    const int height = 2;
    std::string bytes = {static_cast<char>(width - 1),
                         static_cast<char>(height - 1)};
    for (int map = 0; map < 2; ++map) {
      for (int i = 0; i < width * height; ++i) {
        const float value =
            kSamples[(i + map + seed) % kSamples.size()] + 0.25f * map;
        char raw[4];
        std::memcpy(raw, &value, sizeof(raw));
        bytes.append(raw, sizeof(raw));
      }
    }
    for (int i = 0; i < width * height; ++i) {
      bytes.push_back(static_cast<char>(i % 3 == 0   ? 255
                                        : i % 3 == 1 ? 128
                                                     : 0));
    }
    WriteFile(directory + "/seed" + std::to_string(seed), bytes);
    // The same with every metric option and the split pass after the mask:
    // thresholds 0, 0.5, 3 and 15.875 in eighths, percentiles 0.1, 50 and
    // 99.99 as hundredths less one, the outlier rate, and a maximum
    // disparity of 7 / 4 + 0.25.
    const unsigned char options[] = {0x1F, 3,    0,    4,    24,   127,  2,
                                     0x00, 0x09, 0x13, 0x87, 0x27, 0x0E, 7};
    WriteFile(directory + "/options" + std::to_string(seed),
              bytes + std::string(options, options + sizeof(options)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: make_fuzz_seeds DIRECTORY" << std::endl;
    return 1;
  }
  const std::string root = argv[1];
  for (const char* name :
       {"", "/pfm", "/png", "/npy", "/png16", "/map", "/evaluation"}) {
    mkdir((root + name).c_str(), 0755);
  }
  WritePfmSeeds(root + "/pfm");
  WritePngSeeds(root + "/png");
  const std::vector<std::string> npy = NpySeeds();
  const std::vector<std::string> png16 = Png16Seeds(root + "/png16");
  WriteSeeds(root + "/npy", ".npy", npy);
  WriteSeeds(root + "/png16", ".png", png16);
  WriteMapSeeds(root + "/map", npy, png16);
  WriteEvaluationSeeds(root + "/evaluation");
  return 0;
}
