/*
 * Checks which kinds of path OpenInputFile accepts in its two modes. One test sets up a regular
 * file, a link, a FIFO and a socket in a scratch folder and expects kRegularFile to let through
 * just the first two, with a usable stream; the other expects kAnyFile to open a device as well.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "util/file_util.h"

namespace {

TEST(OpenInputFileTest, ReadsOnlyRegularFilesWithoutWaiting) {
  ScratchDirectory scratch;
  const std::string file = scratch.File("map.pfm");
  const std::string fifo = scratch.File("fifo");
  const std::string socket_path = scratch.File("socket");
  ASSERT_TRUE(WriteFile(file, "Pf\n"));
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // Strictly less leaves room for the terminating zero that the copy below includes.
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address),
                    sizeof(address)));
  // Binding has created the socket's name in the folder, and closing the descriptor does not
  // remove it, so the path is still there for the table.
  close(listener);
  ASSERT_EQ(0, symlink(file.c_str(), scratch.File("link").c_str()));
  const struct {
    const char* name;
    std::string path;
    InputOpened opened;
  } kCases[] = {
      {"a regular file", file, InputOpened::kOpened},
      {"a link to one", scratch.File("link"), InputOpened::kOpened},
      // Without a writer, a blocking open would wait here for good.
      {"a FIFO", fifo, InputOpened::kNotRegularFile},
      {"a socket", socket_path, InputOpened::kNotRegularFile},
      {"a device", "/dev/zero", InputOpened::kNotRegularFile},
      {"a directory", scratch.path(), InputOpened::kNotRegularFile},
      {"nothing", scratch.File("missing"), InputOpened::kCannotOpen},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::FILE* opened = nullptr;
    EXPECT_EQ(c.opened,
              OpenInputFile(c.path, InputOpening::kRegularFile, &opened));
    // A stream is handed out exactly when the result is kOpened; otherwise the pointer stays null.
    EXPECT_EQ(c.opened == InputOpened::kOpened, opened != nullptr);
    if (!opened) continue;
    // Reads block again, as on any file opened by fopen.
    EXPECT_EQ(0, fcntl(fileno(opened), F_GETFL) & O_NONBLOCK);
    char bytes[4] = {};
    // Four bytes are asked for and three come; the zeroed fourth ends the string for the next
    // check.
    EXPECT_EQ(3u, std::fread(bytes, 1, sizeof(bytes), opened));
    EXPECT_STREQ("Pf\n", bytes);
    std::fclose(opened);
  }
}

TEST(OpenInputFileTest, AnyFileOpensADeviceAsFopenDoes) {
  std::FILE* opened = nullptr;
  ASSERT_EQ(InputOpened::kOpened,
            OpenInputFile("/dev/zero", InputOpening::kAnyFile, &opened));
  // Starts at 1 so that the zero read from the device is seen to overwrite it.
  char byte = 1;
  EXPECT_EQ(1u, std::fread(&byte, 1, 1, opened));
  EXPECT_EQ(0, byte);
  std::fclose(opened);
}

}  // namespace
