/*
 * Writes small images with WritePngImage and checks the resulting files with PngHolds, which is
 * given the size, colour type and pixels to expect. The failure tests look at the folder as well
 * as the return value: a failed write must leave no new file, keep an old one and follow no link
 * below the given root.
 */
#include "io/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/file_util.h"
#include "util/image_util.h"
#include "util/process_control.h"

namespace {

TEST(WritePngImageTest, WritesRgbAndGray) {
  struct Case {
    const char* name;
    bool is_color;
    std::vector<uint8_t> pixels;
    int color_type;
  };
  const Case kCases[] = {
      {"red then green", true, {255, 0, 0, 0, 255, 0}, PNG_COLOR_TYPE_RGB},
      {"black then white", false, {0, 255}, PNG_COLOR_TYPE_GRAY},
  };
  ScratchDirectory scratch;
  for (const Case& c : kCases) {
    // Both compression settings must give the same pixels, as PNG compression loses nothing.
    for (const PngCompression compression :
         {PngCompression::kDefault, PngCompression::kFast}) {
      SCOPED_TRACE(std::string(c.name) +
                   (compression == PngCompression::kFast ? ", fast" : ""));
      const std::string path = scratch.File("image.png");
      ASSERT_TRUE(
          WritePngImage(path, 2, 1, c.is_color, c.pixels, "", compression));
      // 8 bits a sample, not interlaced.
      EXPECT_TRUE(PngHolds(path, 2, 1, c.color_type, c.pixels));
    }
  }
}

TEST(WritePngImageTest, FirstRowIsTheTopRow) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  // Three rows of one RGB pixel, 3 bytes each; as no two bytes are equal, a flipped row order or
  // swapped channels would show.
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(WritePngImage(path, 1, 3, true, pixels));
  EXPECT_TRUE(PngHolds(path, 1, 3, PNG_COLOR_TYPE_RGB, pixels));
}

TEST(WritePngImageTest, ReadsOnlyTheBytesOfTheImage) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  // A gray image of 2 × 1 needs two bytes, so the 30 and 40 must not reach the file.
  ASSERT_TRUE(WritePngImage(path, 2, 1, false, {10, 20, 30, 40}));
  EXPECT_TRUE(PngHolds(path, 2, 1, PNG_COLOR_TYPE_GRAY, {10, 20}));
}

TEST(WritePngImageTest, ReplacesAnExistingFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  // The old file is far longer than a PNG of one pixel, so this covers a replacement that shrinks
  // the file.
  ASSERT_TRUE(WriteFile(path, std::string(100000, 'x')));
  ASSERT_TRUE(WritePngImage(path, 1, 1, false, {7}));
  EXPECT_TRUE(PngHolds(path, 1, 1, PNG_COLOR_TYPE_GRAY, {7}));
}

TEST(WritePngImageTest, FailsInAMissingDirectoryAndCreatesNothing) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("missing/image.png");
  EXPECT_FALSE(WritePngImage(path, 1, 1, false, {7}));
  // The writer must not create the parent folder either.
  EXPECT_FALSE(FileExists(scratch.File("missing")));
}

TEST(WritePngImageTest, FailedWriteLeavesNoFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
  };
  // PNG holds no image without rows or columns.
  const Case kCases[] = {{"zero width", 0, 1}, {"zero height", 1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // An empty buffer is the right length for both sizes, so the zero dimension alone makes the
    // write fail.
    EXPECT_FALSE(WritePngImage(path, c.width, c.height, true, {}));
    EXPECT_FALSE(FileExists(path));
  }
}

TEST(WritePngImageTest, FullDiskKeepsTheOldImage) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("image.png");
  ASSERT_TRUE(WriteFile(path, "old"));
  {
    // Writes beyond 100 bytes fail as they do on a full disk.
    const FileSizeLimit limit(100);
    // The enclosing block ends the life of the limit before the checks below.
    EXPECT_FALSE(WritePngImage(path, 64, 64, true,
                               std::vector<uint8_t>(3 * 64 * 64, 1)));
  }
  EXPECT_EQ("old", ReadFile(path));
  // The listing also shows that no partly written temporary stays beside the old image.
  EXPECT_EQ(std::vector<std::string>{"image.png"},
            ListDirectory(scratch.path()));
}

TEST(WritePngImageTest, RefusesALinkedFolderBelowItsRoot) {
  ScratchDirectory scratch;
  const std::string real = scratch.File("real");
  ASSERT_EQ(0, mkdir(real.c_str(), 0700));
  ASSERT_EQ(0, symlink(real.c_str(), scratch.File("link").c_str()));
  // The last argument is the root. The link's target lies inside that root too, so the link itself
  // is refused, not where it leads.
  EXPECT_FALSE(WritePngImage(scratch.File("link/image.png"), 1, 1, false, {7},
                             scratch.path()));
  EXPECT_TRUE(ListDirectory(real).empty());
}

}  // namespace
