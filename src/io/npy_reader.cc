#include "io/npy_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/byte_order.h"
#include "io/file_reading.h"
#include "io/npy_header.h"

namespace {

constexpr char kNotNpy[] = "The file does not start with NumPy's magic string.";
constexpr char kShortHeader[] = "The file ends in the NumPy header.";
constexpr char kLongHeader[] = "The NumPy header is longer than 65536 bytes.";
constexpr char kShortData[] =
    "The NumPy header declares more data than the file holds.";

constexpr char kMagic[] = "\x93NUMPY";
constexpr size_t kMagicSize = 6;
constexpr uint32_t kMaxHeaderSize = 65536;

uint32_t LittleEndianAt(const unsigned char* bytes, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Reads the magic string, the version and the header's length, then the
// header text.
bool ReadHeaderText(std::FILE* file, std::string* text, std::string* error) {
  unsigned char prefix[12];
  if (std::fread(prefix, 1, 8, file) != 8) {
    *error = kShortHeader;
    return false;
  }
  if (std::memcmp(prefix, kMagic, kMagicSize) != 0) {
    *error = kNotNpy;
    return false;
  }
  const int major = prefix[6];
  const int minor = prefix[7];
  if ((major != 1 && major != 2 && major != 3) || minor != 0) {
    *error = "Unknown NumPy format version " + std::to_string(major) + "." +
             std::to_string(minor) + ".";
    return false;
  }
  // Version 1.0 gives the header's length in 2 bytes, the later ones in 4.
  const int length_size = major == 1 ? 2 : 4;
  if (std::fread(prefix + 8, 1, length_size, file) !=
      static_cast<size_t>(length_size)) {
    *error = kShortHeader;
    return false;
  }
  const uint32_t length = LittleEndianAt(prefix + 8, length_size);
  if (length > kMaxHeaderSize) {
    *error = kLongHeader;
    return false;
  }
  text->resize(length);
  if (std::fread(&(*text)[0], 1, length, file) != length) {
    *error = kShortHeader;
    return false;
  }
  return true;
}

// The bits of one stored sample, in host order.
template <typename Bits>
Bits LoadBits(const unsigned char* bytes, bool is_big_endian) {
  Bits bits = 0;
  for (size_t i = 0; i < sizeof(Bits); ++i) {
    const size_t byte = is_big_endian ? i : sizeof(Bits) - 1 - i;
    bits = static_cast<Bits>((bits << 8) | bytes[byte]);
  }
  return bits;
}

// Every half value is a float: a subnormal half is its mantissa times
// 2^-24, which the float product gives exactly; the others keep sign and
// mantissa and move the exponent from a bias of 15 to one of 127.
float HalfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1Fu;
  const uint32_t mantissa = half & 0x3FFu;
  uint32_t bits = 0;
  if (exponent == 0) {
    const float magnitude = static_cast<float>(mantissa) * 0x1p-24f;
    std::memcpy(&bits, &magnitude, sizeof(bits));
    bits |= sign;
  } else if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);  // infinity or NaN
  } else {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

float DecodeSample(const unsigned char* bytes, NpyValueType type,
                   bool is_big_endian) {
  switch (type) {
    case NpyValueType::kFloat16:
      return HalfToFloat(LoadBits<uint16_t>(bytes, is_big_endian));
    case NpyValueType::kFloat32: {
      const uint32_t bits = LoadBits<uint32_t>(bytes, is_big_endian);
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      return value;
    }
    case NpyValueType::kFloat64: {
      const uint64_t bits = LoadBits<uint64_t>(bytes, is_big_endian);
      double value;
      std::memcpy(&value, &bits, sizeof(value));
      // The conversion rounds to nearest, ties to even, and overflows to
      // infinity, as IEEE 754 defines it.
      return static_cast<float>(value);
    }
  }
  return 0;
}

// Where the samples go: in C order the file's order is the map's; in
// Fortran order the file runs down each column in turn.
struct SamplePlacer {
  size_t width;
  size_t height;
  bool is_fortran_order;
  size_t row = 0;
  size_t column = 0;
  size_t index = 0;

  size_t Next() {
    if (!is_fortran_order) return index++;
    const size_t at = row * width + column;
    if (++row == height) {
      row = 0;
      ++column;
    }
    return at;
  }
};

// Reads the samples in chunks and converts each as it arrives, so the raw
// bytes never take more memory than one chunk. float32 in C order, what
// NumPy writes most, is read straight into the map.
bool ReadSamples(std::FILE* file, const NpyHeader& header, FloatImage* image) {
  if (header.value_type == NpyValueType::kFloat32 && !header.is_fortran_order) {
    FloatPixels& pixels = image->pixels;
    if (std::fread(pixels.data(), sizeof(float), pixels.size(), file) !=
        pixels.size()) {
      return false;
    }
    if (MustReverseSampleBytes(header.is_big_endian)) {
      ReverseSampleBytes(pixels.data(), pixels.size());
    }
    return true;
  }
  const size_t sample_size = NpyValueSize(header.value_type);
  constexpr size_t kChunkSamples = 8192;
  std::vector<unsigned char> chunk(kChunkSamples * sample_size);
  SamplePlacer placer{static_cast<size_t>(image->width),
                      static_cast<size_t>(image->height),
                      header.is_fortran_order};
  const size_t count = image->pixels.size();
  float* pixels = image->pixels.data();
  for (size_t done = 0; done < count;) {
    const size_t step = std::min(kChunkSamples, count - done);
    if (std::fread(chunk.data(), sample_size, step, file) != step) {
      return false;
    }
    for (size_t i = 0; i < step; ++i) {
      pixels[placer.Next()] =
          DecodeSample(chunk.data() + i * sample_size, header.value_type,
                       header.is_big_endian);
    }
    done += step;
  }
  return true;
}

}  // namespace

bool ReadNpyStream(std::FILE* file, int64_t max_pixels, FloatImage* image,
                   std::string* error) {
  uint64_t remaining = 0;
  if (!RemainingFileBytes(file, &remaining)) {
    *error = kNotRegularFile;
    return false;
  }
  std::string text;
  if (!ReadHeaderText(file, &text, error)) return false;
  NpyHeader header;
  if (!ParseNpyHeader(text, &header, error)) return false;
  const uint64_t height = header.shape[0];
  const uint64_t width = header.shape[1];
  if (height > kMaxMapPixels || width > kMaxMapPixels ||
      (height != 0 && width > kMaxMapPixels / height)) {
    *error = kInvalidMapSize;
    return false;
  }
  const uint64_t count = width * height;
  if (count > static_cast<uint64_t>(max_pixels)) {
    *error = PixelLimitReason(max_pixels);
    return false;
  }
  if (!RemainingFileBytes(file, &remaining) ||
      remaining / NpyValueSize(header.value_type) < count) {
    *error = kShortData;
    return false;
  }
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->pixels.resize(count);
  if (!ReadSamples(file, header, image)) {
    *error = kShortData;
    return false;
  }
  return true;
}

bool ReadNpyImage(const std::string& path, FloatImage* image,
                  std::string* error) {
  return ReadNpyImage(path, kMaxMapPixels, image, error);
}

bool ReadNpyImage(const std::string& path, int64_t max_pixels,
                  FloatImage* image, std::string* error) {
  return ReadMapAtPath(path, InputOpening::kAnyFile, max_pixels, ReadNpyStream,
                       image, error);
}
