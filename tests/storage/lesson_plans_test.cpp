/*
 * Checks the lesson-plan storage helpers against files the PlanRun fixture writes into its folder:
 * the free-number search, the wording of list items, the pick list with its index file, and the
 * text a new plan starts with. PlanRun() works on EDITNOTE documents and leaves the index alone,
 * while PlanRun(true) works on CLASS lesson plans and rewrites CLASS.000. buildPlanList reads each
 * numbered file's first line, sorts the items by number and puts the new item, carrying the lowest
 * free number, first.
 */
#include "storage/lesson_plans.h"

#include <gtest/gtest.h>

#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// The lowest positive number absent from the list: {1, 2, 4} gives 3, {2, 3} gives 1, and an
// unbroken {1, 2, 3} gives the one after, 4.
TEST(NextFreeNumber, LowestNumberNotInUse) {
  struct Case {
    std::vector<int> numbers;
    int next;
  };
  const Case cases[] = {
      {{}, 1}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {{1}, 2}, {{1, 2, 3}, 4}, {{1, 3, 4}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(nextFreeNumber(c.numbers), c.next) << ::testing::PrintToString(c.numbers);
}

TEST(PlanItems, NewItemWordingAndFileItems) {
  EXPECT_EQ(newPlanItem(false), "NU-PLAN!.000  [Enter a lesson description here, 52 spaces maximum]");
  EXPECT_EQ(newPlanItem(true), "NU-PLAN!.000  [Enter document description here, 52 spaces maximum]");
  EXPECT_EQ(planItem("CLASS", "007", "CLASS.007     Cells and tissues"), "CLASS.007     Cells and tissues");
  // A document's first line loses its 14-character date column and gets the file name and two
  // spaces in front; a line no longer than that column leaves an empty description, as "short"
  // shows.
  EXPECT_EQ(planItem("EDITNOTE", "012", "12-12-2026    Letter"), "EDITNOTE.012  Letter");
  EXPECT_EQ(planItem("EDITNOTE", "012", "short"), "EDITNOTE.012  ");
  EXPECT_EQ(planItemNumber("EDITNOTE.012  Letter"), 12);
}

TEST(PlanListing, ListsNumberedFilesSortedWithTheNextFreeNumber) {
  PlanRun t;
  t.write("EDITNOTE.004", "12-12-2026    Fourth\r\nbody\r\n");
  t.write("EDITNOTE.001", "12-12-2026    First\r\n");
  t.write("EDITNOTE.002", "12-12-2026    Second\r\n");
  // Not plans: the index number, numbers past 500, other names, an empty file.
  t.write("EDITNOTE.000", "-= x =-\r\n");
  t.write("EDITNOTE.501", "12-12-2026    Too high\r\n");
  t.write("EDITNOTE.TXT", "12-12-2026    Text\r\n");
  t.write("OTHER.003", "12-12-2026    Other class\r\n");
  t.write("EDITNOTE.005", "");
  // Only 001 to 500 with some content count, so 000, 501, TXT, another class and the empty 005 all
  // drop out; among 1, 2 and 4 the gap is 3.
  PlanList list = buildPlanList(t.run);
  EXPECT_TRUE(list.hasNewItem);
  EXPECT_EQ(list.nextFreeNumber, "003");
  EXPECT_EQ(list.items,
            (std::vector<std::string>{"NU-PLAN!.003  [Enter document description here, 52 spaces maximum]",
                                      "EDITNOTE.001  First", "EDITNOTE.002  Second", "EDITNOTE.004  Fourth"}));
  // Standalone runs leave the index file untouched.
  EXPECT_EQ(t.read("EDITNOTE.000"), "-= x =-\r\n") << "no index in standalone mode";
}

TEST(PlanListing, NextNumberIsOneWhenItIsFree) {
  PlanRun t;
  t.write("EDITNOTE.002", "d\r\n");
  t.write("EDITNOTE.003", "d\r\n");
  EXPECT_EQ(buildPlanList(t.run).nextFreeNumber, "001");
}

TEST(PlanListing, EmptyFolderHasOnlyTheNewItemAndNoIndex) {
  PlanRun t(true);
  PlanList list = buildPlanList(t.run);
  EXPECT_EQ(list.items.size(), 1u);
  EXPECT_EQ(list.items[0], "NU-PLAN!.001  [Enter a lesson description here, 52 spaces maximum]");
  EXPECT_FALSE(t.has("CLASS.000"));
}

TEST(PlanListing, FirstLinesWithoutLineEnds) {
  PlanRun t;
  // No CR LF within the first 82 bytes: those bytes are the first line.
  std::string longLine = "12-12-2026    " + std::string(100, 'x') + "\r\n";
  t.write("EDITNOTE.001", longLine);
  // A single line without CR LF is still a first line.
  t.write("EDITNOTE.002", "12-12-2026    No line end");
  // An end-of-file mark first: no line.
  t.write("EDITNOTE.003", "\x1a" "12-12-2026    After the mark\r\n");
  PlanList list = buildPlanList(t.run);
  ASSERT_EQ(list.items.size(), 3u);
  // No CR LF in the first 82 bytes, so 82 minus the 14-character date column leaves 68 x's.
  // EDITNOTE.003 starts with the end-of-file mark, has no line and is left out, so the three items
  // are the new item, 001 and 002.
  EXPECT_EQ(list.items[1], "EDITNOTE.001  " + std::string(82 - 14, 'x'));
  EXPECT_EQ(list.items[2], "EDITNOTE.002  No line end");
}

TEST(PlanListing, HostIndexHasTheTitleThenThePlansInNumberOrder) {
  PlanRun t(true);
  t.write("CLASS.003", "CLASS.003     Photosynthesis\r\nTeacher: Ms Lee\r\n");
  t.write("CLASS.001", "CLASS.001     Cells\r\n");
  t.write("OTHER.002", "OTHER.002     Not this class\r\n");
  buildPlanList(t.run);
  // The index is the course title line, then the first line of each plan of this class in number
  // order; OTHER.002 is ignored.
  EXPECT_EQ(t.read("CLASS.000"),
            "-= Biology 10 =-\r\nCLASS.001     Cells\r\nCLASS.003     Photosynthesis\r\n");
}

TEST(PlanListing, FiveHundredItemsAtMost) {
  struct Case {
    int files;
    bool newItem;
    int count;
  };
  // 498 files still get a new item, numbered 499, making 499 items; 499 or 500 files get none, so
  // the count equals the file count.
  for (Case c : {Case{498, true, 499}, Case{499, false, 499}, Case{500, false, 500}}) {
    PlanRun t(true);
    for (int n = 1; n <= c.files; ++n) t.write("CLASS." + threeDigits(n), "CLASS." + threeDigits(n) + "     d\r\n");
    PlanList list = buildPlanList(t.run);
    EXPECT_EQ(list.hasNewItem, c.newItem) << c.files;
    EXPECT_EQ(list.items.size(), static_cast<size_t>(c.count)) << c.files;
    if (c.newItem) {
      EXPECT_EQ(list.nextFreeNumber, "499");
    }
    // Without the new item the index has no title line.
    std::string index = t.read("CLASS.000");
    // The index has a title line only when the list has a new item.
    EXPECT_EQ(index.rfind("-= ", 0) == 0, c.newItem) << c.files;
    // The last item is always the highest-numbered file, such as CLASS.498.
    EXPECT_EQ(list.items.back().substr(0, 9), "CLASS." + threeDigits(c.files));
  }
}

TEST(NewPlan, DocumentStartsWithTheDateAndTwoEmptyLines) {
  PlanRun t;
  EditBuffer buffer;
  fillNewPlan(t.run, buffer, "EDITNOTE.001", "Letter to Nelly");
  EXPECT_EQ(buffer.lastLine, 3);
  EXPECT_EQ(buffer.line(1), "12-12-2026    Letter to Nelly");
  EXPECT_EQ(buffer.line(2), "");
  EXPECT_EQ(buffer.line(3), "");
}

TEST(NewPlan, LessonTemplate) {
  PlanRun t(true);
  EditBuffer buffer;
  fillNewPlan(t.run, buffer, "CLASS.002", "Cells");
  EXPECT_EQ(buffer.lastLine, 21);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "CLASS.002     Cells"},
      {2, "Teacher: Ms Lee                         Created: 12-12-2026"},
      {4, "UNIT:  "},
      {6, "NUMBER OF DAYS:        DATES: -- to --"},
      {9, "GOALS & OBJECTIVES"},
      {12, "METHODS"},
      {15, "MATERIALS"},
      {18, "EVALUATION METHODS"},
      {21, "LESSON SUMMARY"},
  };
  size_t next = 0;
  // Runs to 22, one past lastLine 21, so lines without a template entry, including 22, must read
  // empty.
  for (int n = 1; n <= 22; ++n) {
    if (next < expected.size() && expected[next].first == n) {
      EXPECT_EQ(buffer.line(n), expected[next++].second) << "line " << n;
    } else {
      EXPECT_EQ(buffer.line(n), "") << "line " << n;
    }
  }
  // A long teacher name never makes a line longer than the editor holds.
  t.run.settings.teacherName = std::string(40, 'T');
  fillNewPlan(t.run, buffer, "CLASS.002", "Cells");
  EXPECT_EQ(buffer.line(2).size(), static_cast<size_t>(lineWidth));
}

}  // namespace
}  // namespace orvex::test
