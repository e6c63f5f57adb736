// The notes file: names, directory layout, the new-file dialog, finding and adding entries,
// header lines.
#include "storage/notes_file.h"

#include <gtest/gtest.h>

#include "storage/notes_fixture.h"
#include "storage/notes_store.h"
#include "support/screen_check.h"

namespace orvex::test {
namespace {

namespace fx = notesFixture;

// Kinds 2 and 3 share extensions, and the screen row count alone switches between the 25-row and
// the 50-row pair.
TEST(NotesFileNames, ByKindAndScreenRows) {
  struct Case {
    int kind, rows;
    const char* notes;
    const char* exported;
  };
  for (const Case& c : {Case{1, 25, ".STU", ".EXS"}, Case{1, 50, ".STP", ".XSP"}, Case{2, 25, ".TST", ".EXT"},
                        Case{2, 50, ".TTP", ".XTP"}, Case{3, 25, ".TST", ".EXT"}, Case{3, 50, ".TTP", ".XTP"}}) {
    EXPECT_EQ(notesExtension(c.kind, c.rows), c.notes);
    EXPECT_EQ(exportExtension(c.kind, c.rows), c.exported);
  }
}

TEST(NotesEntryNames, ForTheThreeKinds) {
  SettingsRecord s;
  s.className = "MATH7";
  s.studentName = "Ann Lee   ";
  // Trailing blanks are dropped from the student name.
  EXPECT_EQ(entryNameFor(s, 1), "Ann Lee");
  s.studentName = "Bartholomew Fitzwilliam-Smythe";  // 30 characters
  // A student name is cut to its first 24 characters, which here end at the hyphen.
  EXPECT_EQ(entryNameFor(s, 1), "Bartholomew Fitzwilliam-");
  s.studentName = std::string(23, 'a') + "  b";  // cut at 24 leaves trailing blanks
  // Trimming comes after the cut: the first 24 characters are 23 letters and a blank, so the blank
  // goes and the b past the cut never appears.
  EXPECT_EQ(entryNameFor(s, 1), std::string(23, 'a'));
  s.testLabel = "Unit 3";
  s.testSuffix = "Quiz";
  // For tests the label fills columns 1 to 10, padded with blanks, and the suffix starts at column
  // 11: "Unit 3", then four blanks, then "Quiz".
  EXPECT_EQ(entryNameFor(s, 2), "Unit 3    Quiz");
  s.testLabel = "Chapter Twelve";  // runs past column 10: the suffix writes over it
  s.testSuffix = "Final exam";
  // Column 11 onward is overwritten rather than shifted, and the whole name stops at 18
  // characters: ten label characters plus the first eight of the suffix.
  EXPECT_EQ(entryNameFor(s, 2), "Chapter TwFinal ex");
  s.testSuffix = "";
  // With no suffix, nothing overwrites the label past column 10, and at 14 characters it is under
  // the 18 limit.
  EXPECT_EQ(entryNameFor(s, 2), "Chapter Twelve");
  // The course outline entry takes the class name.
  EXPECT_EQ(entryNameFor(s, 3), "MATH7");
}

TEST(NotesEntryNames, TestLabelFromColumn1SuffixFromColumn11) {
  struct Case {
    std::string label, suffix, name;
  } cases[] = {
      {"", "", ""},
      {"Quiz 1", "", "Quiz 1"},
      {"Quiz 1", "A", "Quiz 1    A"},
      {"", "B", "          B"},
      {"LongLabel12345", "XY", "LongLabel1XY45"},
      {"ABCDEFGHIJKLMNOPQRSTUV", "", "ABCDEFGHIJKLMNOPQR"},
      {"Unit", "0123456789", "Unit      01234567"},
      {"Test   ", "  ", "Test"},
  };
  // A label longer than ten keeps its characters after the suffix ends (13 and 14 in the table),
  // results are cut to 18, and blanks at the end are trimmed even when they come from the suffix.
  for (const Case& c : cases) {
    SettingsRecord s;
    s.testLabel = c.label;
    s.testSuffix = c.suffix;
    EXPECT_EQ(entryNameFor(s, documentKind::kTestNotes), c.name) << '"' << c.label << "\" + \"" << c.suffix << '"';
  }
}

TEST(NotesDirectoryLayout, BytesAndParsing) {
  NotesDirectory d;
  d[1] = "Ann Lee";
  d[3] = "Cal";
  d[2] = "A name that is far too long";
  // Records go by index, not by the order of assignment, and the 27-character name is cut to the
  // 24-byte record just as fx::record cuts it.
  EXPECT_EQ(directoryBytes(d, 2), fx::directory({"Ann Lee", "A name that is far too long", "Cal"}, 2));

  NotesDirectory back;
  // The return value counts records up to the last named one, gaps included: 3 here with record 2
  // blank. Record 161 keeps the page count as its text.
  EXPECT_EQ(parseDirectory(fx::directory({"Ann Lee", "", "Cal"}, 3), 1, "MATH7", back), 3);
  EXPECT_EQ(back[1], "Ann Lee");
  EXPECT_EQ(back[2], "");
  EXPECT_EQ(back[161], "3");
  // With no named record the count is 0, even though record 161 still says 3.
  EXPECT_EQ(parseDirectory(fx::directory({}, 3), 1, "MATH7", back), 0);
}

TEST(NotesDirectoryLayout, CourseOutlineUnderAnOlderClassName) {
  NotesDirectory d;
  // The highest record below 161 with a name of 1 to 8 characters is the outline.
  EXPECT_EQ(parseDirectory(fx::directory({"OLDCLASS", "Unit 3    Quiz", "Unit 4    Test"}, 2), 3, "MATH7", d), 3);
  EXPECT_EQ(d[1], "MATH7");
  EXPECT_EQ(d[2], "Unit 3    Quiz");
  // Here "Quiz1" in record 2 is short and higher than record 1, so it is the one renamed and the
  // older class name is left alone.
  parseDirectory(fx::directory({"OLDCLASS", "Quiz1", "Unit 4    Test"}, 2), 3, "MATH7", d);
  EXPECT_EQ(d[1], "OLDCLASS");
  EXPECT_EQ(d[2], "MATH7");
  parseDirectory(fx::directory({"OLDCLASS"}, 2), 2, "MATH7", d);  // test notes: no renaming
  EXPECT_EQ(d[1], "OLDCLASS");
}

TEST(NotesDirectoryLayout, PageCountOfRecord161) {
  // Leading blanks are skipped and text after the first digit is ignored, but only 1 to 8 are
  // accepted; 0, 9, 12, a sign, a leading letter or an empty record give 0.
  const std::pair<const char*, int> cases[] = {{"2", 2}, {"  8", 8}, {"1", 1}, {"3abc", 3}, {"0", 0},
                                               {"9", 0},  {"12", 0},  {"", 0},  {"x2", 0},  {"-2", 0}};
  for (const auto& [text, pages] : cases) EXPECT_EQ(pageCountFrom(text), pages) << text;
}

TEST(NotesNewFile, DialogOffersTwoPagesAndWrapsBothWays) {
  for (int rows : {25, 50}) {
    NotesRig rig(rows);
    // From 2: Left to 1, Left wraps to 8, Right wraps to 1, Right to 2, Right to 3 ... 8.
    rig.type("<Left><Left><Right><Right><Right><Right><Right><Right><Right><Right><Esc>");
    rig.edit(1);
    // The dialog names the entry count, rows × 2 − 10: 40 entries at 25 rows, 90 at 50.
    const int shown = rows * 2 - 10;
    std::vector<std::string> sizes;
    // Both values are read at column 57, on rows rows/2+8 and rows/2+6 (rows 20 and 18 at 25
    // rows), from every screen shown while waiting for a key.
    const int valueRow = rows / 2 + 8;
    const int pagesRow = rows / 2 + 6;
    std::vector<std::string> pages;
    for (const auto& screen : rig.seen) {
      std::vector<std::string> lines;
      size_t start = 0;
      for (int r = 1; r <= rows; ++r) {
        size_t end = screen.find('\n', start);
        lines.push_back(screen.substr(start, end - start));
        start = end + 1;
      }
      pages.push_back(lines[static_cast<size_t>(pagesRow - 1)].substr(56, 1));
      sizes.push_back(lines[static_cast<size_t>(valueRow - 1)].substr(56, 5));
    }
    // There is one screen before the first key and one after each of the ten arrows; Esc ends the
    // dialog without another wait, so there are eleven values.
    const std::vector<std::string> expectedPages = {"2", "1", "8", "1", "2", "3", "4", "5", "6", "7", "8"};
    EXPECT_EQ(pages, expectedPages);
    std::vector<std::string> table = rows == 25
        ? std::vector<std::string>{"151K ", "301K ", "450K ", "600K ", "749K ", "899K ", "1048K", "1198K"}
        : std::vector<std::string>{"338K ", "674K ", "1011K", "1347K", "1684K", "2020K", "2357K", "2693K"};
    // The size shown must match the table entry for the page count shown on that same screen.
    for (size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(sizes[i], table[static_cast<size_t>(std::stoi(pages[i]) - 1)]) << rows << " rows, " << pages[i];
    EXPECT_TRUE(rig.saw("A " + std::to_string(shown) + "-entry file has a maximum size of:"));
    EXPECT_TRUE(rig.saw("number of pages allocated per student, or"));
    EXPECT_TRUE(rig.saw("New Notes File"));
    // Esc: nothing is created and the editor does not open.
    EXPECT_FALSE(rig.has(rows == 25 ? "MATH7.STU" : "MATH7.STP"));
    EXPECT_FALSE(rig.saw("Notes on Ann Lee"));
  }
}

TEST(NotesNewFile, FiftyRowFilesAndTheChosenPageCount) {
  NotesRig rig(50);
  rig.run.settings.testLabel = "Quiz 1";
  // From the default of 2, one Right selects 3 pages. Enter creates the file, then the entry is
  // saved and the editor quit with confirmation.
  rig.type("<Right><Enter><A-s><A-q>y");
  rig.edit(2);
  EXPECT_TRUE(rig.saw("number of pages allocated per test, or"));
  ASSERT_TRUE(rig.has("MATH7.TTP"));
  EXPECT_FALSE(rig.has("MATH7.TST"));
  const std::string file = rig.bytes("MATH7.TTP");
  // 3864 directory bytes plus one entry of 3 pages of 58 lines of 66 bytes.
  EXPECT_EQ(file.size(), 3864 + 3 * 58 * 66u);
  // Record 161 starts at byte 160 × 24 = 3840 and holds the chosen page count.
  EXPECT_EQ(file.substr(3840, 24), fx::record("3"));
  // A student file made on a 25-row screen is not the one a 50-row screen opens.
  rig.put("MATH7.STU", fx::directory({"Ann Lee"}, 2) + fx::block(2, {"x", "Teacher: Ms Smith"}, "Ms Smith"));
  rig.type("<Esc>");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("You are beginning a new Notes file."));
}

TEST(NotesOpen, FindsEntriesByExactNameAndNeverReusesAGap) {
  NotesRig rig;
  const std::string blockA = fx::block(1, {"Class: MATH7      Student: ann lee", "Teacher: Ms Smith", "", "lower"}, "Ms Smith");
  const std::string gap = std::string(58 * 66, ' ');
  const std::string blockC = fx::block(1, {"Class: MATH7      Student: Cal", "Teacher: Ms Smith", "", "C"}, "Ms Smith");
  // One page per entry, with record 2 unnamed and a blank block between the two saved entries.
  rig.put("MATH7.STU", fx::directory({"ann lee", "", "Cal"}, 1) + blockA + gap + blockC);
  NotesSession s = makeNotesSession(rig.run.settings, 1, 0);
  openNotesFile(rig.run, s);
  ASSERT_FALSE(s.editorCancelled);
  // Names are matched exactly, so the lowercase record is not found and a new entry is made.
  EXPECT_TRUE(s.newEntry);  // "Ann Lee" is not "ann lee"
  EXPECT_EQ(s.entryCount, 4);
  // The new entry goes after the last record in use, at 4, and does not take the blank record 2.
  EXPECT_EQ(s.currentEntry, 4);
  EXPECT_EQ(s.directory[2], "");
  closeNotesFile(rig.run, s);
  rig.run.settings.studentName = "Cal";
  NotesSession c = makeNotesSession(rig.run.settings, 1, 0);
  openNotesFile(rig.run, c);
  EXPECT_FALSE(c.newEntry);
  // An exact match opens the existing record 3 instead of adding one.
  EXPECT_EQ(c.currentEntry, 3);
  closeNotesFile(rig.run, c);
}

TEST(NotesOpen, LongAndBlankEndedNamesAreFoundAgain) {
  NotesRig rig;
  rig.run.settings.studentName = "Bartholomew Fitzwilliam-Smythe  ";
  // The first run meets the new-file dialog, where Enter takes the default 2 pages; the second run
  // finds the file.
  rig.type("<Enter><A-s><A-q>y");
  rig.edit(1);
  rig.type("<A-q>y");
  rig.edit(1);
  const std::string file = rig.bytes("MATH7.STU");
  // 116 lines is one entry of 2 pages of 58, so the second run found the entry through the
  // 24-character cut of the name.
  EXPECT_EQ(file.size(), 3864 + 116 * 66u);  // still one entry
  EXPECT_EQ(file.substr(0, 24), "Bartholomew Fitzwilliam-");
}

TEST(NotesOpen, FullDirectoryRefusesAnotherEntry) {
  NotesRig rig;
  std::vector<std::string> names;
  for (int i = 1; i <= 160; ++i) names.push_back("Student " + std::to_string(i));
  const std::string file = fx::directory(names, 1) + std::string(160 * 58 * 66, ' ');
  rig.put("MATH7.STU", file);
  // Enter dismisses the refusal message.
  rig.type("<Enter>");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Not enough room for more Notes."));
  EXPECT_EQ(rig.bytes("MATH7.STU"), file);
  // A name already there still opens.
  rig.run.settings.studentName = "Student 160";
  rig.type("<A-q>y");
  rig.edit(1);
  EXPECT_TRUE(rig.saw("Notes on Student 160"));
}

TEST(NotesOpen, DiskSpaceRules) {
  {
    NotesRig rig;
    // A new file needs 64K free. One byte less is refused before the new-file dialog, and no file
    // is created.
    rig.files.freeSpaceOverride = 64 * 1024 - 1;
    rig.type("x");
    rig.edit(1);
    EXPECT_TRUE(rig.saw("Not enough room for new file: MATH7.STU"));
    EXPECT_FALSE(rig.saw("You are beginning a new Notes file."));
    EXPECT_FALSE(rig.has("MATH7.STU"));
  }
  {
    NotesRig rig;
    rig.put("MATH7.STU", fx::directory({"Bob"}, 2) + fx::block(2, {"x"}, kNoTeacher));
    rig.files.freeSpaceOverride = (7 + 58) * 1024 - 1;  // needK = 2 x 3828 / 1024 = 7
    rig.type("x");
    rig.edit(1);
    EXPECT_TRUE(rig.saw("Not enough room for more Notes."));
    // Exactly (7 + 58) × 1024 bytes is enough, so the limit is inclusive.
    rig.files.freeSpaceOverride = (7 + 58) * 1024;
    rig.type("<A-q>y");
    rig.edit(1);
    EXPECT_TRUE(rig.saw("Notes on Ann Lee"));
  }
}

TEST(NotesOpen, DamagedPageCountIsRefused) {
  for (const std::string& count : {std::string("0"), std::string("9"), std::string(""), std::string("x")}) {
    NotesRig rig;
    std::string file = fx::directory({"Ann Lee"}, 1) + fx::block(1, {"x"}, kNoTeacher);
    // Only record 161, at byte 3840, is replaced; the rest of the file stays valid.
    file.replace(3840, 24, fx::record(count));
    rig.put("MATH7.STU", file);
    rig.type("<Enter><Esc>");  // retry: refused again; Esc gives up
    rig.edit(1);
    int boxes = 0;
    // Each screen showing the box counts once, so two means both the first try and the retry
    // failed.
    for (const auto& screen : rig.seen) boxes += screen.find("Cannot read MATH7.STU") != std::string::npos;
    EXPECT_EQ(boxes, 2) << count;
    EXPECT_EQ(rig.run.resultState, 27);
    EXPECT_EQ(rig.bytes("MATH7.STU"), file);
  }
}

TEST(NotesHeader, TestAndOutlineHeaders) {
  struct Case {
    int kind;
    std::string topic, weight;
    std::vector<std::string> lines;
  };
  const std::string teacher = "Teacher: Ms Smith";
  const std::string testLine1 = "Class: MATH7         Unit 3    Quiz";
  const Case cases[] = {
      {2, "", "0", {testLine1, teacher, ""}},
      {2, "Fractions", "20", {testLine1, teacher, "", "Topic: Fractions", "Weight:20%"}},
      {2, "", "15", {testLine1, teacher, "", "Weight:15%"}},
      {2, "Decimals", "0", {testLine1, teacher, "", "Topic: Decimals"}},
      {3, "", "", {"Class: MATH7         C O U R S E   O U T L I N E", teacher, "", "Mathematics 7"}},
  };
  for (const Case& c : cases) {
    NotesRig rig;
    rig.run.settings.testLabel = "Unit 3";
    rig.run.settings.testSuffix = "Quiz";
    rig.run.settings.testTopic = c.topic;
    rig.run.settings.testWeight = c.weight;
    rig.run.settings.courseTitle = "Mathematics 7";
    NotesSession s = makeNotesSession(rig.run.settings, c.kind, 0);
    s.currentEntry = 1;
    // The session's directory record must hold its own name before the header is built.
    s.directory[1] = s.entryName;
    EditBuffer buffer;
    buffer.setPages(1);
    buildEntryHeader(rig.run, s, buffer);
    // lastLine must equal the header's line count, so no blank line trails it.
    ASSERT_EQ(buffer.lastLine, static_cast<int>(c.lines.size())) << c.topic << c.weight;
    for (size_t n = 0; n < c.lines.size(); ++n) EXPECT_EQ(buffer.line(static_cast<int>(n) + 1), c.lines[n]);
  }
}

TEST(NotesHeader, CourseOutlineOpensUnderTheCurrentClass) {
  NotesRig rig;
  rig.run.settings.courseTitle = "Mathematics 7";
  const std::string outline =
      fx::block(1, {"Class: OLDCLASS      C O U R S E   O U T L I N E", "Teacher: Ms Smith", "", "Week 1"}, "Ms Smith");
  const std::string quiz = fx::block(1, {"Class: MATH7         Unit 3    Quiz", "Teacher: Ms Smith"}, "Ms Smith");
  const std::string file = fx::directory({"OLDCLASS", "Unit 3    Quiz"}, 1) + outline + quiz;
  rig.put("MATH7.TST", file);
  rig.type("<A-q>y");
  rig.edit(3);
  // Opening with kind 3 finds the outline filed under the older class name.
  EXPECT_TRUE(rig.saw("Week 1"));
  EXPECT_EQ(rig.bytes("MATH7.TST"), file);  // nothing written for the renaming
}

}  // namespace
}  // namespace orvex::test
