// A paste goes in as text: wrapped at blanks to the line width, line ends kept, the capacity
// and the edit-lock honoured, and one box telling what did not go in as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_buffer.h"
#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

// n words "w1 w2 ..." (each word 2-4 characters).
std::string words(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += (s.empty() ? "w" : " w") + std::to_string(i);
  return s;
}

// The words of a text in order, blanks and line ends alike separating them.
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w.push_back(c);
    }
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> before;  // lines 1..
  int pages = 8;
  int line, pos;                     // where the cursor is
  std::string text;                  // what is pasted
  int firstEditable = 3;
  std::vector<std::string> after;    // the whole document after it
  int cursorLine, cursorPos;
  size_t notInserted = 0;
};

const std::string kPrefix = "Fractions week two:";  // 19 characters: the cursor at column 20
const std::string k66(66, 'x');

std::vector<Case> cases() {
  // A paragraph of 400-odd characters pasted at column 20 of line 3: every line as full as
  // whole words allow, the text after the cursor following the last word.
  std::string para = words(1, 100);
  std::vector<std::string> wrapped = {
      kPrefix + " " + words(1, 14), words(15, 30), words(31, 46), words(47, 62),
      words(63, 78), words(79, 94), words(95, 100) + " END"};
  // A line end in the middle of a line and one at its start; tabs.
  std::vector<Case> table = {
      {"paragraph at column 20 of line 3", {"h1", "h2", kPrefix + " END", "next"}, 8, 3, 19,
       " " + para, 3,
       [&] {
         std::vector<std::string> v = {"h1", "h2"};
         v.insert(v.end(), wrapped.begin(), wrapped.end());
         v.push_back("next");
         return v;
       }(),
       9, static_cast<int>(words(95, 100).size())},
      {"a word longer than a line is cut", {"h1", "h2", ""}, 8, 3, 0, std::string(100, 'a'), 3,
       {"h1", "h2", std::string(66, 'a'), std::string(34, 'a')}, 4, 34},
      {"line ends split lines, tabs are blanks", {"h1", "h2", "ab"}, 8, 3, 1, "1\n2\t3\n", 3,
       {"h1", "h2", "a1", "2    3", "b"}, 5, 0},
      {"a line end first", {"h1", "h2", "ab"}, 8, 3, 2, "\nc", 3, {"h1", "h2", "ab", "c"}, 4, 1},
      // "q" stood before the cursor: the word it starts is cut rather than "q" moved.
      {"text before the cursor is never broken off", {"h1", "h2", std::string(60, 'p') + " q"},
       8, 3, 62, "zzzzzzzz", 3,
       {"h1", "h2", std::string(60, 'p') + " qzzzz", "zzzz"}, 4, 4},
      {"a pasted word that does not fit moves down whole", {"h1", "h2", std::string(60, 'p') + " "},
       8, 3, 61, "zzzzzzzz", 3,
       {"h1", "h2", std::string(60, 'p'), "zzzzzzzz"}, 4, 8},
      {"the rest of the line wraps with the text", {"h1", "h2", "start " + std::string(50, 'e')},
       8, 3, 6, words(1, 5) + " ", 3,
       {"h1", "h2", "start " + words(1, 5), std::string(50, 'e')}, 4, 0},
      {"a locked line takes nothing", {"h1", "h2", "x"}, 8, 2, 1, "abc\nde", 3,
       {"h1", "h2", "x"}, 2, 1, 5},
      {"the edit-lock lifted: a header line takes it", {"h1", "h2"}, 8, 1, 2, "!", 1,
       {"h1!", "h2"}, 1, 3},
  };
  // The capacity: one page of 58 lines with 56 in use leaves the cursor's line and two more.
  // The text is cut between words so that the rest of the line still fits.
  std::vector<std::string> full(56, "f");
  full[2] = "ab";
  std::vector<std::string> cut = full;
  cut[2] = "a" + words(1, 18);
  cut.insert(cut.begin() + 3, {words(19, 34), words(35, 50) + " b"});
  std::string big = words(1, 200);
  size_t kept = (words(1, 50) + " ").size();
  table.push_back({"past the capacity: what fits, and the count", full, 1, 3, 1, big, 3, cut, 5,
                   static_cast<int>(words(35, 50).size() + 1), big.size() - kept});
  return table;
}

TEST(InsertText, WrapsAndKeepsTheLimits) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EditBuffer b;
    b.setPages(c.pages);
    for (const auto& l : c.before) {
      b.appendEmptyLine();
      b.line(b.lastLine) = l;
    }
    TextInsertion done = insertText(b, c.line, c.pos, c.text, c.firstEditable);
    std::vector<std::string> got(b.lines.begin() + 1, b.lines.begin() + b.lastLine + 1);
    EXPECT_EQ(got, c.after);
    EXPECT_EQ(done.line, c.cursorLine);
    EXPECT_EQ(done.position, c.cursorPos);
    EXPECT_EQ(done.notInserted, c.notInserted);
    // The buffer's own rules hold whatever came in.
    EXPECT_LE(b.lastLine, b.maxLines);
    for (int n = 1; n <= b.maxLines + 1; ++n) {
      EXPECT_LE(b.line(n).size(), static_cast<size_t>(lineWidth)) << n;
      if (n > b.lastLine) {
        EXPECT_TRUE(b.line(n).empty()) << n;
      }
    }
  }
}

