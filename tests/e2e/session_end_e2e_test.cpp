// The end of a session that nobody asked for, in the real binary in a real terminal (tmux):
// a hang-up or termination signal, or the window closed, while text is unsaved; and a result
// word that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "e2e/tmux_session.h"
#include "startup/parameter_bytes.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;

const std::string kPlan = "HIST.001      The Romans\r\nTeacher: Ms Lee\r\nUNIT:  roads\r\n";

class SessionEndE2E : public ::testing::Test {
 protected:
  // The program under /bin/sh -c, which writes its process id and then becomes it, so that
  // the test can signal it and the shell after it reports how it ended. Its standard error
  // goes to orvex.err (a line in the window could wrap).
  std::string command(const std::string& arguments) {
    return "cd " + shellQuote(dir.path()) + " && env TERM=xterm-256color ORVEX_DRIVE_C=" +
           shellQuote(dir.path()) + " sh -c 'echo $$ > orvex.pid; exec \"$0\" \"$@\" 2>orvex.err' " +
           shellQuote(ORVEX_BINARY) + " " + arguments + "; echo FINISHED status=$?; sleep 60";
  }
  static std::string hostByte() { return "\"$(printf '\\352')\""; }
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }

  void startHostRun() {
    HostParameters p;
    p.texts[5] = "C:\\";  // dataDrive
    p.texts[6] = "C:\\";  // dataFolder
    p.texts[7] = "12-12-2026";
    p.texts[8] = "HIST";  // className
    writeFileBytes(path("ORVEX.DAT"), p.bytes());
    writeFileBytes(path("HIST.001"), kPlan);
  }

  // Sends keys and waits until the window shows their effect. A key that comes while the
  // program is between its drawing and its wait counts as typed ahead and is dropped: then
  // nothing changes, and the keys are sent again.
  static bool press(TmuxSession& t, const std::function<void()>& send) {
    const auto state = [&t] { return t.capture(true) + t.display("#{cursor_x},#{cursor_y}"); };
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string before = state();
      send();
      if (t.waitFor([&](const std::string&) { return state() != before; }, 5000ms)) return true;
    }
    return false;
  }
  static bool pressKey(TmuxSession& t, const std::string& key) {
    return press(t, [&] { t.sendKeys(key); });
  }

  // Opens the second item of the list (the first file); types at the end of its last line,
  // where the editor puts the cursor.
  static void openFirstFileAndType(TmuxSession& t, const std::string& list, const std::string& title) {
    ASSERT_TRUE(t.waitForText(list)) << t.lastCapture;
    ASSERT_TRUE(pressKey(t, "Down")) << t.lastCapture;
    ASSERT_TRUE(pressKey(t, "Enter")) << t.lastCapture;
    ASSERT_TRUE(t.waitForText(title)) << t.lastCapture;
    typeText(t);
  }
  static void typeText(TmuxSession& t) {
    ASSERT_TRUE(press(t, [&] { t.sendBytes(" and bridges"); })) << t.lastCapture;
    ASSERT_TRUE(t.waitForText("roads and bridges")) << t.lastCapture;
  }

  pid_t programPid() const { return static_cast<pid_t>(std::atoi(readFileBytes(path("orvex.pid")).c_str())); }

  bool waitForFile(const std::string& name, size_t size = 1) const {
    for (int i = 0; i < 100; ++i) {
      if (fileExists(path(name)) && readFileBytes(path(name)).size() >= size) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  TempDir dir;
};

TEST_F(SessionEndE2E, HangUpInHostModeKeepsTheTextAnswersTheHostAndRestoresTheTerminal) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  startHostRun();
  TmuxSession t(command(hostByte()));
  openFirstFileAndType(t, "Pick/Begin Lesson Plan", "Lesson Plan: HIST.001");
  ASSERT_EQ(::kill(programPid(), SIGHUP), 0);

  ASSERT_TRUE(t.waitForText("FINISHED status=129")) << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on}"), "0") << "the program's screen is left";
  EXPECT_EQ(readFileBytes(path("orvex.err")), "orvex: the unsaved text of HIST.001 is in " + path("HIST.001.SAV") + "\n");
  EXPECT_EQ(readFileBytes(path("HIST.001.SAV")),
            "HIST.001      The Romans\r\nTeacher: Ms Lee\r\nUNIT:  roads and bridges\r\n");
  EXPECT_EQ(readFileBytes(path("HIST.001")), kPlan) << "the document itself is not touched";
  EXPECT_EQ(readFileBytes(path("ORVEX.DAT")), std::string("\x1b\x00", 2)) << "cancelled";
}

