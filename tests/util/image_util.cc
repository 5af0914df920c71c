/*
 * Builds PFM and PNG images for tests and reads PNGs back to compare them. PFM files are put
 * together as strings, while a TestPng is packed row by row and handed to libpng. The functions
 * that edit a finished PNG work on its bytes and recompute the chunk's CRC with zlib, so it still
 * matches. On the checking side, PngHolds decodes through DecodePng and turns the first mismatch
 * into a test message. Once the jump point is set, libpng errors arrive there by longjmp, where
 * the structs and the file are released.
 */
#include "util/image_util.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

// The float's bits are shifted out one byte at a time, so the result doesn't depend on the host's
// byte order. 1.0f has the bits 0x3F800000: big-endian gives 3F 80 00 00, little-endian 00 00 80
// 3F.
void AppendSample(float value, bool is_big_endian, std::string* bytes) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  for (int i = 0; i < 4; ++i) {
    const int shift = is_big_endian ? 24 - 8 * i : 8 * i;
    bytes->push_back(static_cast<char>((bits >> shift) & 0xFF));
  }
}

int ChannelsOf(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    // Gray has one sample per pixel, and so has a palette image, whose sample is an index.
    default:
      return 1;
  }
}

// Packs the samples of one row the way PNG stores them: several per byte
// below 8 bits, big-endian pairs at 16.
std::vector<uint8_t> PackRow(const TestPng& png, size_t first_sample,
                             size_t sample_count) {
  std::vector<uint8_t> row;
  if (png.bit_depth == 16) {
    for (size_t s = 0; s < sample_count; ++s) {
      const uint16_t value = png.samples[first_sample + s];
      row.push_back(static_cast<uint8_t>(value >> 8));
      row.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    return row;
  }
  // At 2 bits, four samples share a byte, and 5 samples take (5 + 3) / 4 = 2 bytes. The unused low
  // bits of the last byte stay 0.
  const int per_byte = 8 / png.bit_depth;
  row.assign((sample_count + per_byte - 1) / per_byte, 0);
  for (size_t s = 0; s < sample_count; ++s) {
    // The leftmost sample takes the highest bits: at 2 bits the shifts run 6, 4, 2, 0, and at 8
    // bits the shift is 0 throughout.
    const int shift = 8 - png.bit_depth * (1 + static_cast<int>(s) % per_byte);
    // OR-ing relies on each sample being below 2^bit_depth; a larger one would spill into the bits
    // of the sample before it.
    row[s / per_byte] |=
        static_cast<uint8_t>(png.samples[first_sample + s] << shift);
  }
  return row;
}

void SetTransparency(png_structp writer, png_infop info, const TestPng& png) {
  if (png.transparency.empty()) return;
  if (png.color_type == PNG_COLOR_TYPE_PALETTE) {
    // Palette alpha is one byte per entry, so the 16-bit values are narrowed first.
    std::vector<png_byte> alpha(png.transparency.begin(),
                                png.transparency.end());
    png_set_tRNS(writer, info, alpha.data(), static_cast<int>(alpha.size()),
                 nullptr);
    return;
  }
  png_color_16 color = {};
  // libpng reads `gray` for a gray image and the three colour fields for RGB, so setting `gray` in
  // both cases does no harm.
  color.gray = png.transparency[0];
  if (png.transparency.size() == 3) {
    color.red = png.transparency[0];
    color.green = png.transparency[1];
    color.blue = png.transparency[2];
  }
  png_set_tRNS(writer, info, nullptr, 0, &color);
}

}  // namespace

// The scale is passed as text and written as given. Its sign tells a PFM reader the byte order,
// negative meaning little-endian, so it has to agree with the order given to PfmSamples.
std::string PfmHeader(int32_t width, int32_t height, const char* scale) {
  return "Pf\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
         scale + "\n";
}

