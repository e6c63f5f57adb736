// Notes in a real terminal (tmux): the host's typical request for a student's notes from the
// parameter file to the result word, the file then read back by a reader of its own; and two
// editors on one notes file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "e2e/office_text.h"

#include "e2e/tmux_session.h"
#include "startup/parameter_bytes.h"
#include "support/run_orvex.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// An independent reader of the notes file layout and its cipher.
struct NotesReader {
  std::string bytes;
  int pages() const { return std::stoi(bytes.substr(3840, 24)); }
  std::string name(int r) const {
    std::string n = bytes.substr(static_cast<size_t>(r - 1) * 24, 24);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  }
  // Line n of entry e, deciphered with the key of teacher (line 1 must end in the mark).
  std::string line(int e, int n, const std::string& teacher) const {
    const size_t at = 3864 + (static_cast<size_t>(e - 1) * pages() * 58 + static_cast<size_t>(n - 1)) * 66;
    std::string text = bytes.substr(at, 66);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (n == 1) {
      if (text.size() < 3 || text.substr(text.size() - 3) != "\xdb\xdb\xdb") return "<no mark>";
      text.resize(text.size() - 3);
    }
    int key = 0;
    for (unsigned char c : teacher) key += c;
    key = key % 255 == 0 ? 1 : key % 255;
    for (auto& c : text) {
      key += 2;
      if (key > 255) key = 1;
      c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    }
    return text;
  }
};

// The editor discards keys that wait when it starts to wait for one (as typed ahead), so
// each key goes alone, once the program shows that it took the one before: a key the screen
// does not answer within a while was discarded and is sent again.
bool keyUntil(TmuxSession& t, const std::string& keys, const std::string& shown) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    t.sendKeys(keys);
    if (t.waitForText(shown, std::chrono::milliseconds(1500))) return true;
  }
  return false;
}

// A text line of the editor window showing exactly `text` (columns 7 on), between the frame's sides.
bool lineShown(TmuxSession& t, const std::string& text, std::chrono::milliseconds limit) {
  std::string inside = "     " + text;
  inside.resize(78, ' ');
  const std::string wanted = "\n\u2551" + inside + "\u2551\n";  // within the frame
  return t.waitFor([&](const std::string& screen) { return screen.find(wanted) != std::string::npos; }, limit);
}

// Types text at the end of a window line that shows `before`, a key at a time.
bool typeSlowly(TmuxSession& t, const std::string& before, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    std::string shown = before + text.substr(0, i + 1);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();  // captures drop them
    if (text[i] == ' ') {
      t.sendKeys("-l ' '");
      ::usleep(300000);
      continue;
    }
    bool taken = false;
    for (int attempt = 0; attempt < 4 && !taken; ++attempt) {
      t.sendKeys("-l " + shellQuote(std::string(1, text[i])));
      taken = lineShown(t, shown, std::chrono::milliseconds(1500));
    }
    if (!taken) return false;
  }
  return true;
}

HostParameters studentRequest(const std::string& student, const std::string& dataDrive) {
  HostParameters p;
  p.integers[field::kDocumentKind] = 1;
  p.texts[5] = dataDrive;          // dataDrive
  p.texts[6] = dataDrive + "\\";   // dataFolder
  p.texts[7] = "12-12-2026";       // todayDate
  p.texts[8] = "MATH7";            // className
  p.texts[10] = student;           // studentName
  p.texts[15] = "Ms Smith";        // teacherName
  return p;
}

TEST(NotesE2E, TypicalHostRequestForAStudentsNotes) {
  SKIP_WITHOUT_TMUX();
  TempDir home, data;
  writeFileBytes(home.path() + "/ORVEX.DAT", studentRequest("Ann Lee", "D:").bytes());
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
  t.sendKeys("Enter");
  ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
  ASSERT_TRUE(t.waitForText("Teacher: Ms Smith")) << t.lastCapture;
  ASSERT_TRUE(typeSlowly(t, "", "Reads well.")) << t.lastCapture;
  t.sendKeys("M-s");
  ASSERT_TRUE(keyUntil(t, "M-q", "Quit Editor?")) << t.lastCapture;
  t.sendKeys("y");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;

  NotesReader file{readFileBytes(data.path() + "/MATH7.STU")};
  ASSERT_EQ(file.bytes.size(), 3864u + 116 * 66);
  EXPECT_EQ(file.pages(), 2);
  EXPECT_EQ(file.name(1), "Ann Lee");
  EXPECT_EQ(file.name(2), "");
  EXPECT_EQ(file.line(1, 1, "Ms Smith"), "Class: MATH7      Student: Ann Lee");
  EXPECT_EQ(file.line(1, 2, "Ms Smith"), "Teacher: Ms Smith");
  EXPECT_EQ(file.line(1, 5, "Ms Smith").substr(0, 13), "12-12-2026   ");
  EXPECT_EQ(file.line(1, 7, "Ms Smith"), "Reads well.");
  EXPECT_EQ(readFileBytes(home.path() + "/ORVEX.DAT").size(), 2u);
}

