/*
 * Tests for readPlanText, which splits DOS text into lines within a line limit and flags anything
 * it had to drop, and for saveTextFile, which writes an EditBuffer through the temporary file
 * ^LESSON^.$$$ and then puts it in place of the original. Each test builds a fresh PlanRun, whose
 * FaultyFiles can make the next call to a named file service fail. Keys typed in advance answer
 * any error box the save shows. The screens seen at each key wait land in `seen`, so an empty
 * `seen` means no box appeared.
 */
#include "storage/plan_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// Writes the bytes as EDITNOTE.001, opens the file and reads it with the given line limit, then
// closes the handle so a later call in the same run can rewrite the file. A failed open is only
// recorded as a test failure and reading still goes ahead. When `err` is non-null it receives
// readPlanText's return code.
PlanText readText(PlanRun& t, const std::string& bytes, int maxLines = 464, int* err = nullptr) {
  t.write("EDITNOTE.001", bytes);
  int handle = 0;
  EXPECT_EQ(t.files.open("EDITNOTE.001", access::kRead, 0, handle), 0);
  PlanText text;
  int e = readPlanText(t.files, handle, maxLines, text);
  t.files.close(handle);
  if (err) *err = e;
  return text;
}

using Lines = std::vector<std::string>;

TEST(PlanReading, LinesAsStored) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    bool textAfterEndMark = false;  // the caller must warn: a save would lose it
  };
  // The end-of-file mark ends the text only at the start of a line. Marks that merely pad the end
  // are not text after the mark, even 300 or 5000 of them, but any other byte after them is. A
  // lone LF also ends a line, while a lone CR stays inside the line.
  const Case cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"empty lines kept", "one\r\n\r\n\r\nfour\r\n", {"one", "", "", "four"}},
      {"last line without CR LF", "one\r\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"end-of-file mark first", "\x1a" "one\r\n", {}, true},
      {"end-of-file mark ends the text", "one\r\n\x1a" "junk\r\n", {"one"}, true},
      {"a mark alone ends a DOS text", "one\r\n\x1a", {"one"}},
      {"a padding of marks", "one\r\n" + std::string(300, '\x1a'), {"one"}},
      {"text far after the mark", "one\r\n" + std::string(5000, '\x1a') + "x", {"one"}, true},
      {"end-of-file mark inside a line is text", "o\x1ane\r\n", {"o\x1ane"}},
      {"LF line ends", "one\ntwo\n", {"one", "two"}},
      {"lone CR inside a line stays", "a\rb\r\n", {"a\rb"}},
  };
  // A fresh run per case, so neither the file nor `seen` carries over between cases.
  for (const auto& c : cases) {
    PlanRun t;
    PlanText text = readText(t, c.bytes);
    EXPECT_EQ(text.lines, c.lines) << c.what;
    EXPECT_EQ(text.textAfterEndMark, c.textAfterEndMark) << c.what;
    // None of these cases passes a limit, so fits() turns on text after the end mark alone.
    EXPECT_EQ(text.fits(), !c.textAfterEndMark) << c.what;
  }
}

TEST(PlanReading, CrLfSplitAcrossReadsIsStillOneLineEnd) {
  PlanRun t;
  // The CR is the last byte of the first 4096-byte read, the LF the first of the next.
  std::string lines;
  // Sixty-three lines of 63 letters plus CR LF; after pop_back the LF of the last one is added
  // together with the line "last".
  for (int i = 0; i < 63; ++i) lines += std::string(63, 'a') + "\r\n";  // 4095 bytes
  lines.pop_back();                                                     // ... ending in CR
  lines += "\nlast\r\n";
  PlanText text = readText(t, lines);
  // Sixty-three letter lines plus "last"; a CR and LF counted as two line ends would add an empty
  // line and move "last" to index 64.
  ASSERT_EQ(text.lines.size(), 64u);
  EXPECT_EQ(text.lines[62], std::string(63, 'a'));
  EXPECT_EQ(text.lines[63], "last");
}