std::string PfmSamples(int32_t width, const std::vector<float>& pixels,
                       bool is_big_endian) {
  std::string bytes;
  const size_t row_length = static_cast<size_t>(width);
  // Rows are taken from the back: with width 2 and 6 pixels, `end` goes 6, 4, 2 and the rows come
  // out as pixels 4-5, 2-3, 0-1. Stopping once less than a row is left keeps the unsigned
  // subtraction from wrapping.
  for (size_t end = pixels.size(); end >= row_length && end > 0;
       end -= row_length) {
    for (size_t i = end - row_length; i < end; ++i) {
      AppendSample(pixels[i], is_big_endian, &bytes);
    }
  }
  return bytes;
}

std::string PfmFile(int32_t width, int32_t height,
                    const std::vector<float>& pixels) {
  return PfmHeader(width, height, "-1") + PfmSamples(width, pixels, false);
}

bool WriteTestPng(const std::string& path, const TestPng& png) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(writer);
  // An error in a libpng call below jumps back here with a nonzero value, so a failed write ends
  // as false with the file closed.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(writer, file);
  png_set_IHDR(writer, info, png.width, png.height, png.bit_depth,
               png.color_type,
               png.is_interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (png.color_type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette;
    // A palette entry is 3 bytes and there can be 2^bit_depth of them: at 2 bits the limit is 3 <<
    // 2 = 12 bytes, four colours. Entries beyond that could not be indexed, and an incomplete last
    // triple is dropped.
    const size_t limit = size_t{3} << png.bit_depth;
    for (size_t i = 0; i + 2 < png.palette.size() && i < limit; i += 3) {
      palette.push_back(
          {png.palette[i], png.palette[i + 1], png.palette[i + 2]});
    }
    png_set_PLTE(writer, info, palette.data(),
                 static_cast<int>(palette.size()));
  }
  // Has to come before png_write_info, which writes the chunks that precede the image data, tRNS
  // among them.
  SetTransparency(writer, info, png);
  png_write_info(writer, info);
  const size_t row_samples =
      static_cast<size_t>(png.width) * ChannelsOf(png.color_type);
  // All rows are packed before writing because png_write_image takes the whole image at once; for
  // Adam7 it passes over the rows several times.
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_bytep> row_pointers;
  for (uint32_t y = 0; y < png.height; ++y) {
    rows.push_back(PackRow(png, y * row_samples, row_samples));
  }
  for (std::vector<uint8_t>& row : rows) row_pointers.push_back(row.data());
  png_write_image(writer, row_pointers.data());
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  // The last buffered bytes may reach the disk only on closing, so a failure there counts as a
  // failed write.
  return std::fclose(file) == 0;
}

bool WriteGrayPng(const std::string& path, uint32_t width, uint32_t height,
                  const std::vector<uint8_t>& bytes) {
  TestPng png;
  png.width = width;
  png.height = height;
  png.color_type = PNG_COLOR_TYPE_GRAY;
  // Each byte becomes one 16-bit sample; the bit depth stays at TestPng's default of 8. There must
  // be at least width * height bytes, as PackRow indexes them all.
  png.samples.assign(bytes.begin(), bytes.end());
  return WriteTestPng(path, png);
}

