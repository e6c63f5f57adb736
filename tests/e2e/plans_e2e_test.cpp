// A person's session with the document editor, in the real binary in a real terminal (tmux):
// begin a document from the pick list, type, move, mark and delete a block, save, quit, and
// find the file on the disk and in the list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "e2e/office_text.h"
#include "e2e/tmux_session.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;

class PlansE2E : public ::testing::Test {
 protected:
  std::string command() {
    return "cd " + shellQuote(dir.path()) + " && env TERM=xterm-256color ORVEX_DRIVE_C=" +
           shellQuote(dir.path()) + " " + shellQuote(ORVEX_BINARY) + "; echo FINISHED; sleep 60";
  }

  // What a key can change: the cells with their colours, and the cursor.
  static std::string state(TmuxSession& t) {
    return t.capture(true) + t.display("#{cursor_x},#{cursor_y}");
  }

  // Presses one key (a tmux key name) and waits until the program has shown its effect, so
  // that the next key is not typed ahead (the key wait discards keys typed ahead).
  static void press(TmuxSession& t, const std::string& key) {
    const std::string before = state(t);
    t.sendKeys(key);
    t.waitFor([&](const std::string&) { return state(t) != before; }, 5000ms);
  }

  static void type(TmuxSession& t, const std::string& text) {
    for (char c : text) press(t, c == ' ' ? "Space" : shellQuote(std::string(1, c)));
  }

  static std::string today() {
    std::time_t now = std::time(nullptr);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m-%d-%Y", std::localtime(&now));
    return buf;
  }

  TempDir dir;
};

TEST_F(PlansE2E, BeginTypeMarkDeleteSaveQuitAndFindTheDocument) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(command());

  // The start screen with the pick list: only the new-item line, numbered 001.
  ASSERT_TRUE(t.waitForText("NU-PLAN!.001  [Enter document description here, 52 spaces maximum]"))
      << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("Pick/Begin Editor Note"), std::string::npos);
  EXPECT_EQ(t.lastCapture.rfind("╔", 0), 0u) << "the frame of the start screen";

  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("001 is next available")) << t.lastCapture;
  type(t, "001");
  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("Enter a document description")) << t.lastCapture;
  type(t, "First document");
  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("Text Editor: EDITNOTE.001")) << t.lastCapture;

  type(t, "Line one");
  press(t, "Enter");
  type(t, "Line two");
  press(t, "Enter");
  type(t, "Line three");
  ASSERT_TRUE(t.waitForText("Line three")) << t.lastCapture;
  // Up twice to "Line one", mark it, and delete the block.
  press(t, "Up");
  press(t, "Up");
  press(t, "S-Down");
  press(t, "BSpace");
  ASSERT_TRUE(t.waitForText("DELETE marked block?")) << t.lastCapture;
  press(t, "y");
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    return s.find("Line one") == std::string::npos && s.find("DELETE") == std::string::npos;
  })) << t.lastCapture;

  // Saving changes nothing on the screen: wait for the file instead.
  t.sendKeys("M-s");
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return fileExists(dir.path() + "/EDITNOTE.001"); }))
      << t.lastCapture;
  // The key may come before the program waits again after the save (and be discarded as
  // typed ahead): press it until the question shows.
  bool asked = false;
  for (int i = 0; i < 5 && !asked; ++i) {
    t.sendKeys("M-q");
    asked = t.waitForText("Quit Editor?", 1000ms);
  }
  ASSERT_TRUE(asked) << t.lastCapture;
  press(t, "y");

  // The list again: the new document and the next number.
  ASSERT_TRUE(t.waitForText("NU-PLAN!.002")) << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("EDITNOTE.001  First document"), std::string::npos) << t.lastCapture;

  std::string date = today();
  EXPECT_EQ(readFileBytes(dir.path() + "/EDITNOTE.001"),
            date + std::string(14 - date.size(), ' ') + "First document\r\n\r\nLine two\r\nLine three\r\n");
  EXPECT_FALSE(fileExists(dir.path() + "/^LESSON^.$$$"));

  press(t, "Escape");
  EXPECT_TRUE(t.waitForText("FINISHED")) << t.lastCapture;
}