TEST(PlanReading, TooMuchForTheBufferIsNoticed) {
  PlanRun t;
  // A line longer than the editor's 66 columns, and longer than any read window.
  PlanText text = readText(t, "short\r\n" + std::string(200, 'L') + "\r\nafter\r\n");
  // The 200-letter line keeps its first 66 characters and the rest is dropped, yet the following
  // line is still read, so only longLines is set.
  EXPECT_EQ(text.lines, (Lines{"short", std::string(66, 'L'), "after"}));
  EXPECT_TRUE(text.longLines);
  EXPECT_FALSE(text.moreLines);

  std::string many;
  for (int i = 1; i <= 6; ++i) many += "line " + std::to_string(i) + "\r\n";
  // Six lines with a limit of 5: the first five are kept and moreLines records the sixth.
  text = readText(t, many, 5);
  EXPECT_EQ(text.lines.size(), 5u);
  EXPECT_TRUE(text.moreLines);
  EXPECT_FALSE(text.longLines);

  // Exactly full is not too much.
  text = readText(t, many, 6);
  EXPECT_TRUE(text.fits());
  // Without the final CR LF there are still six lines, so a missing line end does not count as a
  // seventh line.
  text = readText(t, many.substr(0, many.size() - 2), 6);
  EXPECT_TRUE(text.fits()) << "the last line without CR LF";
}

TEST(PlanReading, DeviceErrorIsReported) {
  PlanRun t;
  t.write("EDITNOTE.001", "one\r\ntwo\r\n");
  int handle = 0;
  ASSERT_EQ(t.files.open("EDITNOTE.001", access::kRead, 0, handle), 0);
  // Armed after the open, so the open succeeds and only the block read fails; readPlanText passes
  // that DOS error code back unchanged.
  t.files.failNext("readBlock", dosError::kReadFault);
  PlanText text;
  EXPECT_EQ(readPlanText(t.files, handle, 464, text), dosError::kReadFault);
  t.files.close(handle);
}

// A buffer holding the given lines.
EditBuffer bufferOf(const Lines& lines) {
  EditBuffer buffer;
  for (const auto& line : lines) buffer.line(++buffer.lastLine) = line;
  buffer.changed = true;
  return buffer;
}

// Used as the original contents, so a failed save can be checked to have left the file exactly as
// it was.
const std::string kOldText = "12-12-2026    Old\r\nold body\r\n";

// Runs in standalone and host mode. Trailing spaces and empty lines are written as they are, each
// line ending in CR LF, and savedThisVisit is set only in host mode.
TEST(PlanSaving, WritesEveryLineWithCrLfThroughTheTemporaryFile) {
  for (bool host : {false, true}) {
    PlanRun t(host);
    t.write("EDITNOTE.001", kOldText);
    PlanSession session{"EDITNOTE.001", false};
    EditBuffer buffer = bufferOf({"12-12-2026    New", "", "text  ", ""});
    saveTextFile(t.run, buffer, session);
    EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    New\r\n\r\ntext  \r\n\r\n");
    EXPECT_FALSE(t.has("^LESSON^.$$$"));
    EXPECT_FALSE(buffer.changed);
    EXPECT_EQ(session.savedThisVisit, host);
    EXPECT_GE(t.files.count("flush"), 1) << "the text is on the disk before it replaces the file";
    EXPECT_TRUE(t.seen.empty()) << "no message";
  }
}

// With dataFolder C:\DATA the file goes to DATA under the drive's folder and not to the drive's
// root.
TEST(PlanSaving, SavesIntoTheDataFolder) {
  PlanRun t;
  ASSERT_EQ(mkdir(t.fake.path("DATA").c_str(), 0755), 0);
  t.run.settings.dataFolder = "C:\\DATA";
  PlanSession session{"EDITNOTE.007", false};
  EditBuffer buffer = bufferOf({"x"});
  saveTextFile(t.run, buffer, session);
  EXPECT_EQ(t.read("DATA/EDITNOTE.007"), "x\r\n");
  EXPECT_FALSE(t.has("EDITNOTE.007"));
}

