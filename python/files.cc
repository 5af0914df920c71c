/*
 * Reads and writes map, mask and image files for Python, turning failures of the C++ readers and
 * writers into Python exceptions. A reader converts the path, decodes with the GIL released and
 * then makes an array of the pixels. A writer checks the output place first, then converts and
 * checks the array, and encodes with the GIL released. Whatever needs Python objects, error
 * messages included, therefore stays outside the WithoutGil calls. Trouble with a file or its
 * place becomes OSError, and a value, shape or format that does not fit becomes ValueError.
 */
#include <string>

#include "io/file_reading.h"
#include "io/map_reader.h"
#include "io/npy_writer.h"
#include "io/output_place.h"
#include "io/pfm_reader.h"
#include "io/pfm_writer.h"
#include "io/png_disparity_writer.h"
#include "io/png_reader.h"
#include "io/png_writer.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/gil.h"
#include "scene/scene_messages.h"

namespace py = pybind11;

namespace {

// A file that is not there or not a file is the file system's answer, as
// Python's open() gives it; a file that cannot be parsed is a bad value.
[[noreturn]] void ThrowReadError(const std::string& message,
                                 const std::string& reason) {
  // The whole text is compared, so a reader must hand these two constants on unchanged. A reason
  // with anything added to it would come out as ValueError instead of OSError.
  if (reason == kCannotOpenFile || reason == kNotRegularFile) {
    ThrowOsError(message);
  }
  throw py::value_error(message);
}

// Accepts PFM content alone, whatever the file's extension, because the PFM parser is passed in
// directly; ReadMap is the one that picks a parser. The size limit kMaxMapPixels is passed along
// with it.
py::array_t<float> ReadPfm(py::handle path_object) {
  const std::string path = ToPath(path_object);
  // Declared outside the lambda, since the pixels and the reason are needed after it, when the GIL
  // is held again and Python objects can be made.
  FloatImage image;
  std::string error;
  const bool is_read = WithoutGil([&] {
    return ReadMapAtPath(path, InputOpening::kRegularFile, kMaxMapPixels,
                         ReadPfmStream, &image, &error);
  });
  if (!is_read) {
    ThrowReadError("Cannot open or parse the PFM file: " + path +
                       " (Error: " + error + ")",
                   error);
  }
  // The image is moved from here, so it must not be read afterwards.
  return MapArray(std::move(image));
}

// Any map format the batch tool reads, chosen by content, with its message.
py::array_t<float> ReadMap(py::handle path_object) {
  const std::string path = ToPath(path_object);
  FloatImage image;
  // Starts as unknown and is used in the message after a failed read: a file whose format was
  // recognised but which could not be parsed is still named by that format.
  MapFileFormat format = MapFileFormat::kUnknown;
  std::string error;
  const bool is_read =
      WithoutGil([&] { return ReadMapFile(path, &image, &format, &error); });
  if (!is_read) {
    // As the batch tool's messages, with the format found in the place of
    // the role.
    const std::string name = MapFileFormatName(format);
    // With the name "PFM" the message speaks of "the PFM file"; without a name it speaks of "the
    // disparity map".
    ThrowReadError("Cannot open or parse the " +
                       (name.empty() ? "disparity map" : name + " file") +
                       ": " + path + " (Error: " + error + ")",
                   error);
  }
  return MapArray(std::move(image));
}

// A path that leads into a folder of the system (/dev/stdout, say) or over
// what is no regular file is refused before anything is written.
void CheckOutputPlace(const std::string& what, const std::string& path) {
  // A place either returns or throws. There is no default case, so that a compiler can point out
  // an OutputPlace added later and not handled here.
  switch (FindOutputPlace(path, OutputKind::kFile)) {
    case OutputPlace::kOrdinary:
      return;
    case OutputPlace::kSystemFolder:
      ThrowOsError("Cannot write the " + what +
                   " into a folder of the "
                   "system: " +
                   path);
    case OutputPlace::kNotRegular:
      ThrowOsError("Cannot write the " + what +
                   " over what is no regular "
                   "file: " +
                   path);
  }
}

// The place is checked before the array is converted, so a refused path costs no conversion of a
// large map.
void WritePfm(py::handle path_object, py::handle map_object, bool big_endian) {
  const std::string path = ToPath(path_object);
  CheckOutputPlace("PFM file", path);
  const MapArgument map = ToMap(map_object, "array");
  // ToFloatImage runs inside the lambda, so its work too is done without the GIL. WriteMap makes
  // the image earlier because its PNG check needs it.
  const bool is_written = WithoutGil(
      [&] { return WritePfmImage(path, ToFloatImage(map), big_endian); });
  if (!is_written) {
    ThrowOsError("Cannot write the PFM file: " + path);
  }
}

// The map formats write_map writes, by the name its format argument takes
// and the extension that names it.
enum class MapFormat { kPfm, kPng, kNpy };

// One row of the table below. FormatOf matches on name or extension, and WriteMap takes the writer
// from format and the wording of its errors from file_kind.
struct MapFormatName {
  MapFormat format;
  const char* name;       // format="png"
  const char* extension;  // ".png", in any case
  const char* file_kind;  // "Cannot write the 16-bit PNG file: ..."
};

// A new format needs a row here, a case in the switch of WriteMap, and its name in kFormatChoices
// and in the extension message of FormatOf. Extensions must be in lower case, as they are compared
// with a lower-cased path. None is the ending of another, so the order of rows does not matter.
constexpr MapFormatName kMapFormats[] = {
    {MapFormat::kPfm, "pfm", ".pfm", "PFM"},
    {MapFormat::kPng, "png", ".png", "16-bit PNG"},
    {MapFormat::kNpy, "npy", ".npy", "NumPy"},
};

// Written out by hand for the two error messages of FormatOf, not derived from the table.
constexpr char kFormatChoices[] = "\"pfm\", \"png\" or \"npy\"";

// Changes the letters A to Z alone, whatever the locale, and leaves other bytes, such as those of
// UTF-8 sequences, as they are. 'P' is 80, and 80 - 65 + 97 = 112 is 'p'.
std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The sizes are compared first because the subtraction is unsigned: for the text "pfm" and the end
// ".pfm", 3 - 4 would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An explicit format wins over the extension, so "map.dat" can be written with format="png". The
// reference returned points into the static table and stays valid after the call.
const MapFormatName& FormatOf(const std::string& path, py::handle format) {
  if (!format.is_none()) {
    // Anything but a str gets a name that no row has, so format=3 ends in the ValueError below and
    // not in a cast error. Names are compared exactly: "PNG" is refused here, although the
    // extension ".PNG" is accepted.
    const std::string name =
        py::isinstance<py::str>(format) ? format.cast<std::string>() : "";
    for (const MapFormatName& entry : kMapFormats) {
      if (name == entry.name) return entry;
    }
    throw py::value_error(std::string("format takes ") + kFormatChoices +
                          " or None, not " +
                          py::repr(format).cast<std::string>());
  }
  // The lower-cased copy serves the comparison alone; the file is written, and the error worded,
  // with the path as given. "out.PNG" ends in ".png" here and gives the PNG row.
  const std::string lower = LowerCase(path);
  for (const MapFormatName& entry : kMapFormats) {
    if (EndsWith(lower, entry.extension)) return entry;
  }
  throw py::value_error("cannot tell the map format of " +
                        py::repr(py::str(path)).cast<std::string>() +
                        " from its extension (.pfm, .png or .npy); name it "
                        "with format=" +
                        kFormatChoices);
}

// The stored values of a 16-bit PNG map; ValueError for a value it cannot
// hold or a map without pixels.
std::vector<uint16_t> PngValuesOf(const FloatImage& image) {
  // Refused while the shape can still be reported in full: an array of shape (0, 5) is named as
  // such instead of failing later as a file that cannot be written.
  if (image.width == 0 || image.height == 0) {
    throw py::value_error(
        "a PNG file needs a height and width of at least 1, not shape (" +
        std::to_string(image.height) + ", " + std::to_string(image.width) +
        ")");
  }
  // An index into the pixels, row after row; one at or past the end means that every value fits.
  // The check has to precede the conversion below, since 256 * 256 = 65536 is already one more
  // than 16 bits hold.
  const size_t beyond = FindValueBeyondPngRange(image);
  if (beyond < image.pixels.size()) {
    // Turns the flat index into row and column: with a width of 640, index 1290 is reported as (2,
    // 10), since 1290 = 2 * 640 + 10.
    const size_t width = static_cast<size_t>(image.width);
    throw py::value_error(
        "array holds " +
        py::repr(py::float_(image.pixels[beyond])).cast<std::string>() +
        " at (" + std::to_string(beyond / width) + ", " +
        std::to_string(beyond % width) +
        "), but a 16-bit PNG map holds disparities up to " +
        py::repr(py::float_(kLargestPngDisparity)).cast<std::string>() +
        " (65535 / 256); write a PFM or .npy file instead");
  }
  std::vector<uint16_t> values(image.pixels.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // By the rule in the doc string of write_map, 10.3 is stored as trunc(2636.8) = 2636 and reads
    // back as 10.296875.
    values[i] = DevkitPngValue(image.pixels[i]);
  }
  return values;
}

// The refusals come in order of cost: the format, the byte order and the place are settled before
// the array is converted, and the PNG values before a writer is called.
void WriteMap(py::handle path_object, py::handle map_object,
              py::handle format_object, bool big_endian) {
  const std::string path = ToPath(path_object);
  const MapFormatName& format = FormatOf(path, format_object);
  // Refused instead of ignored, so that a caller does not take a PNG or .npy file for a big-endian
  // one.
  if (big_endian && format.format != MapFormat::kPfm) {
    throw py::value_error(std::string("big_endian=True is for PFM files; a ") +
                          format.file_kind + " file has one byte order");
  }
  CheckOutputPlace(std::string(format.file_kind) + " file", path);
  const MapArgument map = ToMap(map_object, "array");
  const FloatImage image = ToFloatImage(map);
  std::vector<uint16_t> png_values;
  // Done before the GIL is released, because PngValuesOf calls py::repr and throws Python errors.
  // For the other formats png_values stays empty and unused.
  if (format.format == MapFormat::kPng) png_values = PngValuesOf(image);
  // The return type is deduced, so every writer called here must return exactly bool, as the last
  // line does.
  const bool is_written = WithoutGil([&] {
    switch (format.format) {
      case MapFormat::kPfm:
        return WritePfmImage(path, image, big_endian);
      case MapFormat::kPng:
        return WritePngDisparityValues(path, image.width, image.height,
                                       png_values);
      case MapFormat::kNpy:
        return WriteNpyImage(path, image);
    }
    // Reached just for a format without a case above, which then ends in the OSError below.
    return false;
  });
  if (!is_written) {
    ThrowOsError(std::string("Cannot write the ") + format.file_kind +
                 " file: " + path);
  }
}

// Every failed read gives OSError here, a file that cannot be decoded included, unlike in ReadPfm
// and ReadMap, where a parse failure is a ValueError.
py::array_t<uint8_t> ReadMask(py::handle path_object) {
  const std::string path = ToPath(path_object);
  GrayImage pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  const PngReadResult read = WithoutGil([&] {
    return ReadPngGrayImageOfAnySize(path, InputOpening::kRegularFile, &pixels,
                                     &width, &height);
  });
  if (read != PngReadResult::kRead) {
    // Of the failures, the file that is not regular is the one whose reason is passed on to the
    // message.
    ThrowOsError(UnreadableFileMessage(
        kMaskRole, path,
        read == PngReadResult::kNotRegularFile ? kNotRegularFile : ""));
  }
  return GrayArray(std::move(pixels), width, height);
}

void WritePng(py::handle path_object, py::handle image_object) {
  const std::string path = ToPath(path_object);
  CheckOutputPlace("PNG file", path);
  // An array passes through numpy.asarray as it is, and a nested list becomes one. A list of plain
  // Python ints gets a wider integer type, though, and is refused by the dtype check below.
  const py::array image =
      py::module_::import("numpy").attr("asarray")(image_object);
  // The number of dimensions is tested first, because asking a 2-D array for shape(2) throws.
  const bool is_color = image.ndim() == 3 && image.shape(2) == 3;
  // Kind 'u' with one byte an item is uint8 alone: a bool array has one byte too but kind 'b', and
  // int8 has kind 'i'. Both are refused, not converted.
  if (!(image.ndim() == 2 || is_color) || image.dtype().kind() != 'u' ||
      image.itemsize() != 1) {
    throw py::value_error(
        "image must be a uint8 array of shape (height, width, 3) or (height, "
        "width), not " +
        py::str(image.dtype()).cast<std::string>() + " of shape " +
        py::str(py::tuple(image.attr("shape"))).cast<std::string>());
  }
  // Also keeps the two casts to int32_t below free of loss.
  if (image.shape(0) == 0 || image.shape(1) == 0 ||
      image.shape(0) > INT32_MAX || image.shape(1) > INT32_MAX) {
    throw py::value_error(
        "image must have a height and width from 1 to "
        "2147483647, not shape " +
        py::str(py::tuple(image.attr("shape"))).cast<std::string>());
  }
  // A view such as image[:, ::-1] or a Fortran-ordered array does not hold its pixels row after
  // row; here it becomes a C-order copy, while an array already in that order is used without one.
  const auto contiguous =
      py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(
          image);
  // Copied while the GIL is held, so the writer does not depend on memory that another Python
  // thread may change meanwhile. A colour image of height 2 and width 3 gives 2 * 3 * 3 = 18
  // bytes.
  const std::vector<uint8_t> pixels(contiguous.data(),
                                    contiguous.data() + contiguous.size());
  const int32_t height = static_cast<int32_t>(image.shape(0));
  const int32_t width = static_cast<int32_t>(image.shape(1));
  const bool is_written = WithoutGil(
      [&] { return WritePngImage(path, width, height, is_color, pixels); });
  if (!is_written) {
    ThrowOsError("Cannot write the PNG file: " + path);
  }
}

}  // namespace