// With shareMode 1 (deny all) the first editor holds the notes file while it is open; the
// second is told the file is in use, and gets in by retrying once the first has closed.
TEST(NotesE2E, SecondEditorOnOneFileWaitsForTheFirst) {
  SKIP_WITHOUT_TMUX();
  TempDir homeA, homeB, data;
  HostParameters a = studentRequest("Ann Lee", "D:");
  a.integers[field::kShareMode] = 1;
  HostParameters b = studentRequest("Bob Hart", "D:");
  b.integers[field::kShareMode] = 1;
  writeFileBytes(homeA.path() + "/ORVEX.DAT", a.bytes());
  writeFileBytes(homeB.path() + "/ORVEX.DAT", b.bytes());

  TmuxSession first(hostCommand(homeA.path(), data.path()));
  ASSERT_TRUE(first.waitForText("You are beginning a new Notes file.")) << first.lastCapture;
  first.sendKeys("Enter");
  ASSERT_TRUE(first.waitForText("Notes on Ann Lee")) << first.lastCapture;
  ASSERT_TRUE(typeSlowly(first, "", "Ann first.")) << first.lastCapture;
  first.sendKeys("M-s");  // the file now exists, held by the first editor
  struct stat st {};
  for (int i = 0; i < 50 && ::stat((data.path() + "/MATH7.STU").c_str(), &st) != 0; ++i) ::usleep(100000);

  TmuxSession second(hostCommand(homeB.path(), data.path()));
  ASSERT_TRUE(second.waitForText("MATH7.STU is in use by another user.")) << second.lastCapture;
  second.sendKeys("Enter");  // still held: asked again
  ::usleep(500000);
  ASSERT_TRUE(second.waitForText("MATH7.STU is in use by another user.")) << second.lastCapture;
  EXPECT_EQ(second.lastCapture.find("You are beginning"), std::string::npos);

  ASSERT_TRUE(typeSlowly(first, "Ann first.", " More.")) << first.lastCapture;
  ASSERT_TRUE(keyUntil(first, "M-q", "Do you want to save these changes?")) << first.lastCapture;
  first.sendKeys("y");
  ASSERT_TRUE(first.waitForText("FINISHED status=0")) << first.lastCapture;

  ASSERT_TRUE(keyUntil(second, "Enter", "Notes on Bob Hart")) << second.lastCapture;
  ASSERT_TRUE(typeSlowly(second, "", "Bob second.")) << second.lastCapture;
  ASSERT_TRUE(keyUntil(second, "M-q", "Do you want to save these changes?")) << second.lastCapture;
  second.sendKeys("y");
  ASSERT_TRUE(second.waitForText("FINISHED status=0")) << second.lastCapture;

  NotesReader file{readFileBytes(data.path() + "/MATH7.STU")};
  ASSERT_EQ(file.bytes.size(), 3864u + 2 * 116 * 66);
  EXPECT_EQ(file.name(1), "Ann Lee");
  EXPECT_EQ(file.name(2), "Bob Hart");
  EXPECT_EQ(file.line(1, 7, "Ms Smith"), "Ann first. More.");
  EXPECT_EQ(file.line(2, 1, "Ms Smith"), "Class: MATH7      Student: Bob Hart");
  EXPECT_EQ(file.line(2, 7, "Ms Smith"), "Bob second.");
}