// A disk-full write with 1 KB reported free shows a single box naming the temporary file and DISK
// FULL. Esc gives up: the call returns false, resultState holds 27 (the Esc key code), and the
// temporary file is removed.
TEST(PlanSaving, FullDiskShowsTheMessageAndKeepsTheOriginal) {
  PlanRun t;
  t.write("EDITNOTE.001", kOldText);
  PlanSession session{"EDITNOTE.001", false};
  EditBuffer buffer = bufferOf({"new text"});
  t.files.failNext("writeBlock", dosError::kDiskFull);
  t.files.freeSpaceOverride = 1024;  // 1 kilobyte left
  t.keys("<Esc>");
  EXPECT_FALSE(saveTextFile(t.run, buffer, session));
  ASSERT_EQ(t.seen.size(), 1u);
  EXPECT_TRUE(t.sawText("Cannot write ^LESSON^.$$$"));
  EXPECT_TRUE(t.sawText("DISK FULL"));
  EXPECT_EQ(t.run.resultState, 27) << "the host reads the Esc";
  EXPECT_TRUE(buffer.changed) << "giving up leaves the changes unsaved";
  EXPECT_EQ(t.read("EDITNOTE.001"), kOldText);
  EXPECT_FALSE(t.has("^LESSON^.$$$")) << "the temporary file is deleted";
}

// No free-space override here, so a failing flush is reported without DISK FULL. The original
// never existed and is not created from the unflushed text.
TEST(PlanSaving, WriteErrorWithRoomLeftIsNotADiskFull) {
  PlanRun t;
  PlanSession session{"EDITNOTE.001", false};
  EditBuffer buffer = bufferOf({"new text"});
  t.files.failNext("flush", dosError::kWriteFault);
  t.keys("<Esc>");
  saveTextFile(t.run, buffer, session);
  EXPECT_TRUE(t.sawText("Cannot write ^LESSON^.$$$"));
  EXPECT_FALSE(t.sawText("DISK FULL"));
  EXPECT_FALSE(t.has("EDITNOTE.001")) << "text that did not reach the disk replaces nothing";
}

// failNext fails only one call, so the retry chosen with Enter writes, flushes and renames
// normally, and the DISK FULL box appears once.
TEST(PlanSaving, RetryAfterTheFaultClearsSaves) {
  PlanRun t;
  t.write("EDITNOTE.001", kOldText);
  PlanSession session{"EDITNOTE.001", false};
  EditBuffer buffer = bufferOf({"new text"});
  t.files.failNext("writeBlock", dosError::kDiskFull);
  t.files.freeSpaceOverride = 0;
  t.keys("<Enter>");
  saveTextFile(t.run, buffer, session);
  EXPECT_EQ(t.timesSeen("DISK FULL"), 1);
  EXPECT_EQ(t.read("EDITNOTE.001"), "new text\r\n");
  EXPECT_FALSE(buffer.changed);
  EXPECT_FALSE(t.has("^LESSON^.$$$"));
}