TEST_F(SessionEndE2E, ClosedWindowKeepsTheTextAndAnswersTheHost) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  startHostRun();
  {
    TmuxSession t(command(hostByte()));
    openFirstFileAndType(t, "Pick/Begin Lesson Plan", "Lesson Plan: HIST.001");
  }  // the tmux server goes, and the program's terminal with it
  ASSERT_TRUE(waitForFile("HIST.001.SAV")) << "no recovery file";
  EXPECT_NE(readFileBytes(path("HIST.001.SAV")).find("UNIT:  roads and bridges\r\n"), std::string::npos);
  for (int i = 0; i < 100 && readFileBytes(path("ORVEX.DAT")).size() != 2; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(readFileBytes(path("ORVEX.DAT")), std::string("\x1b\x00", 2));
}

TEST_F(SessionEndE2E, TerminationOfADocumentNeverWritesOverAnEarlierRecoveryFile) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  writeFileBytes(path("EDITNOTE.001"), "12-12-2026    Letter\r\n\r\nUNIT:  roads\r\n");
  writeFileBytes(path("EDITNOTE.001.SAV"), "an earlier recovery\r\n");
  TmuxSession t(command(""));
  ASSERT_TRUE(t.waitForText("Pick/Begin Editor Note")) << t.lastCapture;
  // The notice of the earlier recovery file comes first; a key takes it away.
  ASSERT_TRUE(pressKey(t, "Down")) << t.lastCapture;
  ASSERT_TRUE(pressKey(t, "Enter")) << t.lastCapture;
  ASSERT_TRUE(t.waitForText("EDITNOTE.001.SAV")) << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("Text of EDITNOTE.001 that was never saved is in"), std::string::npos)
      << t.lastCapture;
  ASSERT_TRUE(pressKey(t, "Enter")) << t.lastCapture;
  ASSERT_TRUE(t.waitForText("Text Editor: EDITNOTE.001")) << t.lastCapture;
  typeText(t);
  ASSERT_EQ(::kill(programPid(), SIGTERM), 0);

  ASSERT_TRUE(t.waitForText("FINISHED status=143")) << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(readFileBytes(path("EDITNOTE.001.SAV")), "an earlier recovery\r\n");
  EXPECT_EQ(readFileBytes(path("EDITNOTE.001.2.SAV")), "12-12-2026    Letter\r\n\r\nUNIT:  roads and bridges\r\n");
  EXPECT_EQ(readFileBytes(path("orvex.err")),
            "orvex: the unsaved text of EDITNOTE.001 is in " + path("EDITNOTE.001.2.SAV") + "\n");
}

// The result word goes where the parameter file was; a file that may not be replaced (the
// immutable flag) must not leave the host reading its own parameters as the answer unsaid.
TEST_F(SessionEndE2E, ResultWordThatCannotBeWrittenIsReportedWithStatus1) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  startHostRun();
  const std::string dat = path("ORVEX.DAT");
  if (std::system(("chattr +i " + shellQuote(dat) + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "the file system here has no immutable flag for us";
  struct Unlock {
    std::string file;
    ~Unlock() { std::system(("chattr -i " + shellQuote(file) + " 2>/dev/null").c_str()); }
  } unlock{dat};
  const std::string before = readFileBytes(dat);
  TmuxSession t(command(hostByte()));
  ASSERT_TRUE(t.waitForText("Pick/Begin Lesson Plan")) << t.lastCapture;
  t.sendKeys("Escape");
  ASSERT_TRUE(t.waitForText("FINISHED status=1")) << t.lastCapture;
  const std::string error = readFileBytes(path("orvex.err"));
  EXPECT_EQ(error.rfind("orvex: the result ", 0), 0u) << error;
  EXPECT_NE(error.find(" could not be written to " + dat + ": access denied\n"), std::string::npos) << error;
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_EQ(readFileBytes(dat), before);
}

}  // namespace
}  // namespace orvex::test