// With shareMode 0 both editors have the file open at once, each beginning a new entry for the
// same next record; the one that saves second files its entry after the first one's.
TEST(NotesE2E, TwoEditorsAddingEntriesAtOnceKeepBoth) {
  SKIP_WITHOUT_TMUX();
  TempDir homeA, homeB, data;
  writeFileBytes(homeA.path() + "/ORVEX.DAT", studentRequest("Bob New", "D:").bytes());
  writeFileBytes(homeB.path() + "/ORVEX.DAT", studentRequest("Carl New", "D:").bytes());
  {
    TempDir home0;
    writeFileBytes(home0.path() + "/ORVEX.DAT", studentRequest("Ann Lee", "D:").bytes());
    TmuxSession t(hostCommand(home0.path(), data.path()));
    ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
    t.sendKeys("Enter");
    ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
    t.sendKeys("M-s");
    ASSERT_TRUE(keyUntil(t, "M-q", "Quit Editor?")) << t.lastCapture;
    t.sendKeys("y");
    ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  }
  TmuxSession a(hostCommand(homeA.path(), data.path()));
  TmuxSession b(hostCommand(homeB.path(), data.path()));
  ASSERT_TRUE(a.waitForText("Notes on Bob New")) << a.lastCapture;
  ASSERT_TRUE(b.waitForText("Notes on Carl New")) << b.lastCapture;
  ASSERT_TRUE(typeSlowly(a, "", "Bob's line.")) << a.lastCapture;
  ASSERT_TRUE(typeSlowly(b, "", "Carl's line.")) << b.lastCapture;
  ASSERT_TRUE(keyUntil(a, "M-q", "Do you want to save these changes?")) << a.lastCapture;
  a.sendKeys("y");
  ASSERT_TRUE(a.waitForText("FINISHED status=0")) << a.lastCapture;
  ASSERT_TRUE(keyUntil(b, "M-q", "Do you want to save these changes?")) << b.lastCapture;
  b.sendKeys("y");
  ASSERT_TRUE(b.waitForText("FINISHED status=0")) << b.lastCapture;

  NotesReader file{readFileBytes(data.path() + "/MATH7.STU")};
  ASSERT_EQ(file.bytes.size(), 3864u + 3 * 116 * 66);
  EXPECT_EQ(file.name(1), "Ann Lee");
  EXPECT_EQ(file.name(2), "Bob New");
  EXPECT_EQ(file.name(3), "Carl New");
  EXPECT_EQ(file.line(2, 1, "Ms Smith"), "Class: MATH7      Student: Bob New");
  EXPECT_EQ(file.line(2, 7, "Ms Smith"), "Bob's line.");
  EXPECT_EQ(file.line(3, 1, "Ms Smith"), "Class: MATH7      Student: Carl New");
  EXPECT_EQ(file.line(3, 7, "Ms Smith"), "Carl's line.");
}

// Pasted past what the entry holds (two pages): what fits goes in, every word in order up to
// where it stopped, and the box counts the characters that did not.
TEST(NotesE2E, PastePastTheEntrysCapacityInsertsWhatFitsAndCountsTheRest) {
  SKIP_WITHOUT_TMUX();
  TempDir home, data;
  writeFileBytes(home.path() + "/ORVEX.DAT", studentRequest("Ann Lee", "D:").bytes());
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
  t.sendKeys("Enter");
  ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
  t.paste(officeParagraph(120));  // about 9,800 characters; the entry holds 110 lines of 66
  ASSERT_TRUE(t.waitForText("did not fit and were not inserted.")) << t.lastCapture;
  size_t notInserted = 0;
  {
    size_t at = t.lastCapture.find(" characters did not fit");
    size_t from = t.lastCapture.find_last_not_of("0123456789", at - 1) + 1;
    notInserted = std::stoul(t.lastCapture.substr(from, at - from));
  }
  ASSERT_TRUE(keyUntil(t, "Escape", "Notes on Ann Lee")) << t.lastCapture;
  t.sendKeys("M-s");
  ASSERT_TRUE(keyUntil(t, "M-q", "Quit Editor?")) << t.lastCapture;
  t.sendKeys("y");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;

  NotesReader file{readFileBytes(data.path() + "/MATH7.STU")};
  ASSERT_EQ(file.pages(), 2);
  std::string text;
  for (int n = 7; n <= 116; ++n) text += file.line(1, n, "Ms Smith") + "\n";
  EXPECT_FALSE(file.line(1, 116, "Ms Smith").empty()) << "the entry is full";
  const std::string plain = plainParagraph(120);
  std::vector<std::string> in = wordsIn(text), all = wordsIn(plain);
  ASSERT_LT(in.size(), all.size());
  EXPECT_TRUE(std::equal(in.begin(), in.end(), all.begin()));
  // The count is what follows the last word inserted (the blank after it may be either side).
  size_t at = 0;
  for (size_t i = 0; i < in.size(); ++i) at = plain.find(all[i], at) + all[i].size();
  size_t rest = plain.size() - at;
  EXPECT_GE(notInserted + 1, rest);
  EXPECT_LE(notInserted, rest);
}