// Each case fails the first call to one service with access denied. Only a failed rename leaves
// the temporary file behind, and it still holds the complete new text. In every case the original
// and the buffer's changed flag stay as they were.
TEST(PlanSaving, EveryStepsFailureHasItsMessage) {
  struct Case {
    const char* service;
    int skip;
    std::string line1;
    bool tempStays;
  };
  const Case cases[] = {
      {"changeFolder", 0, "Cannot write EDITNOTE.001", false},
      {"createNew", 0, "Cannot create temporary file ^LESSON^.$$$", false},
      {"open", 0, "Cannot open temporary file ^LESSON^.$$$", false},
      {"rename", 0, "Cannot write EDITNOTE.001", true},
  };
  for (const auto& c : cases) {
    PlanRun t;
    t.write("EDITNOTE.001", kOldText);
    PlanSession session{"EDITNOTE.001", false};
    EditBuffer buffer = bufferOf({"new text"});
    t.files.failNext(c.service, dosError::kAccessDenied, c.skip);
    t.keys("<Esc>");
    saveTextFile(t.run, buffer, session);
    EXPECT_TRUE(t.sawText(c.line1)) << c.service;
    // A failed change of folder is the only case whose box also asks to check the drive and retry.
    if (std::string(c.service) == "changeFolder") {
      EXPECT_TRUE(t.sawText("Check disk/drive and press Enter to try again")) << c.service;
    }
    EXPECT_EQ(t.read("EDITNOTE.001"), kOldText) << c.service;
    EXPECT_EQ(t.has("^LESSON^.$$$"), c.tempStays) << c.service;
    if (c.tempStays) {
      EXPECT_EQ(t.read("^LESSON^.$$$"), "new text\r\n") << c.service;
    }
    EXPECT_TRUE(buffer.changed) << c.service;
  }
}

// With the original read-only the save stops before replacing it. Enter repeats the attempt, so
// the message is seen twice, and Esc then gives up with the new text still in the temporary file.
TEST(PlanSaving, ReadOnlyOriginalIsNotReplaced) {
  PlanRun t;
  t.write("EDITNOTE.001", kOldText);
  ASSERT_EQ(chmod(t.fake.path("EDITNOTE.001").c_str(), 0444), 0);
  PlanSession session{"EDITNOTE.001", false};
  EditBuffer buffer = bufferOf({"new text"});
  t.keys("<Enter><Esc>");
  saveTextFile(t.run, buffer, session);
  EXPECT_EQ(t.timesSeen("Cannot delete original file: EDITNOTE.001"), 2) << "Enter tries again";
  EXPECT_EQ(t.read("EDITNOTE.001"), kOldText);
  EXPECT_EQ(t.read("^LESSON^.$$$"), "new text\r\n") << "the new text waits in the temporary file";
  EXPECT_TRUE(buffer.changed);
}

// Each trial forks a child that saves version A and version B in turn, kills it after 0 to 15 ms
// and requires the file to hold one version whole. The fixed seed makes the delays the same on
// every run.
TEST(PlanSaving, KilledAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  PlanRun t;
  // Two versions of different lengths, each recognisable as a whole.
  Lines a, b;
  for (int i = 0; i < 400; ++i) a.push_back("version A line " + std::to_string(i) + std::string(40, 'a'));
  for (int i = 0; i < 37; ++i) b.push_back("version B line " + std::to_string(i));
  std::string textA, textB;
  for (const auto& l : a) textA += l + "\r\n";
  for (const auto& l : b) textB += l + "\r\n";
  t.write("EDITNOTE.001", textA);

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMicros(0, 15000);
  int killedWhileSaving = 0;
  for (int trial = 0; trial < 60; ++trial) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two versions in turn until killed; never returns into the test runner.
      try {
        PlanSession session{"EDITNOTE.001", false};
        EditBuffer bufferA = bufferOf(a), bufferB = bufferOf(b);
        // Even turns save version B and odd turns save version A, so the file keeps changing
        // length between two known texts.
        for (int i = 0;; ++i) saveTextFile(t.run, i % 2 ? bufferA : bufferB, session);
      } catch (...) {
      }
      // _exit leaves the child without running the test runner's exit handlers.
      _exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The child must have died from the kill and not left through the catch and _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string now = t.read("EDITNOTE.001");
    ASSERT_TRUE(now == textA || now == textB) << "trial " << trial << ": " << now.size() << " bytes";
    // A temporary file left after the kill shows the kill fell between its creation and its
    // rename.
    if (t.has("^LESSON^.$$$")) ++killedWhileSaving;
  }
  EXPECT_GT(killedWhileSaving, 0) << "some kills fell inside a save";
}

