/*
 * Recognises a file by its first bytes and words what it found for messages. The head is read once
 * into a string, and the sniffing and describing functions work on that string alone, checking its
 * length before they look at a position. SniffFileFormat settles the formats with their own enum
 * value; DescribeFileFormat starts from its answer and turns to the table of other magic bytes,
 * then to a text check, only for kOther.
 */
#include "io/file_format.h"

#include <cstring>

#include "io/input_file.h"

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr char kNpyMagic[] = "\x93NUMPY";

// The length is passed because the literals end in a NUL that is not part of the prefix. A head
// shorter than the prefix does not match.
bool StartsWith(const std::string& head, const char* prefix, size_t length) {
  return head.size() >= length && head.compare(0, length, prefix, length) == 0;
}

bool IsText(const std::string& head) {
  for (const char c : head) {
    // Where char is signed, bytes from 0x80 up would be negative; the cast makes them compare as
    // 128 to 255.
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte > 0x7E) && c != '\t' && c != '\n' && c != '\r') {
      return false;
    }
  }
  return true;
}

// Formats users may hand in by mistake, named by their magic bytes. The
// first match counts.
struct KnownFormat {
  const char* magic;
  // Stated rather than measured, since some magics hold NUL bytes: "II*\0" counts 4.
  size_t length;
  // Where the magic starts in the file; "WEBP" stands at byte 8, so that entry needs a head of 12
  // bytes.
  size_t offset;
  const char* description;
};

constexpr KnownFormat kKnownFormats[] = {
    {"\xFF\xD8\xFF", 3, 0, "a JPEG file"},
    {"GIF87a", 6, 0, "a GIF file"},
    {"GIF89a", 6, 0, "a GIF file"},
    {"II*\0", 4, 0, "a TIFF file"},
    {"MM\0*", 4, 0, "a TIFF file"},
    {"WEBP", 4, 8, "a WebP file"},
    {"\0\0\0\x0cjP  ", 8, 0, "a JPEG 2000 file"},
    {"\x76\x2f\x31\x01", 4, 0, "an OpenEXR file"},
    {"PIEH", 4, 0, "an optical flow file (.flo)"},
    {"PK\x03\x04", 4, 0, "a ZIP archive (a NumPy .npz file?)"},
    {"\x1f\x8b", 2, 0, "a gzip-compressed file"},
    {"BM", 2, 0, "a BMP file"},
    {"P1", 2, 0, "a PBM file"},
    {"P4", 2, 0, "a PBM file"},
    {"P2", 2, 0, "a PGM file"},
    {"P5", 2, 0, "a PGM file"},
    {"P3", 2, 0, "a PPM file"},
    {"P6", 2, 0, "a PPM file"},
};

}  // namespace

std::string ReadFileHead(std::FILE* file) {
  char bytes[kFileHeadSize];
  const size_t count = std::fread(bytes, 1, sizeof(bytes), file);
  return std::string(bytes, count);
}

bool ReadFileHeadAt(const std::string& path, std::string* head) {
  std::FILE* file = nullptr;
  if (OpenInputFile(path, InputOpening::kRegularFile, &file) !=
      InputOpened::kOpened) {
    return false;
  }
  *head = ReadFileHead(file);
  // A short count from fread can mean the end of the file or an error; only ferror tells them
  // apart, and it must be asked before fclose.
  const bool is_read = !std::ferror(file);
  std::fclose(file);
  return is_read;
}

FileFormat SniffFileFormat(const std::string& head) {
  if (head.empty()) return FileFormat::kEmpty;
  // The PFM reader looks at these two bytes only, and so does this.
  if (StartsWith(head, "Pf", 2)) return FileFormat::kGrayPfm;
  if (StartsWith(head, "PF", 2)) return FileFormat::kColorPfm;
  if (StartsWith(head, kPngSignature, 8)) return FileFormat::kPng;
  if (StartsWith(head, kNpyMagic, 6)) return FileFormat::kNpy;
  return FileFormat::kOther;
}

std::string DescribePng(int bit_depth, int color_type) {
  const char* kind = nullptr;
  switch (color_type) {
    case 0:
      kind = "gray";
      break;
    case 2:
      kind = "RGB";
      break;
    case 3:
      kind = "palette";
      break;
    case 4:
      kind = "gray and alpha";
      break;
    case 6:
      kind = "RGBA";
      break;
    default:
      return "a PNG file";
  }
  if (bit_depth != 1 && bit_depth != 2 && bit_depth != 4 && bit_depth != 8 &&
      bit_depth != 16) {
    return "a PNG file";
  }
  // Of the accepted depths only 8 is spoken with a leading vowel: "an 8-bit", but "a 16-bit".
  return std::string(bit_depth == 8 ? "an " : "a ") +
         std::to_string(bit_depth) + "-bit " + kind + " PNG";
}

std::string DescribeFileFormat(const std::string& head) {
  switch (SniffFileFormat(head)) {
    case FileFormat::kEmpty:
      return "an empty file";
    case FileFormat::kGrayPfm:
      return "a grayscale PFM file (Pf)";
    case FileFormat::kColorPfm:
      return "a 3-channel PFM file (PF)";
    case FileFormat::kPng:
      // The IHDR chunk comes first: its bit depth at byte 24, its colour
      // type at byte 25.
      if (head.size() >= 26 && head.compare(12, 4, "IHDR") == 0) {
        return DescribePng(static_cast<unsigned char>(head[24]),
                           static_cast<unsigned char>(head[25]));
      }
      return "a PNG file";
    case FileFormat::kNpy:
      return "a NumPy array file";
    case FileFormat::kOther:
      break;
  }
  // This runs before the text check because the plain PBM, PGM and PPM forms are themselves
  // printable text.
  for (const KnownFormat& known : kKnownFormats) {
    if (head.size() >= known.offset + known.length &&
        std::memcmp(head.data() + known.offset, known.magic, known.length) ==
            0) {
      return known.description;
    }
  }
  return IsText(head) ? "a text file" : "a file of unknown format";
}
