/*
 * Tests openPlanForEditing, which lists the documents (or lesson plans in host mode) with a
 * new-file item at the top. From the list the user can open a file, begin a new one by number and
 * description, or delete one with Alt-D. On success it fills an EditBuffer and a PlanSession and
 * returns true; Esc from the list returns false. Keys are queued before the call and each screen
 * shown at a key wait is kept, so prompts are checked by their text and by their exact columns.
 */
#include "storage/plan_opening.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "storage/plan_fixture.h"

namespace orvex::test {
namespace {

// What openPlanForEditing returned, together with the buffer and session it filled.
struct Opening {
  bool opened = false;
  EditBuffer buffer;
  PlanSession session;
};

// Queues the keys and runs the opening. All keys must be used, so a script that stops short or
// leaves keys unread fails.
Opening open(PlanRun& t, const std::string& keys) {
  t.keys(keys);
  Opening o;
  o.opened = openPlanForEditing(t.run, o.buffer, o.session);
  EXPECT_EQ(t.fake.keyboard.remaining(), 0u) << "keys left over";
  return o;
}

std::vector<std::string> lines(const EditBuffer& buffer) {
  std::vector<std::string> out;
  for (int n = 1; n <= buffer.lastLine; ++n) out.push_back(buffer.line(n));
  return out;
}

// Esc at the list is the only key wait, so exactly one screen is seen. The new-file item is
// numbered 001 when no files exist.
TEST(PlanOpening, EmptyFolderShowsTheDocumentListWithNumber001) {
  PlanRun t;
  t.fake.screen.writeText(2, 3, "the start screen", 0x1e);
  const std::string before = screenText(t.fake.screen);
  Opening o = open(t, "<Esc>");
  EXPECT_FALSE(o.opened);
  ASSERT_EQ(t.seen.size(), 1u);
  const std::string& list = t.seen[0];
  EXPECT_NE(list.find("Pick/Begin Editor Note"), std::string::npos) << list;
  EXPECT_NE(list.find("NU-PLAN!.001  [Enter document description here, 52 spaces maximum]"), std::string::npos);
  // The first item on row 4 from column 8, inside the window that starts at column 7.
  size_t row4 = 0;
  // Skips three newlines to reach row 4; offset 7 is column 8, counting from 1.
  for (int r = 1; r < 4; ++r) row4 = list.find('\n', row4) + 1;
  EXPECT_EQ(list.substr(row4 + 7, 12), "NU-PLAN!.001");
  EXPECT_EQ(screenText(t.fake.screen), before) << "Esc takes the list away";
}

// In host mode the new item takes the number after the existing CLASS.001, and existing plans are
// listed by their first line.
TEST(PlanOpening, HostListIsTheLessonPlanList) {
  PlanRun t(true);
  t.write("CLASS.001", "CLASS.001     Cells\r\n");
  open(t, "<Esc>");
  EXPECT_TRUE(t.sawText("Pick/Begin Lesson Plan"));
  EXPECT_TRUE(t.sawText("NU-PLAN!.002  [Enter a lesson description here, 52 spaces maximum]"));
  EXPECT_TRUE(t.sawText("CLASS.001     Cells"));
}

// With 001, 002 and 004 present, the prompt suggests 003, the lowest free number. The new buffer
// holds the date, four spaces and the description, then two empty lines. It is not marked changed,
// and no file is written.
TEST(PlanOpening, BeginsANewDocument) {
  PlanRun t;
  t.write("EDITNOTE.001", "x\r\n");
  t.write("EDITNOTE.002", "x\r\n");
  t.write("EDITNOTE.004", "x\r\n");
  Opening o = open(t, "<Enter>003<Enter>Letter to Nelly<Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_TRUE(t.sawText("\xb5 Enter a number between 001 and 500 -- 003 is next available \xc6"));
  EXPECT_TRUE(t.sawText("\xb5 Enter a document description \xc6"));
  EXPECT_EQ(o.session.planFileName, "EDITNOTE.003");
  EXPECT_EQ(lines(o.buffer), (std::vector<std::string>{"12-12-2026    Letter to Nelly", "", ""}));
  EXPECT_FALSE(o.buffer.changed);
  EXPECT_FALSE(t.has("EDITNOTE.003")) << "nothing is written before a save";
}

// rowOf counts rows from 1 and substr offsets from 0, so each check pins both the row and the
// starting column of a prompt.
TEST(PlanOpening, PromptsSitInTheListBorder) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    First\r\n");
  open(t, "<Enter>002<Enter>d<Enter>");
  std::string number = t.firstSeenWith("Enter a number");
  EXPECT_EQ(PlanRun::rowOf(number, 3).substr(9, 63),
            "\xb5 Enter a number between 001 and 500 -- 002 is next available \xc6");
  EXPECT_EQ(PlanRun::rowOf(number, 4).substr(6, 14), " EDITNOTE.\xf9\xf9\xf9 ");
  std::string description = t.firstSeenWith("Enter a document description");
  EXPECT_EQ(PlanRun::rowOf(description, 3).substr(22, 32), "\xb5 Enter a document description \xc6");
  EXPECT_EQ(PlanRun::rowOf(description, 4).substr(7, 14), "EDITNOTE.002  ");
  EXPECT_EQ(PlanRun::rowOf(description, 4).substr(21, 52), std::string(52, '\xf9'));

  PlanRun d;
  d.write("EDITNOTE.001", "12-12-2026    First\r\n");
  // Down selects the existing file; Alt-D and y reach the second question; Esc there and Esc at
  // the list end the run.
  open(d, "<Down><A-d>y<Esc><Esc>");
  std::string first = d.firstSeenWith("DELETE");
  EXPECT_EQ(PlanRun::rowOf(first, 3).substr(22, 22), "\xb5 DELETE EDITNOTE.001?");
  std::string second = d.firstSeenWith("Are you sure?");
  EXPECT_EQ(PlanRun::rowOf(second, 3).substr(26, 15), "\xb5 Are you sure?");
  EXPECT_EQ(PlanRun::rowOf(second, 3).substr(42, 10), "  yes [NO]") << "the answer follows the question";
}

// "5" is too short, and 000 and 501 fall outside 001 to 500; each refusal asks for the number
// again, and 002 is accepted.
TEST(PlanOpening, NumberFieldShowsTheNextNameAndRefusesWrongNumbers) {
  PlanRun t;
  // "5" is not three digits; 000 and 501 are out of range: each is asked again.
  Opening o = open(t, "<Enter>5<Enter>000<Enter>501<Enter>002<Enter>d<Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.session.planFileName, "EDITNOTE.002");
  EXPECT_TRUE(t.sawText("EDITNOTE.\xf9\xf9\xf9")) << "the field starts blank after the class name";
}

// Choosing 001 shows an alert that Enter closes, the number is asked again, and the existing file
// is left untouched.
TEST(PlanOpening, ExistingNumberIsReported) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    Old\r\n");
  Opening o = open(t, "<Enter>001<Enter><Enter>003<Enter>d<Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_TRUE(t.sawText("EDITNOTE.001 already exists."));
  EXPECT_EQ(o.session.planFileName, "EDITNOTE.003");
  EXPECT_EQ(t.read("EDITNOTE.001"), "12-12-2026    Old\r\n");
}

TEST(PlanOpening, SpaceClosingAnAlertIsNoDeleteRequest) {
  // Space (code 32) closes the alert; the list shown next must not take it for Alt-D.
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    Old\r\n");
  // Space closes the alert, Esc returns from the number to the list, then Down and Enter open the
  // existing file.
  Opening o = open(t, "<Enter>001<Enter><Space><Esc><Down><Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.session.planFileName, "EDITNOTE.001");
  EXPECT_EQ(o.buffer.line(1), "12-12-2026    Old");
  EXPECT_FALSE(t.sawText("DELETE"));
}

// Esc after typing clears the field and asks again; Esc on an empty field goes back one step:
// description to number, number to list.
TEST(PlanOpening, EscInTheFields) {
  struct Case {
    const char* what;
    std::string keys;
    bool opened;
    std::string name;
    std::string line1;
  };
  const Case cases[] = {
      {"Esc on an empty number: back to the list", "<Enter><Esc><Esc>", false, "", ""},
      {"Esc after typing a number: asked again", "<Enter>00<Esc>004<Enter>d<Enter>", true, "EDITNOTE.004", "12-12-2026    d"},
      {"Esc on an empty description: back to the number",
       "<Enter>001<Enter><Esc>002<Enter>d<Enter>", true, "EDITNOTE.002", "12-12-2026    d"},
      {"Esc after typing a description: asked again",
       "<Enter>001<Enter>abc<Esc>xyz<Enter>", true, "EDITNOTE.001", "12-12-2026    xyz"},
      {"back from the description to the list", "<Enter>001<Enter><Esc><Esc><Esc>", false, "", ""},
  };
  for (const auto& c : cases) {
    PlanRun t;
    Opening o = open(t, c.keys);
    EXPECT_EQ(o.opened, c.opened) << c.what;
    if (c.opened) {
      EXPECT_EQ(o.session.planFileName, c.name) << c.what;
      EXPECT_EQ(o.buffer.line(1), c.line1) << c.what;
    }
  }
}

TEST(PlanOpening, BeginsALessonPlanFromTheTemplate) {
  PlanRun t(true);
  Opening o = open(t, "<Enter>001<Enter>Cells and tissues<Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_TRUE(t.sawText("\xb5 Now enter a lesson description \xc6"));
  EXPECT_EQ(o.buffer.lastLine, 21);
  EXPECT_EQ(o.buffer.line(1), "CLASS.001     Cells and tissues");
  EXPECT_EQ(o.buffer.line(2), "Teacher: Ms Lee                         Created: 12-12-2026");
  EXPECT_EQ(o.buffer.line(21), "LESSON SUMMARY");
}

// Down moves from the new-file item to EDITNOTE.001, the first existing file. A last line without
// CR LF is still read.
TEST(PlanOpening, ReadsTheChosenFile) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    First\r\nbody\r\n\r\nlast line without end");
  t.write("EDITNOTE.002", "12-12-2026    Second\r\n");
  Opening o = open(t, "<Down><Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.session.planFileName, "EDITNOTE.001");
  EXPECT_EQ(lines(o.buffer),
            (std::vector<std::string>{"12-12-2026    First", "body", "", "last line without end"}));
  EXPECT_FALSE(o.buffer.changed);
}

// Read access is enough to open; a read-only file opens without an error.
TEST(PlanOpening, ReadOnlyFileIsShown) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    Kept\r\nbody\r\n");
  ASSERT_EQ(chmod(t.fake.path("EDITNOTE.001").c_str(), 0444), 0);
  Opening o = open(t, "<Down><Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(lines(o.buffer), (std::vector<std::string>{"12-12-2026    Kept", "body"}));
  EXPECT_FALSE(t.sawText("Cannot read EDITNOTE.001"));
}

// The fault is armed only once the queued Down has been used, after the list has read each first
// line, so it hits only the reading of the chosen file. Enter opens the file and the second Enter
// closes the error box. `armed` keeps this from happening again at later waits.
TEST(PlanOpening, FilesThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;
    std::string message;
  };
  const Case cases[] = {
      {"device error", "12-12-2026    First\r\nbody\r\n", "readBlock", "Cannot read EDITNOTE.001"},
      {"cannot open", "12-12-2026    First\r\n", "open", "Cannot read EDITNOTE.001"},
  };
  for (const auto& c : cases) {
    PlanRun t;
    t.write("EDITNOTE.001", c.bytes);
    // The listing reads the first line; the fault hits the reading of the chosen file.
    t.fake.keyboard.type("<Down>");
    t.fake.keyboard.onWait = [&t, &c, armed = false]() mutable {
      t.seen.push_back(screenText(t.fake.screen));
      if (!armed && t.fake.keyboard.remaining() == 0) {
        armed = true;
        t.files.failNext(c.fault, dosError::kReadFault);
        t.fake.keyboard.type("<Enter><Enter>");
      }
    };
    Opening o;
    o.opened = openPlanForEditing(t.run, o.buffer, o.session);
    EXPECT_FALSE(o.opened) << c.what;
    EXPECT_TRUE(t.sawText(c.message)) << c.what;
  }
}

// The file is replaced by a lone end-of-file mark while the list is up, so the chosen file reads
// as no lines and is reported as empty, not opened.
TEST(PlanOpening, EmptyFileChosenAfterListing) {
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    First\r\n");
  t.fake.keyboard.type("<Down>");
  t.fake.keyboard.onWait = [&t, armed = false]() mutable {
    t.seen.push_back(screenText(t.fake.screen));
    if (!armed && t.fake.keyboard.remaining() == 0) {
      armed = true;
      t.write("EDITNOTE.001", "\x1a");  // emptied by another program while the list was up
      t.fake.keyboard.type("<Enter><Enter>");
    }
  };
  Opening o;
  o.opened = openPlanForEditing(t.run, o.buffer, o.session);
  EXPECT_FALSE(o.opened);
  EXPECT_TRUE(t.sawText("EDITNOTE.001 is an empty file."));
}

TEST(PlanOpening, FileTooLargeForTheEditorIsAnnouncedFirst) {
  std::string text = "12-12-2026    Big\r\n" + std::string(70, 'w') + "\r\n";
  for (int i = 0; i < 470; ++i) text += "line\r\n";
  {
    PlanRun t;
    t.write("EDITNOTE.001", text);
    // Esc in the notice: back to the list, nothing opened.
    Opening o = open(t, "<Down><Enter><Esc><Esc>");
    EXPECT_FALSE(o.opened);
    EXPECT_TRUE(t.sawText("EDITNOTE.001 does not fit in the editor."));
    EXPECT_TRUE(t.sawText("It has lines longer than 66 characters and more than 464 lines."));
    EXPECT_TRUE(t.sawText("saving it will lose the rest."));
    EXPECT_NE(t.seen.back().find("Pick/Begin Editor Note"), std::string::npos) << "the list is shown again";
    EXPECT_EQ(t.seen.back().find("does not fit"), std::string::npos);
  }
  {
    PlanRun t;
    t.write("EDITNOTE.001", text);
    Opening o = open(t, "<Down><Enter><Enter>");
    ASSERT_TRUE(o.opened);
    EXPECT_EQ(o.buffer.lastLine, 464);
    EXPECT_EQ(o.buffer.line(2), std::string(66, 'w'));
    EXPECT_EQ(t.read("EDITNOTE.001"), text) << "opening changes nothing";
  }
}

// A DOS text ends at its end-of-file mark; text after it is not shown, so a save would lose
// it: the user hears of it before the editor opens.
TEST(PlanOpening, TextAfterAnEndOfFileMarkIsAnnouncedFirst) {
  // Only the two lines before the mark are shown; Enter in the notice opens them, and the file
  // keeps its text after the mark.
  const std::string text = "12-12-2026    Old\r\nkept\r\n\x1a" "after the mark\r\n";
  {
    PlanRun t;
    t.write("EDITNOTE.001", text);
    Opening o = open(t, "<Down><Enter><Esc><Esc>");
    EXPECT_FALSE(o.opened);
    EXPECT_TRUE(t.sawText("EDITNOTE.001 cannot be shown whole."));
    EXPECT_TRUE(t.sawText("It has text after an end-of-file mark (Ctrl-Z)."));
  }
  {
    PlanRun t;
    t.write("EDITNOTE.001", text);
    Opening o = open(t, "<Down><Enter><Enter>");
    ASSERT_TRUE(o.opened);
    EXPECT_EQ(lines(o.buffer), (std::vector<std::string>{"12-12-2026    Old", "kept"}));
    EXPECT_EQ(t.read("EDITNOTE.001"), text);
  }
}

// The run of 26 underscores becomes the six-character teacher name from the settings plus 20
// spaces, so "Created:" and the stored date stay in place.
TEST(PlanOpening, TeacherNameFillsTheBlankOfAPlanMadeWithoutOne) {
  PlanRun t(true);
  const std::string blankLine = "Teacher: " + std::string(26, '_') + "     Created: 01-01-2026";
  t.write("CLASS.001", "CLASS.001     Cells\r\n" + blankLine + "\r\n");
  Opening o = open(t, "<Down><Enter>");
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.buffer.line(2), "Teacher: Ms Lee" + std::string(20 + 5, ' ') + "Created: 01-01-2026");
}

// A file is deleted only after two yes answers; Enter takes the default no, and Alt-D on the
// new-file item asks nothing.
TEST(PlanOpening, DeletingAsksTwice) {
  struct Case {
    const char* what;
    std::string keys;
    bool deleted;
  };
  const Case cases[] = {
      {"yes, yes", "<Down><A-d>yy<Esc>", true},
      {"no", "<Down><A-d>n<Esc>", false},
      {"Esc at the first question", "<Down><A-d><Esc><Esc>", false},
      {"yes, then no", "<Down><A-d>yn<Esc>", false},
      {"Enter keeps the default no", "<Down><A-d><Enter><Esc>", false},
      {"Alt-D on the new-file item does nothing", "<A-d><Esc>", false},
  };
  for (const auto& c : cases) {
    PlanRun t;
    t.write("EDITNOTE.001", "12-12-2026    First\r\n");
    Opening o = open(t, c.keys);
    EXPECT_FALSE(o.opened) << c.what;
    EXPECT_EQ(!t.has("EDITNOTE.001"), c.deleted) << c.what;
  }
  // After the deletion the list is built again, so the last screen shows only the new-file item,
  // numbered 001.
  PlanRun t;
  t.write("EDITNOTE.001", "12-12-2026    First\r\n");
  open(t, "<Down><A-d>yy<Esc>");
  EXPECT_TRUE(t.sawText("\xb5 DELETE EDITNOTE.001?"));
  EXPECT_TRUE(t.sawText("\xb5 Are you sure?"));
  // After the deletion the list is built anew: only the new-file item, numbered 001.
  EXPECT_NE(t.seen.back().find("NU-PLAN!.001"), std::string::npos);
  EXPECT_EQ(t.seen.back().find("EDITNOTE.001"), std::string::npos);
}

// In host mode CLASS.000 holds the course title line and then the first line of each remaining
// plan; once no plan is left, the index is removed.
TEST(PlanOpening, HostIndexFollowsADeletion) {
  PlanRun t(true);
  t.write("CLASS.001", "CLASS.001     Cells\r\n");
  t.write("CLASS.002", "CLASS.002     Atoms\r\n");
  open(t, "<Down><A-d>yy<Esc>");
  ASSERT_FALSE(t.has("CLASS.001"));
  EXPECT_EQ(t.read("CLASS.000"), "-= Biology 10 =-\r\nCLASS.002     Atoms\r\n");
  // The last plan deleted: no index is left naming it.
  open(t, "<Down><A-d>yy<Esc>");
  ASSERT_FALSE(t.has("CLASS.002"));
  EXPECT_FALSE(t.has("CLASS.000"));
}

// Q: is not a drive of the fake platform. The error is shown, Enter retries and fails again, and
// Esc gives up, so the message is seen twice.
TEST(PlanOpening, UnreadableDataDriveIsAskedAgainUntilEsc) {
  PlanRun t;
  t.run.settings.dataDrive = "Q:\\";
  t.run.settings.dataFolder = "Q:\\";
  Opening o = open(t, "<Enter><Esc>");
  EXPECT_FALSE(o.opened);
  EXPECT_EQ(t.timesSeen("Cannot read Q:\\"), 2);
  EXPECT_TRUE(t.sawText("Check disk/drive and press Enter to try again"));
}

}  // namespace
}  // namespace orvex::test