// A temporary name planted as a link to a file outside the drive: the save goes on without
// writing through it, and the document does not become a link.
TEST(PlanSaving, APlantedTemporaryLinkIsNeverFollowed) {
  // In host mode the document is CLASS.001, and the plan save follows the same path.
  for (bool host : {false, true}) {
    PlanRun t(host);
    const std::string name = host ? "CLASS.001" : "EDITNOTE.001";
    TempDir outside;
    const std::string secret = outside.path() + "/secret.txt";
    writeFileBytes(secret, "outside");
    // The link is made before the save, at the temporary file's exact name.
    ASSERT_EQ(symlink(secret.c_str(), t.fake.path("^LESSON^.$$$").c_str()), 0);
    // Comparing snapshots taken before and after the save shows nothing outside the drive was
    // written or created.
    const std::string before = folderSnapshot(outside.path());
    t.write(name, kOldText);
    PlanSession session{name, false};
    EditBuffer buffer = bufferOf({"new text"});
    saveTextFile(t.run, buffer, session);
    EXPECT_EQ(folderSnapshot(outside.path()), before) << name;
    struct stat st {};
    // lstat and not stat, so a link left at the document's name would be seen as a link.
    ASSERT_EQ(lstat(t.fake.path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(t.read(name), "new text\r\n") << name;
    // After the save no entry of any kind remains under the temporary name.
    EXPECT_NE(lstat(t.fake.path("^LESSON^.$$$").c_str(), &st), 0) << name;
    EXPECT_TRUE(t.seen.empty()) << name;
  }
}

// A private document stays private: the saved file has the original's mode, owner, ACL and
// extended attributes, for a document and a lesson plan alike.
TEST(PlanSaving, KeepsTheOriginalsModeOwnerAclAndExtendedAttributes) {
  const bool haveSetfacl = std::system("command -v setfacl >/dev/null 2>&1") == 0;
  for (bool host : {false, true}) {
    PlanRun t(host);
    const std::string name = host ? "CLASS.001" : "EDITNOTE.001";
    const std::string path = t.fake.path(name);
    t.write(name, kOldText);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The whole test is skipped when the file system refuses user extended attributes.
    if (setxattr(path.c_str(), "user.test", "kept", 4, 0) != 0)
      GTEST_SKIP() << "no user extended attributes on this file system";
    if (haveSetfacl) {
      ASSERT_EQ(std::system(("setfacl -m u:nobody:r " + path).c_str()), 0);
    }
    // Changing the owner needs root, so the uid and gid of 65534 are set only then; otherwise the
    // owner check compares the test user with itself.
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    struct stat old {};
    ASSERT_EQ(stat(path.c_str(), &old), 0);
    auto attribute = [&](const char* which) {
      char value[256];
      ssize_t n = getxattr(path.c_str(), which, value, sizeof value);
      return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
    };
    const std::string acl = attribute("system.posix_acl_access");
    if (haveSetfacl) {
      EXPECT_NE(acl, "<none>");
    }

    PlanSession session{name, false};
    EditBuffer buffer = bufferOf({"new text"});
    saveTextFile(t.run, buffer, session);
    ASSERT_EQ(t.read(name), "new text\r\n") << name;
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    // A new inode shows the file was replaced and not rewritten in place, so the mode, owner and
    // attributes checked below must have been carried over to the new file.
    EXPECT_NE(now.st_ino, old.st_ino) << "replaced by the temporary file";
    // The mask keeps permission bits only and drops the file-type bits.
    EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777) << name;
    EXPECT_EQ(now.st_uid, old.st_uid) << name;
    EXPECT_EQ(now.st_gid, old.st_gid) << name;
    EXPECT_EQ(attribute("user.test"), "kept") << name;
    EXPECT_EQ(attribute("system.posix_acl_access"), acl) << name;
  }
}

}  // namespace
}  // namespace orvex::test