// Paths and arrays arrive as plain handles, so the functions above convert them and word the
// errors themselves, instead of pybind11 rejecting a call for its argument types.
void BindFiles(py::module_& module) {
  module.def("read_pfm", &ReadPfm, py::arg("path"),
             R"doc(Reads a grayscale PFM file ("Pf") as a 2-D float32 array.

Rows come top first, as arrays hold them (the file stores the bottom row
first), in the host's byte order whatever the file's. Nothing depends on the
process's locale: the scale line 0.5 is one half in any locale.
Raises OSError when the file cannot be opened or is no regular file (a FIFO
or device is refused, not waited on) and ValueError when it cannot be
parsed, with disparity-eval's reason, e.g.
"Cannot open or parse the PFM file: x.pfm (Error: Format code is not Pf.)".)doc");
  module.def("read_map", &ReadMap, py::arg("path"),
             R"doc(Reads a disparity map in any format the batch tool reads.

The format is chosen by the file's content, not its name: a grayscale PFM
file, a 16-bit gray PNG (value / 256, 0 meaning no value, read as +inf) or
a 2-D NumPy .npy array (float16, float32 or float64, either byte order, C
or Fortran order; float64 rounds to the nearest float32). The result is a
2-D float32 array, rows top first. Raises OSError when the file cannot be
opened or is no regular file and ValueError otherwise, with the batch
tool's reason and the format found, e.g. "Cannot open or parse the PFM
file: flow.pfm (Error: Found a 3-channel PFM file (PF), such as optical
flow; a one-channel Pf map is needed.)"; "the disparity map" when no format
is found.)doc");
  module.def("write_pfm", &WritePfm, py::arg("path"), py::arg("array"),
             py::kw_only(), py::arg("big_endian") = false,
             R"doc(Writes a 2-D array as a grayscale PFM file.

The array is converted to float32 as evaluate() converts its maps. The
samples go out little-endian (scale -1) or, with big_endian=True,
big-endian (scale 1), bottom row first. The file appears whole or not at
all. Raises OSError when it cannot be written, and before writing when the
path, followed through its links, leads into a folder of the system (/dev,
/proc, /sys, a pseudo file system) or over what is no regular file.)doc");
  // The default None for format is what sends FormatOf to the extension. Both options must be
  // given by keyword, so a bare third argument is not taken for either of them.
  module.def(
      "write_map", &WriteMap, py::arg("path"), py::arg("array"), py::kw_only(),
      py::arg("format") = py::none(), py::arg("big_endian") = false,
      R"doc(Writes a 2-D array as a disparity map in any format read_map reads.

format: "pfm", "png" or "npy"; None (the default) takes it from the
  path's extension (.pfm, .png, .npy, in any case).
big_endian: PFM only: big-endian samples (scale 1) instead of
  little-endian (scale -1).

The array is converted to float32 as evaluate() converts its maps.
"pfm": a grayscale PFM file, bottom row first, as write_pfm writes it.
"png": a 16-bit gray PNG as the driving benchmarks' own devkit writes
  one: a finite value v > 0 is stored as max(1, trunc(v * 256)), no value
  (inf, NaN, or v <= 0) as 0. A value of 256 or more is refused, since
  the largest disparity stored is 65535 / 256 = 255.99609375; an array
  without rows or columns is refused too.
"npy": a NumPy file of little-endian float32 in C order, as numpy.save
  writes it.
read_map() and the batch tool read back the array exactly from PFM and
.npy, and from PNG trunc(v * 256) / 256 where v has a value (1/256 for a
value v > 0 below it) and inf where not. The file appears whole or not at
all. Raises ValueError for a format, value or shape the file cannot hold
and OSError when it cannot be written.)doc");
  module.def(
      "read_mask", &ReadMask, py::arg("path"),
      R"doc(Reads a PNG file as a 2-D uint8 array, one gray value per pixel.

Any colour type and bit depth is reduced as disparity-eval reduces its
mask: low bit depths are expanded (1-bit gives 0 and 255), 16 bits scaled
down, transparency dropped, colour turned gray with the standard weights.
Raises OSError when the file cannot be opened or decoded, or is no regular
file.)doc");
  module.def(
      "write_png", &WritePng, py::arg("path"), py::arg("image"),
      R"doc(Writes a uint8 array as an 8-bit PNG file, as the tools write their images.

An (H, W, 3) array gives an RGB file, an (H, W) array a gray one; libpng's
default compression. The file appears whole or not at all. Raises
ValueError for another shape or dtype and OSError when the file cannot be
written or its path leads where write_pfm refuses to write.)doc");
}
