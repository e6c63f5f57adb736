/*
 * Tests the POSIX-backed Files implementation against real files in a temporary folder, which the
 * Drive fixture maps as a drive root and opens as the working folder. One test checks positions
 * through a write, seek, read and truncate cycle, and the other checks reads that run past the
 * end.
 */
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/tempdir.h"

namespace orvex {
namespace {

using test::readFileBytes;
using test::writeFileBytes;

// Real files in a temporary folder mapped as C:, working in C:\ itself.
struct Drive {
  test::TempDir dir;
  std::unique_ptr<Files> files;
  explicit Drive(const std::string& working = "") {
    DriveMap map;
    map.roots[2] = dir.path();
    bool ok = false;
    // An empty working name uses the temporary folder itself; any other name is appended as a
    // subfolder.
    files = makePosixFiles(map, working.empty() ? dir.path() : dir.path() + "/" + working, ok);
    EXPECT_TRUE(ok);
  }
  std::string path(const std::string& rel) const { return dir.path() + "/" + rel; }
  void folder(const std::string& rel) const { std::filesystem::create_directories(path(rel)); }
};

TEST(PosixFiles, CreateWriteSeekReadRoundTrip) {
  Drive d;
  Files& f = *d.files;
  int h = 0;
  ASSERT_EQ(f.create("NOTES.TXT", 0, h), 0);
  int actual = 0;
  EXPECT_EQ(f.writeText(h, "hello world", actual), 0);
  EXPECT_EQ(actual, 11);
  // Positions here are one-based: after 11 bytes the next position is 12, and seek to 7 lands on
  // 'w' at byte offset 6.
  EXPECT_EQ(f.tell(h), 12);
  f.seek(h, 7);
  char buf[5] = {};
  EXPECT_EQ(f.readBlock(h, buf, 5, actual), 0);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(f.fileLength(h), 11);
  f.seek(h, 1);
  // endPosition moves to the end and returns the length 11, so tell then reports 12.
  EXPECT_EQ(f.endPosition(h), 11);
  EXPECT_EQ(f.tell(h), 12);
  EXPECT_EQ(f.truncate(h, 5), 0);
  // Truncating to 5 bytes leaves the position just past the new end, at 6.
  EXPECT_EQ(f.tell(h), 6);
  EXPECT_EQ(f.flush(h), 0);
  f.close(h);
  EXPECT_EQ(readFileBytes(d.path("NOTES.TXT")), "hello");
}

TEST(PosixFiles, ReadBlockBeyondTheEndIsShort) {
  Drive d;
  writeFileBytes(d.path("TWENTY.DAT"), std::string(20, 'x'));
  int h = 0;
  ASSERT_EQ(d.files->open("TWENTY.DAT", access::kRead, sharing::kDenyNone, h), 0);
  char buf[34];
  int actual = 99;
  // A zero-byte request succeeds without writing actual, so the 99 sentinel survives.
  EXPECT_EQ(d.files->readBlock(h, buf, 0, actual), 0);
  EXPECT_EQ(actual, 99);
  // Asking for 34 bytes from a 20-byte file returns -1 but still sets actual to the 20 bytes read.
  EXPECT_EQ(d.files->readBlock(h, buf, 34, actual), -1);
  EXPECT_EQ(actual, 20);
  d.files->close(h);
}

}  // namespace
}  // namespace orvex
