// readLine and writeText, on real files.
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include "platform/files/posix_files.h"
#include "support/tempdir.h"

namespace orvex {
namespace {

// One table row: the file's bytes, the buffer size handed to readLine, and the expected text and
// error word of each read in turn.
struct LineCase {
  const char* name;
  std::string bytes;
  int window;
  std::vector<std::pair<std::string, int>> reads;  // line and error word, in order
};

class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, GivesTheLinesAndErrorWords) {
  const LineCase& c = GetParam();
  test::TempDir dir;
  test::writeFileBytes(dir.path() + "/LINES.TXT", c.bytes);
  DriveMap map;
  map.roots[2] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(map, dir.path(), ok);
  int h = 0;
  ASSERT_EQ(files->open("LINES.TXT", access::kRead, sharing::kDenyNone, h), 0);
  for (size_t i = 0; i < c.reads.size(); ++i) {
    // Filled with dots so bytes readLine never wrote stay visible; the size check below expects
    // readLine to leave the buffer at the window size.
    std::string buffer(static_cast<size_t>(c.window), '.');
    // A length no case expects, so a read that never sets it cannot pass by accident.
    int length = 77;
    int err = files->readLine(h, buffer, length);
    EXPECT_EQ(buffer.size(), static_cast<size_t>(c.window));
    EXPECT_EQ(std::string(buffer, 0, static_cast<size_t>(length)), c.reads[i].first) << "read " << i;
    EXPECT_EQ(err, c.reads[i].second) << "read " << i;
  }
  files->close(h);
}

// Window examples: with 6, "abcd\r\n" fits whole, as 4 bytes plus the line end. "abcde\r\n" only
// has room for its first 6 bytes, so the CR stays in the line and the LF starts the next read. A
// 0x1A byte ends reading with -1 even though more bytes follow it.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadLine,
    ::testing::Values(
        LineCase{"LastLineWithoutLineEnd", "abc\r\ndef", 10, {{"abc", 0}, {"def", -1}, {"", -1}}},
        LineCase{"EndOfFileMark", "ab\r\n\x1Arest\r\n", 10, {{"ab", 0}, {"", -1}}},
        LineCase{"LineOfWindowLessTwoIsWhole", "abcd\r\nXY\r\n", 6, {{"abcd", 0}, {"XY", 0}, {"", -1}}},
        LineCase{"LineOfWindowLessOneKeepsItsCr", "abcde\r\nX", 6, {{"abcde\r", 0}, {"\nX", -1}}},
        LineCase{"LongLineComesInWindows", "abcdefghij\r\n", 4, {{"abcd", 0}, {"efgh", 0}, {"ij", 0}, {"", -1}}},
        LineCase{"LoneCrAndLfAreData", "a\rb\nc\r\n", 20, {{"a\rb\nc", 0}}},
        LineCase{"EmptyLines", "\r\n\r\n", 8, {{"", 0}, {"", 0}, {"", -1}}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Files, WriteTextOfNothingWritesNothing) {
  test::TempDir dir;
  DriveMap map;
  map.roots[2] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(map, dir.path(), ok);
  int h = 0;
  ASSERT_EQ(files->create("OUT.TXT", 0, h), 0);
  // Set to a nonzero value first so the check shows that an empty write sets actual to 0.
  int actual = 5;
  EXPECT_EQ(files->writeText(h, "", actual), 0);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(files->writeText(h, "line\r\n", actual), 0);
  EXPECT_EQ(actual, 6);
  files->close(h);
  EXPECT_EQ(test::readFileBytes(dir.path() + "/OUT.TXT"), "line\r\n");
}

// The one rule of device names, shared by the file services and the printout's destination.
TEST(Files, DeviceNameOfAName) {
  // A device is named by the last part of the name before its first dot, with trailing spaces
  // dropped, under any drive or folder. A device name used as a folder, a two-letter drive, a
  // longer word starting with LPT, LPT0 and LPT10 give no device.
  const std::pair<std::string, std::string> cases[] = {
      {"LPT1", "LPT1"},
      {"lpt2.txt", "LPT2"},
      {"C:\\ORVP\\PRN.RPT", "PRN"},
      {"C:/orvp/com3", "COM3"},
      {"C:nul", "NUL"},
      {"CON.X.Y", "CON"},
      {"LPT1  .TXT", "LPT1"},
      {"AB:LPT1", ""},
      {"LPTNOTES.RPT", ""},
      {"LPT0", ""},
      {"LPT10", ""},
      {"PRN\\NOTES.TXT", ""},
      {"", ""},
  };
  for (const auto& [name, device] : cases) EXPECT_EQ(deviceNameOf(name), device) << name;
  // The two helpers chain: printerPortOf takes the device name, so a printer file name in any
  // folder gives its port, and a COM device gives 0.
  EXPECT_EQ(printerPortOf(deviceNameOf("c:\\lpt3.prn")), 3);
  EXPECT_EQ(printerPortOf(deviceNameOf("COM1")), 0);
}

}  // namespace
}  // namespace orvex
