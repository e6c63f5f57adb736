/*
 * Tests openManual, which runs the manual program as a child through Machine::runChild with the
 * keys for a topic queued, then puts the screen, rows, cursor, keyboard and current folder back.
 * ManualMachine records each run and calls a test hook while it "runs", so a test can disturb the
 * screen, keys or folders as a real child might. ManualRun wraps the files in FaultyFiles so a
 * folder change can fail, and sets C:\SUITE as start folder and C:\DATA as current folder. Other
 * tests cover the alerts when the manual cannot run, the retries when C:\DATA vanishes, and F1 in
 * the editor.
 */
#include "output/manual.h"

#include <filesystem>
#include <functional>

#include "dialogs/key_wait.h"
#include "editor/editor.h"
#include "output/editor_commands.h"
#include "output/output_fixture.h"
#include "support/faulty_files.h"

namespace orvex {
namespace {

using test::OutputRun;
using test::screenText;

// A child program stand-in: records its runs and does what the test asks while it "runs".
class ManualMachine : public Machine {
 public:
  struct ChildRun {
    std::string program, arguments, keys;
  };
  std::vector<ChildRun> runs;
  // The child's result: 1 lets openManual carry on, and a test sets 0 to get the "Cannot run
  // MANUAL" alert.
  int result = 1;
  // Called inside runChild, so a test can act while the manual is running.
  std::function<void()> whileRunning;
  int runChild(const std::string& program, const std::string& arguments,
               const std::string& keys) override {
    runs.push_back({program, arguments, keys});
    if (whileRunning) whileRunning();
    return result;
  }
};

struct ManualRun : OutputRun {
  // Builds its own Platform that shares the fixture's screen, keyboard, clock and serial ports but
  // swaps in ManualMachine and the FaultyFiles wrapper; tests call openManual on manualRun, not on
  // the base run.
  explicit ManualRun(int rows = 25)
      : OutputRun(rows),
        faulty(*fp.files),
        platform{fp.screen, fp.keyboard, fp.clock, faulty, machine, fp.serialPorts},
        manualRun(platform) {
    std::filesystem::create_directories(fp.path("SUITE"));
    std::filesystem::create_directories(fp.path("DATA"));
    // Only its existence matters; runChild is faked, so the file is never executed.
    test::writeFileBytes(fp.path("SUITE/manual.exe"), "#!/bin/sh\n");
    Run& r = manualRun;
    r.settings.screenRows = static_cast<int16_t>(rows);
    r.screenStore.resize(rows);
    // manual.exe is looked for under startFolder, which is current while the child runs; C:\DATA
    // must be current again afterwards.
    r.settings.startDrive = "C:\\";
    r.settings.startFolder = "C:\\SUITE";
    r.platform.files.changeFolder("C:\\DATA");
    updateClock(r);  // the clock as the editor shows it
    fp.screen.setCursorVisible(false);  // the editor hides the cursor before a command
    // Counts the calls that end the program; the missing-folder test expects exactly one.
    r.endProgram = [this] { ++endings; };
  }
  ManualMachine machine;
  FaultyFiles faulty;  // passes every call on unless a test asks for a fault
  Platform platform;
  orvex::Run manualRun;
  int endings = 0;
};

TEST(Manual, TopicKeysReachTheManual) {
  // Each cursor key is a zero byte followed by a scan code.
  const std::string right = std::string("\0\x4d", 2), down = std::string("\0\x50", 2),
                    up = std::string("\0\x48", 2);
  struct Case {
    int topic;
    std::string keys;
  };
  const Case cases[] = {
      {manualTopic::kNotes, right + right + down + down + down + down + down + "\r"},
      {manualTopic::kDocuments, up + up + up + up + up + up + up + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    ManualRun m;
    const std::string before = screenText(m.fp.screen);
    m.machine.whileRunning = [&] {
      m.fp.screen.writeText(3, 1, "the manual's own screen", 0x70);
      EXPECT_EQ(m.manualRun.platform.files.currentFolder(), "C:\\SUITE");
    };
    EXPECT_TRUE(openManual(m.manualRun, c.topic));
    ASSERT_EQ(m.machine.runs.size(), 1u);
    // Seven two-byte keys plus the carriage return make 15 bytes for either topic.
    EXPECT_EQ(c.keys.size(), 15u);
    EXPECT_EQ(m.machine.runs[0].keys, c.keys);
    // The same keys reach both the child's run and the keyboard's pushed buffer.
    EXPECT_EQ(m.fp.keyboard.pushed, c.keys);
    EXPECT_EQ(m.machine.runs[0].program, m.fp.path("SUITE/manual.exe"));
    EXPECT_EQ(m.machine.runs[0].arguments, "");
    EXPECT_EQ(screenText(m.fp.screen), before);
    EXPECT_FALSE(m.fp.screen.cursorVisible());
    EXPECT_EQ(m.manualRun.platform.files.currentFolder(), "C:\\DATA");
    // No key was waited for, so no alert was shown.
    EXPECT_TRUE(m.waitScreens.empty());
  }
}

TEST(Manual, AfterwardsTheScreenRowsAndNoLeftOverKeys) {
  // A 50-row run whose child leaves 25 rows and unread keys: afterwards the rows are set back, the
  // screen restored, the keyboard empty and the console attribute set.
  ManualRun m(50);
  const std::string before = screenText(m.fp.screen);
  m.machine.whileRunning = [&] {
    m.fp.screen.setRows(25);  // a manual that leaves the display in 25-row mode
    m.fp.keyboard.typeAhead("abc<Enter>");
  };
  EXPECT_TRUE(openManual(m.manualRun, manualTopic::kDocuments));
  EXPECT_EQ(m.fp.screen.rows(), 50);
  EXPECT_EQ(screenText(m.fp.screen), before);
  Key key;
  EXPECT_FALSE(m.fp.keyboard.poll(key));
  EXPECT_EQ(m.fp.screen.consoleAttribute(), 0x17);
}

TEST(Manual, MessagesWhenTheManualCannotRun) {
  {
    ManualRun m;
    std::filesystem::remove(m.fp.path("SUITE/manual.exe"));
    const std::string before = screenText(m.fp.screen);
    m.fp.keyboard.type("x");
    // openManual returns true even when the manual could not run; the x answers the alert.
    EXPECT_TRUE(openManual(m.manualRun, manualTopic::kNotes));
    EXPECT_TRUE(m.machine.runs.empty());
    // The alert spells the start folder and file name in upper case.
    EXPECT_TRUE(m.shown("Cannot locate C:\\SUITE\\MANUAL.EXE"));
    EXPECT_TRUE(m.shown("Therefore no online help available."));
    EXPECT_EQ(screenText(m.fp.screen), before);
    EXPECT_FALSE(m.fp.screen.cursorVisible());
    EXPECT_EQ(m.manualRun.platform.files.currentFolder(), "C:\\DATA");
  }
  {
    ManualRun m;
    m.machine.result = 0;
    m.fp.keyboard.type("x");
    EXPECT_TRUE(openManual(m.manualRun, manualTopic::kNotes));
    EXPECT_TRUE(m.shown("Swap to XMS/EMS/HARD DRIVE failed"));
    EXPECT_TRUE(m.shown("Cannot run MANUAL"));
    EXPECT_EQ(m.manualRun.platform.files.currentFolder(), "C:\\DATA");
  }
  {
    ManualRun m;
    m.faulty.failNext("changeFolder", dosError::kPathNotFound);
    m.fp.keyboard.type("x");
    EXPECT_TRUE(openManual(m.manualRun, manualTopic::kNotes));
    EXPECT_TRUE(m.machine.runs.empty());
    EXPECT_TRUE(m.shown("Cannot access MANUAL.EXE and"));
    EXPECT_TRUE(m.shown("therefore no online help available."));
  }
}

TEST(Manual, FolderGoneAfterTheManual) {
  {
    ManualRun m;
    m.machine.whileRunning = [&] { std::filesystem::remove_all(m.fp.path("DATA")); };
    m.fp.keyboard.type("123456");
    // Returning to C:\DATA fails after the run: five "insert correct disk" alerts each take a key,
    // the aborting screen takes the sixth, endProgram is called once and openManual returns false.
    EXPECT_FALSE(openManual(m.manualRun, manualTopic::kNotes));
    ASSERT_EQ(m.waitScreens.size(), 6u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NE(m.waitScreens[i].find("Cannot find C:\\DATA"), std::string::npos);
      EXPECT_NE(m.waitScreens[i].find("Please insert correct disk."), std::string::npos);
    }
    EXPECT_NE(m.waitScreens[5].find("A B O R T I N G  P R O G R A M"), std::string::npos);
    EXPECT_EQ(m.endings, 1);
  }
  {
    // The folder is back before the fifth try: the editor goes on.
    ManualRun m;
    m.machine.whileRunning = [&] { std::filesystem::remove_all(m.fp.path("DATA")); };
    m.fp.keyboard.type("123");
    const std::string before = screenText(m.fp.screen);
    int alerts = 0;
    m.fp.keyboard.onWait = [&] {
      // Recreating the folder during the third alert lets the next try succeed, so the screen and
      // folder come back and nothing ends.
      if (++alerts == 3) std::filesystem::create_directories(m.fp.path("DATA"));
    };
    EXPECT_TRUE(openManual(m.manualRun, manualTopic::kNotes));
    EXPECT_EQ(alerts, 3);
    EXPECT_EQ(m.endings, 0);
    EXPECT_EQ(screenText(m.fp.screen), before);
    EXPECT_EQ(m.manualRun.platform.files.currentFolder(), "C:\\DATA");
  }
}

TEST(Manual, F1InTheEditorChoosesTheTopic) {
  // Student notes and course outlines open the notes topic; lesson plans open the documents topic.
  const std::pair<int, int> kinds[] = {{documentKind::kStudentNotes, manualTopic::kNotes},
                                       {documentKind::kCourseOutline, manualTopic::kNotes},
                                       {documentKind::kLessonPlan, manualTopic::kDocuments}};
  for (const auto& [kind, topic] : kinds) {
    ManualRun m;
    Editor editor(m.manualRun, kind);
    installOutputCommands(editor.commands);
    editor.commands.manual(editor);
    ASSERT_EQ(m.machine.runs.size(), 1u);
    // manualTopicKeys gives each topic's key sequence, so this ties the document kind to the
    // topic's keys.
    EXPECT_EQ(m.machine.runs[0].keys, manualTopicKeys(topic)) << kind;
  }
}

}  // namespace
}  // namespace orvex
