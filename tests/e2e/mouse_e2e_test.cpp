// The mouse in a real terminal (tmux), started by a host with mouseEnabled = 1: reports are
// on only while a key is awaited with a mouse mode, a right click closes a box like Esc, a
// left click answers the quit question, and nothing of the mouse is left on at the end.
#include <gtest/gtest.h>

#include <unistd.h>

#include "e2e/tmux_session.h"
#include "startup/parameter_bytes.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// A host's request with the mouse enabled, for documentKind kind, the data on D:.
HostParameters mouseRequest(int kind) {
  HostParameters p;
  p.integers[field::kMouseEnabled] = 1;
  p.integers[field::kDocumentKind] = static_cast<int16_t>(kind);
  p.texts[5] = "D:";          // dataDrive
  p.texts[6] = "D:\\";        // dataFolder
  p.texts[7] = "12-12-2026";  // todayDate
  p.texts[8] = "MATH7";       // className
  p.texts[15] = "Ms Smith";   // teacherName
  return p;
}

// A button pressed and, a moment later, released (as a hand does).
void click(TmuxSession& t, int button, int column = 40, int row = 12) {
  const std::string at = std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
  t.sendBytes("\x1b[<" + at + "M");
  ::usleep(150000);
  t.sendBytes("\x1b[<" + at + "m");
}

bool mouseFlagBecomes(TmuxSession& t, const std::string& value) {
  for (int i = 0; i < 40; ++i) {
    if (t.display("#{mouse_any_flag}") == value) return true;
    ::usleep(100000);
  }
  return false;
}

TEST(MouseE2E, ButtonsAnswerBoxesAndReportingEndsWithTheWait) {
  SKIP_WITHOUT_TMUX();
  TempDir home, data;
  HostParameters p = mouseRequest(1);
  p.texts[10] = "Ann Lee";  // studentName
  writeFileBytes(home.path() + "/ORVEX.DAT", p.bytes());
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("You are beginning a new Notes file.")) << t.lastCapture;
  EXPECT_TRUE(mouseFlagBecomes(t, "1"));
  click(t, 0);  // a left click: Enter
  ASSERT_TRUE(t.waitForText("Notes on Ann Lee")) << t.lastCapture;
  // The editor waits for keys with buttons as keys (left Enter, right Esc): reports stay on.
  EXPECT_TRUE(mouseFlagBecomes(t, "1"));
  t.sendKeys("M-q");
  ASSERT_TRUE(t.waitForText("Quit Editor?")) << t.lastCapture;
  EXPECT_TRUE(mouseFlagBecomes(t, "1"));
  click(t, 2);  // a right click: Esc, back to the text
  ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("Quit Editor?") == std::string::npos; },
                        std::chrono::milliseconds(5000)))
      << t.lastCapture;
  t.sendKeys("M-q");
  ASSERT_TRUE(t.waitForText("Quit Editor?")) << t.lastCapture;
  EXPECT_TRUE(mouseFlagBecomes(t, "1"));
  // The question starts on No: the pointer moved seven columns to the left takes the bar to
  // Yes, and a left click answers it.
  t.sendBytes("\x1b[<35;40;12M");
  ::usleep(300000);
  t.sendBytes("\x1b[<35;33;12M");
  ::usleep(300000);
  click(t, 0, 33);
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  EXPECT_TRUE(mouseFlagBecomes(t, "0"));
}

// In the list of lesson plans the pointer moved two rows down moves the bar one item down; a
// left click opens the item under the bar.
TEST(MouseE2E, MovementMovesTheBarOfTheListAndAClickOpensTheItem) {
  SKIP_WITHOUT_TMUX();
  TempDir home, data;
  writeFileBytes(data.path() + "/MATH7.001", "MATH7.001     Fractions\r\nHalves\r\n");
  writeFileBytes(data.path() + "/MATH7.002", "MATH7.002     Decimals\r\nTenths\r\n");
  HostParameters p = mouseRequest(4);
  writeFileBytes(home.path() + "/ORVEX.DAT", p.bytes());
  TmuxSession t(hostCommand(home.path(), data.path()));
  ASSERT_TRUE(t.waitForText("MATH7.002     Decimals")) << t.lastCapture;
  EXPECT_TRUE(mouseFlagBecomes(t, "1"));
  for (int row : {10, 12, 14}) {  // the first report only says where the pointer is
    t.sendBytes("\x1b[<35;40;" + std::to_string(row) + "M");
    ::usleep(300000);
  }
  click(t, 0, 40, 14);
  ASSERT_TRUE(t.waitForText("Tenths")) << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("MATH7.002"), std::string::npos) << t.lastCapture;
}

}  // namespace
}  // namespace orvex::test
