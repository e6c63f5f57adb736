/*
 * Tests EditBuffer's line operations and makeOpeningAdditions, checking both the text that results
 * and the bookkeeping around it. Buffers are built either directly, through bufferOf, or through
 * EditorHarness. Each check looks at lastLine, the empty slots above lastLine (the spare slot
 * beyond maxLines included), the changed flag, and what happens when the page count leaves no room
 * for another line.
 */
#include "editor/edit_buffer.h"

#include <gtest/gtest.h>

#include "editor/editor_fixture.h"

namespace orvex::test {
namespace {

// The page count is set before any line is appended, so every append is checked against that
// capacity. Each line is appended empty and then assigned, just as EditorHarness::load does.
EditBuffer bufferOf(const std::vector<std::string>& lines, int pages = 8) {
  EditBuffer b;
  b.setPages(pages);
  for (const auto& l : lines) {
    b.appendEmptyLine();
    b.line(b.lastLine) = l;
  }
  return b;
}

// Every slot above lastLine is empty, the spare included.
void expectTailEmpty(const EditBuffer& b) {
  // The loop runs up to maxLines + 1 so that the spare slot past the last usable line is checked
  // as well.
  for (int n = b.lastLine + 1; n <= b.maxLines + 1; ++n) EXPECT_EQ(b.line(n), "") << n;
}

TEST(EditBufferOps, SplitJoinAndDeleteKeepTheInvariants) {
  EditBuffer b = bufferOf({"one", "abcdef", "three"});
  ASSERT_TRUE(b.splitLine(2, 4));
  EXPECT_EQ(b.lastLine, 4);
  EXPECT_EQ(b.line(2), "abc");
  EXPECT_EQ(b.line(3), "def");
  EXPECT_EQ(b.line(4), "three");
  ASSERT_TRUE(b.joinWithPrevious(3));
  EXPECT_EQ(b.lastLine, 3);
  EXPECT_EQ(b.line(2), "abcdef");
  EXPECT_EQ(b.line(3), "three");
  expectTailEmpty(b);
  b.deleteLines(1, 2);
  EXPECT_EQ(b.lastLine, 3);  // never below 3
  EXPECT_EQ(b.line(1), "three");
  EXPECT_EQ(b.line(2), "");
  expectTailEmpty(b);
  // None of these direct buffer calls sets changed.
  EXPECT_FALSE(b.changed);
}

TEST(EditBufferOps, LimitsAreRefusedWithoutChange) {
  // With one page, 58 lines fill the buffer. Both the split and the append are therefore refused,
  // and lastLine and the tail stay as they were.
  EditBuffer full = bufferOf(std::vector<std::string>(58, "x"), 1);
  EXPECT_EQ(full.maxLines, 58);
  EXPECT_FALSE(full.splitLine(10, 1));
  EXPECT_EQ(full.lastLine, 58);
  full.appendEmptyLine();
  EXPECT_EQ(full.lastLine, 58);
  expectTailEmpty(full);

  // Joining would give 40 + 27 = 67 characters, one more than fits, so both lines are left as they
  // are.
  EditBuffer wide = bufferOf({std::string(40, 'a'), std::string(27, 'b')});
  EXPECT_FALSE(wide.joinWithPrevious(2));
  EXPECT_EQ(wide.line(1).size(), 40u);
  EXPECT_EQ(wide.lastLine, 2);
}

TEST(EditBufferOps, DeletingMiddleLinesMovesTheRestUp) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) lines.push_back("L" + std::to_string(i));
  EditBuffer b = bufferOf(lines);
  b.deleteLines(4, 6);
  EXPECT_EQ(b.lastLine, 7);
  EXPECT_EQ(b.line(3), "L3");
  EXPECT_EQ(b.line(4), "L7");
  EXPECT_EQ(b.line(7), "L10");
  expectTailEmpty(b);
}

TEST(OpeningAdditions, NewStudentEntryGetsADateStamp) {
  EditorHarness h({.kind = documentKind::kStudentNotes, .standalone = false});
  h.load({"MATH 1  Smith, Ann", "Teacher: Mr Brown"});
  // For student notes, two empty lines, a stamp made from todayDate and the clock, and two more
  // empty lines follow the two header lines. That brings lastLine to 7 without setting changed.
  makeOpeningAdditions(*h.editor);
  EXPECT_EQ(h.buffer().lastLine, 7);
  EXPECT_EQ(h.buffer().line(3), "");
  EXPECT_EQ(h.buffer().line(4), "");
  EXPECT_EQ(h.buffer().line(5), "12-12-2026     9:00 am");
  EXPECT_EQ(h.buffer().line(6), "");
  EXPECT_EQ(h.buffer().line(7), "");
  EXPECT_FALSE(h.buffer().changed);
  h.open();
  EXPECT_EQ(h.cursor(), (std::vector<int>{7, 8, 7}));
  EXPECT_EQ(h.shown(6), "12-12-2026     9:00 am");
}

TEST(OpeningAdditions, TestEntriesFullEntriesAndSmallEntries) {
  EditorHarness test({.kind = documentKind::kTestNotes, .standalone = false});
  test.load({"TEST 1", "Teacher: Mr Brown", "old notes"});
  makeOpeningAdditions(*test.editor);
  EXPECT_EQ(test.buffer().lastLine, 5);
  EXPECT_EQ(test.buffer().line(5), "");

  EditorHarness full({.kind = documentKind::kStudentNotes, .standalone = false});
  full.editor->buffer.setPages(1);
  // Each load call appends one line, so 58 calls fill the single page and leave no room for
  // additions.
  for (int i = 1; i <= 58; ++i) full.load({"n" + std::to_string(i)});
  makeOpeningAdditions(*full.editor);
  EXPECT_EQ(full.buffer().lastLine, 58);
  EXPECT_EQ(full.buffer().line(58), "n58");

  // One line of room: the empty line fits, the stamp does not.
  EditorHarness nearly({.kind = documentKind::kStudentNotes, .standalone = false});
  nearly.editor->buffer.setPages(1);
  for (int i = 1; i <= 57; ++i) nearly.load({"n"});
  makeOpeningAdditions(*nearly.editor);
  EXPECT_EQ(nearly.buffer().lastLine, 58);
  EXPECT_EQ(nearly.buffer().line(58), "");
  // And with pagesPerEntry 1, Enter on 58 lines changes nothing.
  nearly.open();
  nearly.keys("<Up><Enter>");
  EXPECT_EQ(nearly.buffer().lastLine, 58);
  EXPECT_FALSE(nearly.buffer().changed);
}

}  // namespace
}  // namespace orvex::test