std::string WithPngHeaderSize(std::string bytes, uint32_t width,
                              uint32_t height) {
  // Signature 8 bytes, then the IHDR length 4 and type 4: the data at 16.
  constexpr size_t kHeaderData = 16;
  // The 17 bytes are the 13 of IHDR data and the 4 of its CRC; anything shorter than 33 bytes
  // comes back unchanged.
  if (bytes.size() < kHeaderData + 17) return bytes;
  // PNG integers are big-endian: a width of 300, or 0x12C, is stored as 00 00 01 2C.
  for (int i = 0; i < 4; ++i) {
    bytes[kHeaderData + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[kHeaderData + 4 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and its 13 data bytes.
  const uLong crc = crc32(
      0, reinterpret_cast<const Bytef*>(bytes.data() + kHeaderData - 4), 17);
  for (int i = 0; i < 4; ++i) {
    // The CRC sits behind the data, at bytes 29 to 32. Left stale, it would give a reader cause to
    // refuse the header whatever its size says.
    bytes[kHeaderData + 13 + i] = static_cast<char>(crc >> (24 - 8 * i));
  }
  return bytes;
}

std::string WithPngChunkAfterHeader(const std::string& bytes,
                                    const std::string& type,
                                    const std::string& data) {
  // Signature 8 bytes, IHDR 25 bytes with its length, type and CRC.
  constexpr size_t kAfterHeader = 33;
  std::string chunk;
  // The length field counts the data alone, not the type or the CRC. `type` must have four
  // characters, or a reader would split the chunk in the wrong place.
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) {
    chunk.push_back(static_cast<char>(length >> (24 - 8 * i)));
  }
  chunk += type + data;
  // The CRC starts at the type, so the four length bytes are skipped.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4),
                          chunk.size() - 4);
  for (int i = 0; i < 4; ++i) {
    chunk.push_back(static_cast<char>(crc >> (24 - 8 * i)));
  }
  // `bytes` must hold at least the 33 bytes of signature and IHDR, since substr throws when it
  // starts past the end.
  return bytes.substr(0, kAfterHeader) + chunk + bytes.substr(kAfterHeader);
}

std::string CompressedZeros(size_t size) {
  const std::vector<Bytef> zeros(size, 0);
  // compressBound gives the worst case, so the buffer is large enough; compress then lowers the
  // size to what it really wrote, and only that part is returned.
  uLongf compressed_size = compressBound(size);
  std::vector<Bytef> compressed(compressed_size);
  compress(compressed.data(), &compressed_size, zeros.data(), size);
  return std::string(compressed.begin(), compressed.begin() + compressed_size);
}

bool DecodePng(const std::string& path, DecodedPng* png) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp reader =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(reader, file);
  png_read_info(reader, info);
  // These values are available only after png_read_info. With no transformation requested, they
  // describe the file as stored, and the bytes below keep its packing: several samples per byte
  // under 8 bits, big-endian pairs at 16.
  png->width = png_get_image_width(reader, info);
  png->height = png_get_image_height(reader, info);
  png->bit_depth = png_get_bit_depth(reader, info);
  png->color_type = png_get_color_type(reader, info);
  png->interlace_method = png_get_interlace_type(reader, info);
  const size_t row_bytes = png_get_rowbytes(reader, info);
  png->bytes.assign(row_bytes * png->height, 0);
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < png->height; ++y) {
    // The pointers lead into `bytes`, which must keep its size until the image is read.
    rows.push_back(png->bytes.data() + row_bytes * y);
  }
  png_read_image(reader, rows.data());
  // Reads on to the end of the file's chunks, so a PNG cut off after its pixels fails too.
  png_read_end(reader, nullptr);
  png_destroy_read_struct(&reader, &info, nullptr);
  std::fclose(file);
  return true;
}

::testing::AssertionResult PngHolds(const std::string& path, uint32_t width,
                                    uint32_t height, int color_type,
                                    const std::vector<uint8_t>& bytes) {
  DecodedPng png;
  if (!DecodePng(path, &png)) {
    return ::testing::AssertionFailure() << path << " does not decode";
  }
  if (png.width != width || png.height != height) {
    return ::testing::AssertionFailure()
           << path << " is " << png.width << " x " << png.height << ", not "
           << width << " x " << height;
  }
  if (png.bit_depth != 8 || png.color_type != color_type ||
      png.interlace_method != PNG_INTERLACE_NONE) {
    return ::testing::AssertionFailure()
           << path << " has bit depth " << png.bit_depth << ", colour type "
           << png.color_type << " and interlace method " << png.interlace_method
           << ", not 8, " << color_type << " and " << PNG_INTERLACE_NONE;
  }
  // The loop below indexes both vectors by one counter, so their sizes must agree first.
  if (png.bytes.size() != bytes.size()) {
    return ::testing::AssertionFailure()
           << path << " holds " << png.bytes.size() << " bytes, not "
           << bytes.size();
  }
  // Only the first difference: a whole image would drown the message.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (png.bytes[i] != bytes[i]) {
      // The braces turn the bytes into ints, which print as numbers rather than characters.
      return ::testing::AssertionFailure()
             << path << " holds " << int{png.bytes[i]} << " at byte " << i
             << ", not " << int{bytes[i]};
    }
  }
  return ::testing::AssertionSuccess();
}
