// F1 in the real program: the online manual, a script with its run bit, runs in the terminal
// with the topic keys typed into it first, and the editor's screen comes back afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/tmux_session.h"
#include "output/test_env.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;

TEST(ManualE2E, F1RunsTheManualAtTheDocumentTopic) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string keys = dir.path() + "/keys.txt";
  // Records what it reads (until half a second passes without a key), then ends.
  writeScript(dir.path() + "/Manual.exe",
              "stty raw -echo min 0 time 5\ndd bs=1 count=64 of=" + shellQuote(keys) +
                  " 2>/dev/null\n");
  TmuxSession t("cd " + shellQuote(dir.path()) + " && env TERM=xterm-256color ORVEX_DRIVE_C=" +
                shellQuote(dir.path()) + " " + shellQuote(ORVEX_BINARY) + "; sleep 60");
  ASSERT_TRUE(beginNewDocument(t, "Note")) << t.lastCapture;
  const std::string before = t.capture();

  t.sendKeys("F1");
  std::string got;
  for (auto waited = 0ms; waited < 5000ms && got.size() < 22; waited += 50ms) {
    std::this_thread::sleep_for(50ms);
    got = readFileBytes(keys);
  }
  std::string up7;
  for (int i = 0; i < 7; ++i) up7 += "\x1b[A";
  // Enter arrives as CR, or as LF when the pseudo-terminal's input mapping took it before
  // the manual set its own mode.
  EXPECT_TRUE(got == up7 + "\r" || got == up7 + "\n") << got;
  EXPECT_TRUE(t.waitFor([&](const std::string& s) { return s == before; })) << t.lastCapture;
}

}  // namespace
}  // namespace orvex::test