// orvex --read-notes beside an editor that holds the notes file (deny write, as a host may
// ask): the reader gets every entry and changes no byte, and the editor saves afterwards.
TEST(NotesE2E, ReaderBesideARunningEditor) {
  SKIP_WITHOUT_TMUX();
  TempDir home, data;
  HostParameters p = studentRequest("Ann Lee", "D:");
  p.integers[field::kShareMode] = 2;
  writeFileBytes(home.path() + "/ORVEX.DAT", p.bytes());
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
  t.sendKeys("Enter");
  ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
  ASSERT_TRUE(typeSlowly(t, "", "First.")) << t.lastCapture;
  t.sendKeys("M-s");  // the file now exists, held open by the editor
  const std::string path = data.path() + "/MATH7.STU";
  std::string before;
  // The block goes to the disk before the directory record that names it: the save is
  // over once the record is there.
  for (int i = 0; i < 50 && (before.size() != 3864u + 116 * 66 || before.rfind("Ann Lee", 0) != 0);
       ++i, ::usleep(100000))
    before = readFileBytes(path);
  ASSERT_EQ(before.size(), 3864u + 116 * 66);

  const Ran ran = runOrvex(data.path(), {"--read-notes", path, "--teacher", "Ms Smith"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("\n--- 1: Ann Lee (1 page, 7 lines, enciphered)\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("\nFirst.\n"), std::string::npos) << ran.out;
  EXPECT_EQ(readFileBytes(path), before);

  ASSERT_TRUE(typeSlowly(t, "First.", " Then.")) << t.lastCapture;
  ASSERT_TRUE(keyUntil(t, "M-q", "Do you want to save these changes?")) << t.lastCapture;
  t.sendKeys("y");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  NotesReader file{readFileBytes(path)};
  EXPECT_EQ(file.line(1, 7, "Ms Smith"), "First. Then.");
}

// The bytes of a hex dump that follows `marker` in a document: lines "offset  hex hex ...",
// each offset the count of the bytes before it.
std::string dumpAfter(const std::string& document, const std::string& marker) {
  size_t at = document.find(marker);
  if (at == std::string::npos) return "<no " + marker + ">";
  at = document.find("```text\n", at);
  const size_t end = document.find("```\n", at + 8);
  std::istringstream lines(document.substr(at + 8, end - at - 8));
  const std::regex row("([0-9a-f]{4})((?:  ?[0-9a-f]{2})+)");
  std::string bytes, line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_match(line, m, row)) return "<bad line " + line + ">";
    if (std::stoul(m[1].str(), nullptr, 16) != bytes.size()) return "<offset " + m[1].str() + ">";
    std::istringstream hex(m[2].str());
    std::string pair;
    while (hex >> pair) bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

// The worked example of docs/host-interface.md, run as it says: the parameter file written is
// the dump shown there, and the run ends with the result word shown there.
TEST(NotesE2E, HostInterfaceWorkedExample) {
  SKIP_WITHOUT_TMUX();
  const std::string document = readFileBytes(std::string(ORVEX_SOURCE_DIR) + "/docs/host-interface.md");
  const std::string parameters = dumpAfter(document, "<!-- worked-example: ORVEX.DAT -->");
  const std::string result = dumpAfter(document, "<!-- worked-example: result -->");
  // The dump is the request the text describes.
  HostParameters described = studentRequest("Ann Lee", "D:");
  described.integers[field::kShareMode] = 2;
  described.integers[13] = 3;  // absences, unauthorised absences, lates
  described.integers[14] = 1;
  described.integers[15] = 2;
  described.texts[0] = "T";
  described.texts[3] = described.texts[4] = "C:\\";
  described.texts[9] = "Mathematics 7";
  described.texts[16] = "C:";
  described.texts[17] = "C:\\";
  ASSERT_EQ(parameters, described.bytes());
  ASSERT_EQ(result.size(), 2u) << result;

  TempDir home, data;
  writeFileBytes(home.path() + "/ORVEX.DAT", parameters);
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
  t.sendKeys("Enter");
  ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
  ASSERT_TRUE(typeSlowly(t, "", "Reads well.")) << t.lastCapture;
  t.sendKeys("M-s");
  ASSERT_TRUE(keyUntil(t, "M-q", "Quit Editor?")) << t.lastCapture;
  t.sendKeys("y");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  EXPECT_EQ(readFileBytes(home.path() + "/ORVEX.DAT"), result);
  const std::string notes = readFileBytes(data.path() + "/MATH7.STU");
  EXPECT_EQ(notes.size(), 11520u);
  // The cipher example: "T" of line 2 under Ms Smith's key.
  ASSERT_GT(notes.size(), 3864u + 66);
  EXPECT_EQ(static_cast<unsigned char>(notes[3864 + 66]), 0xBD);
}

}  // namespace
}  // namespace orvex::test
