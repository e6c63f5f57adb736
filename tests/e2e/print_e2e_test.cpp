// Alt-P in the real program with a printer command that never takes its input: the
// "Printing..." box answers a key at once, the editor comes back, and the command is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "output/test_env.h"
#include "support/processes.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;

TEST(PrintE2E, AKeyEndsAPrintoutToACommandThatNeverReads) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // exec: the window's process is the program itself.
  TmuxSession t("cd " + shellQuote(dir.path()) + " && exec env TERM=xterm-256color ORVEX_DRIVE_C=" +
                shellQuote(dir.path()) + " ORVEX_LPT1='|sleep 1000' " + shellQuote(ORVEX_BINARY));
  const int program = std::atoi(t.display("#{pane_pid}").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(beginNewDocument(t, "Note")) << t.lastCapture;
  t.sendKeys("H e l l o");
  ASSERT_TRUE(t.waitForText("Hello")) << t.lastCapture;

  t.sendKeys("M-p");
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    return s.find("Ready To Print") != std::string::npos ||
           s.find("Near Letter Quality") != std::string::npos;
  })) << t.lastCapture;
  if (t.lastCapture.find("Near Letter Quality") != std::string::npos) {
    t.sendKeys("Enter");
    ASSERT_TRUE(t.waitForText("Ready To Print")) << t.lastCapture;
  }
  t.sendKeys("Enter");
  ASSERT_TRUE(t.waitForText("Press any key to abort.")) << t.lastCapture;
  std::vector<int> children = childrenOf(program);
  ASSERT_EQ(children.size(), 1u);
  const int command = children[0];
  EXPECT_EQ(commandLineOf(command), "sleep 1000");

  t.sendKeys("a");
  EXPECT_TRUE(t.waitFor(
      [](const std::string& s) {
        return s.find("Printing...") == std::string::npos && s.find("Hello") != std::string::npos;
      },
      1000ms))
      << t.lastCapture;
  EXPECT_EQ(t.lastCapture.find("ERROR PRINTING"), std::string::npos) << t.lastCapture;
  // The command is stopped and reaped: not even a zombie is left.
  EXPECT_TRUE(childrenOf(program).empty());
  EXPECT_TRUE(processEnded(command));
  // The editor takes keys again.
  t.sendKeys("X");
  EXPECT_TRUE(t.waitForText("HelloX")) << t.lastCapture;
}

}  // namespace
}  // namespace orvex::test
