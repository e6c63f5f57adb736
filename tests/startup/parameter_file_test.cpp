/*
 * Checks how ORVEX.DAT is loaded into a SettingsRecord and how the result word is written back to
 * it. The file holds a 34-byte header of 17 two-byte integers, low byte first, and then 18 text
 * lines, each ended by CR LF; HostParameters builds these bytes. Each fixture test writes bytes at
 * datPath and calls loadParameterFile on the fake platform's files. Failed loads are checked for
 * what they leave: fields read before the failure keep their values, and the rest are zero or
 * empty. The last test fills standalone settings from a mapped drive and a fake clock.
 */
#include "startup/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "startup/parameter_bytes.h"
#include "support/fakes.h"

namespace orvex {
namespace {

using test::HostParameters;

// Each test gets its own fake platform and an empty SettingsRecord, and load() reads the file at
// datPath into that record.
class StartupParameterFile : public ::testing::Test {
 protected:
  test::FakePlatform fp;
  SettingsRecord settings;
  std::string datPath() const { return fp.path("ORVEX.DAT"); }
  void writeDat(const std::string& bytes) { test::writeFileBytes(datPath(), bytes); }
  bool load() { return loadParameterFile(*fp.files, settings); }
};

TEST_F(StartupParameterFile, HeaderAndEighteenEmptyLinesLoad) {
  HostParameters p;
  // Seventeen values, one for each two-byte slot of the 34-byte header.
  p.integers = {50, -1, 1, 2, 3, -1, 2, 3, 12, -1, 2, 5, 7, 11, 22, 33, -1};
  std::string lines;
  for (int i = 0; i < 18; ++i) lines += "\r\n";
  writeDat(p.header() + lines);
  // The header is 34 bytes and the 18 empty lines are 2 bytes each: 34 + 36 = 70.
  ASSERT_EQ(test::readFileBytes(datPath()).size(), 34u + 36u);

  ASSERT_TRUE(load());
  // Every header integer must come back in file order, with no text line taking part.
  for (int i = 0; i < SettingsRecord::kIntegerCount; ++i)
    EXPECT_EQ(settings.integer(i), p.integers[static_cast<size_t>(i)]) << "integer " << i;
  for (int i = 0; i < SettingsRecord::kTextCount; ++i)
    EXPECT_EQ(settings.text(i), "") << "text " << i;
}

TEST_F(StartupParameterFile, TextsGoToTheirFieldsInFileOrder) {
  HostParameters p;
  for (int i = 0; i < 18; ++i) p.texts[static_cast<size_t>(i)] = "field " + std::to_string(i + 1);
  // Text 9 lands in className and text 16 in teacherName, going by the assertions below.
  p.texts[8] = "HIST101";
  p.texts[15] = "Ms. Ada Byron";
  // Bytes after the eighteenth CR LF, an ending 0x1A among them, must not make the load fail.
  writeDat(p.bytes() + "trailing bytes are ignored\x1a");
  ASSERT_TRUE(load());
  EXPECT_EQ(settings.dialMethod, "field 1");
  EXPECT_EQ(settings.className, "HIST101");
  EXPECT_EQ(settings.teacherName, "Ms. Ada Byron");
  EXPECT_EQ(settings.startFolder, "field 18");
}

TEST_F(StartupParameterFile, TextsKeepEveryByte) {
  HostParameters p;
  // The length 9 keeps the embedded NUL; only the CR LF pair ends a line, so the escape byte, the
  // lone CR and the trailing spaces all stay in the field.
  p.texts[0] = std::string("a\0b\x1b\r c  ", 9);  // a lone CR is text
  p.texts[1] = "\x01\xff\xcd";
  writeDat(p.bytes());
  ASSERT_TRUE(load());
  EXPECT_EQ(settings.dialMethod, p.texts[0]);
  EXPECT_EQ(settings.printerInit, p.texts[1]);
}

// 78 bytes plus CR LF is 80 bytes, which still fits in one read, so the field keeps all 78
// characters.
TEST_F(StartupParameterFile, LineOf78CharactersIsReadWhole) {
  HostParameters p;
  p.texts[3] = std::string(78, 'x');
  p.texts[4] = "next";
  writeDat(p.bytes());
  ASSERT_TRUE(load());
  EXPECT_EQ(settings.driveRoot, std::string(78, 'x'));
  EXPECT_EQ(settings.setupFolder, "next");
}

// A line of 84 bytes is cut at 80: 'a' × 80 becomes field 1 and "rest" becomes field 2, so every
// later field moves down by one.
TEST_F(StartupParameterFile, LongerLineIsSplitAfter80Bytes) {
  HostParameters p;
  p.texts[0] = std::string(80, 'a') + "rest";
  writeDat(p.bytes());
  // The first 80 bytes make field 1, the rest of the line field 2, and so on: the
  // eighteenth field is the old seventeenth line and the last line is left over.
  ASSERT_TRUE(load());
  EXPECT_EQ(settings.dialMethod, std::string(80, 'a'));
  EXPECT_EQ(settings.printerInit, "rest");
  EXPECT_EQ(settings.printerNlq, "");
}

TEST_F(StartupParameterFile, IncompleteFilesFail) {
  HostParameters p;
  p.integers[0] = 50;
  for (int i = 0; i < 18; ++i) p.texts[static_cast<size_t>(i)] = "t" + std::to_string(i + 1);
  const std::string full = p.bytes();
  // Dropping the final CR LF leaves "t18" unended, so only 17 lines are complete.
  const std::string lastLineUnended = full.substr(0, full.size() - 2);
  const std::string seventeenLines = full.substr(0, full.size() - 5);  // "t18\r\n" gone

  struct Case {
    const char* name;
    std::string bytes;
    // How many leading text fields are expected to hold "t1", "t2", … after the failed load; the
    // fields after them must stay empty.
    int linesStored;
  } cases[] = {
      {"empty file", "", 0},
      {"10-byte header", full.substr(0, 10), 0},
      {"header only", full.substr(0, 34), 0},
      {"17 lines", seventeenLines, 17},
      {"18th line without CR LF", lastLineUnended, 17},
      {"0x1A instead of line 5", full.substr(0, 34 + 4 * 4) + "\x1a" + "t5\r\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeDat(c.bytes);
    // The record is reset for each case so fields left by the previous case cannot pass the check.
    settings = SettingsRecord{};
    EXPECT_FALSE(load());
    for (int i = 0; i < 18; ++i)
      EXPECT_EQ(settings.text(i), i < c.linesStored ? "t" + std::to_string(i + 1) : "") << i;
  }
}

TEST_F(StartupParameterFile, ShortHeaderKeepsTheBytesRead) {
  HostParameters p;
  p.integers[0] = 50;
  p.integers[4] = 0x1234;
  // Nine bytes are integers 0 to 3 in full plus byte 8, the low byte of integer 4.
  writeDat(p.header().substr(0, 9));  // four integers and the low byte of the fifth
  settings = SettingsRecord{};
  EXPECT_FALSE(load());
  EXPECT_EQ(settings.screenRows, 50);
  EXPECT_EQ(settings.reservedA, 0);  // not read: 0, not the standalone -1
  // Only the low byte 0x34 of 0x1234 was read, so shareMode holds 0x34.
  EXPECT_EQ(settings.shareMode, 0x34);
  // These fields lie past byte 9, so they keep the zero of the fresh record.
  EXPECT_EQ(settings.documentKind, 0);
  EXPECT_EQ(settings.startScreenSlot, 0);
}

// A missing file still resets the record: the leftover className is cleared, screenRows is 0, and
// the load does not create the file.
TEST_F(StartupParameterFile, MissingFileFails) {
  settings.className = "left over";
  EXPECT_FALSE(load());
  EXPECT_EQ(settings.className, "");
  EXPECT_EQ(settings.screenRows, 0);
  EXPECT_FALSE(test::fileExists(datPath()));
}

// The whole file is replaced by one 16-bit word, low byte first: -2 is 0xFFFE, giving fe ff, and
// 27 gives 1b 00.
TEST_F(StartupParameterFile, ResultWordIsTwoLittleEndianBytes) {
  HostParameters p;
  writeDat(p.bytes());
  writeResultWord(*fp.files, -2);
  EXPECT_EQ(test::readFileBytes(datPath()), std::string("\xfe\xff", 2));
  writeResultWord(*fp.files, 27);
  EXPECT_EQ(test::readFileBytes(datPath()), std::string("\x1b\x00", 2));
}

// The file is made read-only first; writing the word must still work and leave the owner write bit
// set.
TEST_F(StartupParameterFile, ResultWordReplacesReadOnlyFile) {
  writeDat(HostParameters{}.bytes());
  ASSERT_EQ(chmod(datPath().c_str(), 0444), 0);
  writeResultWord(*fp.files, 4);
  EXPECT_EQ(test::readFileBytes(datPath()), std::string("\x04\x00", 2));
  struct stat st {};
  ASSERT_EQ(stat(datPath().c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the file is left with normal attributes";
}

TEST_F(StartupParameterFile, ResultWordCreatesMissingFile) {
  writeResultWord(*fp.files, 27);
  EXPECT_EQ(test::readFileBytes(datPath()), std::string("\x1b\x00", 2));
}

// ORVEX.DAT swapped for a link to a file outside the drive: neither that file's bytes nor its
// mode change.
TEST_F(StartupParameterFile, ResultWordNeverGoesThroughALinkOutOfTheDrive) {
  // The file at datPath is turned into a symbolic link to a read-only file in another temporary
  // folder, and that folder's snapshot must be the same after the write.
  test::TempDir outside;
  const std::string secret = outside.path() + "/secret.txt";
  test::writeFileBytes(secret, "outside bytes");
  ASSERT_EQ(chmod(secret.c_str(), 0444), 0);
  ASSERT_EQ(symlink(secret.c_str(), datPath().c_str()), 0);
  const std::string before = test::folderSnapshot(outside.path());
  writeResultWord(*fp.files, 27);
  EXPECT_EQ(test::folderSnapshot(outside.path()), before);
}

// Drive D (index 'D' - 'A' = 3) is mapped to a temporary folder, and the current folder is its
// CLASSES subfolder, so the folder paths come out as "D:\CLASSES" and the roots as "D:\".
TEST(StartupStandaloneSettings, CurrentFolderAsDosPath) {
  test::TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/CLASSES").c_str(), 0755), 0);
  DriveMap drives;
  drives.roots['D' - 'A'] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(drives, dir.path() + "/CLASSES", ok);
  ASSERT_TRUE(ok);
  test::FakeClock clock;
  clock.today = "01-02-2027";
  SettingsRecord s;
  s.studentName = "left over";
  // The rows (50) and the monochrome flag come from the arguments: true is stored as -1, the date
  // comes from the fake clock, and studentName is cleared.
  fillStandaloneSettings(s, *files, clock, 50, true);
  EXPECT_EQ(s.screenRows, 50);
  EXPECT_EQ(s.monochrome, -1);
  EXPECT_EQ(s.driveRoot, "D:\\");
  EXPECT_EQ(s.setupFolder, "D:\\CLASSES");
  EXPECT_EQ(s.dataDrive, "D:\\CLASSES");
  EXPECT_EQ(s.dataFolder, "D:\\CLASSES");
  EXPECT_EQ(s.startDrive, "D:\\");
  EXPECT_EQ(s.startFolder, "D:\\CLASSES");
  EXPECT_EQ(s.todayDate, "01-02-2027");
  EXPECT_EQ(s.studentName, "");
}

}  // namespace
}  // namespace orvex