TEST(InsertText, AHugePasteFillsTheCapacityWithEveryWordInOrder) {
  EditBuffer b;
  b.setPages(8);
  for (int i = 0; i < 3; ++i) b.appendEmptyLine();
  std::string text;
  while (text.size() < 1000000) text += words(1, 40) + "\n";
  TextInsertion done = insertText(b, 3, 0, text, 3);
  EXPECT_EQ(b.lastLine, b.maxLines);
  std::string inserted;
  for (int n = 3; n <= b.lastLine; ++n) inserted += b.line(n) + "\n";
  std::vector<std::string> in = wordsOf(inserted), all = wordsOf(text);
  ASSERT_LT(in.size(), all.size());
  EXPECT_TRUE(std::equal(in.begin(), in.end(), all.begin()));
  // What was not inserted is counted: from the first word left out (or the blank before it).
  size_t at = 0;
  for (size_t i = 0; i <= in.size(); ++i) at = text.find(all[i], i == 0 ? 0 : at + all[i - 1].size());
  size_t after = 0;
  for (size_t i = at; i < text.size(); ++i) after += text[i] != '\n';
  EXPECT_GE(done.notInserted, after);
  EXPECT_LE(done.notInserted, after + 1);
}

// The editor: one operation, the view following the cursor, one box with the counts.
TEST(EditorPaste, InsertsWrapsAndReportsOnceWhatDidNotGoInAsItCame) {
  EditorHarness h(EditorSetup{25, documentKind::kLessonPlan, true, false});
  h.load({"h1", "h2", kPrefix + " END"});
  h.open(3);
  h.view().cursorColumn = 7 + 19;
  PastedText p;
  p.text = " " + words(1, 100);
  p.replaced = 3;
  p.leftOut = 1;
  h.keyboard.typePaste(p);
  h.keyboard.type("<Esc>");  // closes the box
  h.keys("");
  EXPECT_TRUE(h.buffer().changed);
  EXPECT_EQ(h.buffer().lastLine, 9);
  EXPECT_EQ(h.buffer().line(9), words(95, 100) + " END");
  EXPECT_EQ(h.cursor(), (std::vector<int>{9, 10, 7 + static_cast<int>(words(95, 100).size())}));
  EXPECT_EQ(h.shown(4), kPrefix + " " + words(1, 14));
  EXPECT_EQ(h.shown(10), words(95, 100) + " END");
  std::string box = h.screenWith("Pasted text:");
  EXPECT_NE(box.find("3 characters replaced by plain equivalents"), std::string::npos) << box;
  EXPECT_NE(box.find("1 control code left out."), std::string::npos) << box;
  EXPECT_EQ(box.find("did not fit"), std::string::npos) << box;
}

TEST(EditorPaste, PastWhatTheEntryHoldsTheBoxCountsWhatWasLeftOut) {
  EditorHarness h(EditorSetup{25, documentKind::kStudentNotes, true, false});
  h.editor->buffer.setPages(1);
  h.load({"h1", "h2", ""});
  h.open(3);
  PastedText p;
  for (int i = 0; i < 100; ++i) p.text += words(1, 15) + "\n";
  h.keyboard.typePaste(p);
  h.keyboard.type("<Esc>");
  h.keys("");
  ASSERT_EQ(h.buffer().maxLines, 58);
  EXPECT_EQ(h.buffer().lastLine, 58);
  EXPECT_EQ(h.buffer().line(58), words(1, 15));
  // 56 lines went in of 100 (the line end after the last one did not).
  size_t left = words(1, 15).size() * 44;
  std::string box = h.screenWith("Pasted text:");
  EXPECT_NE(box.find(std::to_string(left) + " characters did not fit and were not inserted."),
            std::string::npos)
      << box;
  EXPECT_EQ(box.find("replaced"), std::string::npos);
}

TEST(EditorPaste, AMarkedBlockTakesNoPaste) {
  EditorHarness h;
  h.loadNumbered(5);
  h.open(4);
  h.keyboard.type("<S-Down>");
  PastedText p;
  p.text = "zzz";
  h.keyboard.typePaste(p);
  h.keys("");
  EXPECT_EQ(h.buffer().line(4), "line 4");
  EXPECT_EQ(h.buffer().lastLine, 5);
  EXPECT_GE(h.screen().beepCount(), 1);
}

}  // namespace
}  // namespace orvex::test