// Keys that reach the program together (a fast typist, a slow link) were typed while it
// waited: every one of them is taken, none is thrown away as typed ahead.
TEST_F(PlansE2E, KeysArrivingTogetherAreAllTyped) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(command());
  ASSERT_TRUE(t.waitForText("NU-PLAN!.001")) << t.lastCapture;
  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("001 is next available")) << t.lastCapture;
  t.sendBytes("001\r");
  ASSERT_TRUE(t.waitForText("Enter a document description")) << t.lastCapture;
  t.sendBytes("Burst\r");
  ASSERT_TRUE(t.waitForText("Text Editor: EDITNOTE.001")) << t.lastCapture;
  t.sendBytes("Typed in one burst\rand a second line");
  EXPECT_TRUE(t.waitForText("and a second line")) << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("Typed in one burst"), std::string::npos) << t.lastCapture;
}

// The temporary name planted as a link to a file outside the drive before the editor starts:
// Alt-S saves the document as a file of its own and leaves the outside file as it was.
TEST_F(PlansE2E, AltSNeverWritesThroughAPlantedTemporaryLink) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir outside;
  const std::string secret = outside.path() + "/secret.txt";
  writeFileBytes(secret, "outside");
  ASSERT_EQ(symlink(secret.c_str(), (dir.path() + "/^LESSON^.$$$").c_str()), 0);
  const std::string before = folderSnapshot(outside.path());
  const std::string document = dir.path() + "/EDITNOTE.001";
  TmuxSession t(command());
  ASSERT_TRUE(t.waitForText("NU-PLAN!.001")) << t.lastCapture;
  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("001 is next available")) << t.lastCapture;
  t.sendBytes("001\r");
  ASSERT_TRUE(t.waitForText("Enter a document description")) << t.lastCapture;
  t.sendBytes("Private\r");
  ASSERT_TRUE(t.waitForText("Text Editor: EDITNOTE.001")) << t.lastCapture;
  type(t, "Secret marks");
  struct stat st {};
  t.sendKeys("M-s");
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return lstat(document.c_str(), &st) == 0; }))
      << t.lastCapture;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the document is a file, not a link";
  EXPECT_NE(readFileBytes(document).find("Secret marks\r\n"), std::string::npos);
  EXPECT_EQ(folderSnapshot(outside.path()), before);
  EXPECT_NE(lstat((dir.path() + "/^LESSON^.$$$").c_str(), &st), 0);
  EXPECT_EQ(t.lastCapture.find("Cannot"), std::string::npos) << t.lastCapture;
}

// Office text pasted at column 20 of line 3 goes in whole: wrapped into lines of at most 66
// characters, every word in order, the characters the code page lacks as their plain
// equivalents, and one box that counts them.
TEST_F(PlansE2E, PastedParagraphIsWrappedAndSavedWithPlainEquivalents) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession t(command());
  ASSERT_TRUE(t.waitForText("NU-PLAN!.001")) << t.lastCapture;
  press(t, "Enter");
  ASSERT_TRUE(t.waitForText("001 is next available")) << t.lastCapture;
  t.sendBytes("001\r");
  ASSERT_TRUE(t.waitForText("Enter a document description")) << t.lastCapture;
  t.sendBytes("Pasted\r");
  ASSERT_TRUE(t.waitForText("Text Editor: EDITNOTE.001")) << t.lastCapture;
  const std::string prefix = "Fractions week two:";  // the cursor then at column 20
  t.sendBytes(prefix);
  ASSERT_TRUE(t.waitForText(prefix)) << t.lastCapture;

  t.paste(" " + officeParagraph());
  ASSERT_TRUE(t.waitForText("Pasted text:")) << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("25 characters replaced by plain equivalents"), std::string::npos)
      << t.lastCapture;
  press(t, "Escape");  // closes the box
  t.sendKeys("M-s");
  ASSERT_TRUE(t.waitFor([&](const std::string&) { return fileExists(dir.path() + "/EDITNOTE.001"); }))
      << t.lastCapture;

  std::string bytes = readFileBytes(dir.path() + "/EDITNOTE.001");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  ASSERT_GE(lines.size(), 9u) << bytes;  // two header lines and 410 characters in 66 columns
  std::string text;
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 66u) << lines[i];
    text += lines[i] + "\n";
  }
  EXPECT_EQ(lines[2].rfind(prefix + " The class read", 0), 0u) << lines[2];
  EXPECT_EQ(wordsIn(text), wordsIn(prefix + " " + plainParagraph()));
  for (unsigned char c : bytes) EXPECT_LT(c, 0x80) << "no UTF-8 and no control code in the file";
}

}  // namespace
}  // namespace orvex::test
