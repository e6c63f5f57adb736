// The real binary in a real terminal (tmux): keys as terminals send them, glyphs and
// colours as they arrive, and the terminal put back on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "e2e/tmux_session.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

// Skips rather than fails on machines without tmux; each test uses it before any TmuxSession is
// made.
#define SKIP_WITHOUT_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// The binary in key-test mode under the given TERM, with extra holding further VAR=value pairs;
// env applies them in order, so an ORVEX_KEYTEST in extra replaces the 1. The echo and sleep keep
// the window open after the program ends, so its last screen and the FINISHED marker can still be
// captured.
std::string keyTestCommand(const std::string& term, const std::string& extra = "") {
  return "env TERM=" + term + " ORVEX_KEYTEST=1 " + extra + " " + shellQuote(ORVEX_BINARY) +
         "; echo FINISHED; sleep 60";
}

// The text of row `row` (1-based) of a capture.
std::string rowOf(const std::string& capture, int row) {
  // Counts lines from 1; a row past the end gives an empty string, so row 3 of "a\nb" is "".
  std::istringstream in(capture);
  std::string line;
  for (int r = 1; std::getline(in, line); ++r)
    if (r == row) return line;
  return "";
}

// Returns the number after "pid " on row 2, or -1 when that text never appears or row 2 holds no
// number; tests assert it is positive before typing or signalling.
int pidShown(TmuxSession& t) {
  if (!t.waitForText("pid ")) return -1;
  std::smatch m;
  std::string row = rowOf(t.lastCapture, 2);
  if (!std::regex_search(row, m, std::regex("pid ([0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

struct KeyCase {
  const char* keys;  // send-keys arguments
  const char* shown;  // what the key test lists
};

// Every key of the measured table, and the other keys the program uses.
const KeyCase kKeys[] = {
    {"M-s", "ch=0 scan=31 mods=8"},     {"M-q", "ch=0 scan=16 mods=8"},
    {"M-S", "ch=0 scan=31 mods=10"},    {"M-m", "ch=0 scan=50 mods=8"},
    {"M-u", "ch=0 scan=22 mods=8"},     {"S-Up", "ch=0 scan=72 mods=2"},
    {"S-Down", "ch=0 scan=80 mods=2"},  {"Up", "ch=0 scan=72 mods=0"},
    {"Down", "ch=0 scan=80 mods=0"},    {"Left", "ch=0 scan=75 mods=0"},
    {"Right", "ch=0 scan=77 mods=0"},   {"C-Home", "ch=0 scan=119 mods=4"},
    {"C-End", "ch=0 scan=117 mods=4"},  {"Home", "ch=0 scan=71 mods=0"},
    {"End", "ch=0 scan=79 mods=0"},     {"F1", "ch=0 scan=59 mods=0"},
    {"F3", "ch=0 scan=61 mods=0"},      {"C-F3", "ch=0 scan=96 mods=4"},
    {"F5", "ch=0 scan=63 mods=0"},      {"F7", "ch=0 scan=65 mods=0"},
    {"F8", "ch=0 scan=66 mods=0"},      {"F9", "ch=0 scan=67 mods=0"},
    {"F10", "ch=0 scan=68 mods=0"},     {"S-F1", "ch=0 scan=84 mods=2"},
    {"Escape", "ch=27 scan=1 mods=0"},  {"BSpace", "ch=8 scan=14 mods=0"},
    {"IC", "ch=0 scan=82 mods=0"},      {"DC", "ch=0 scan=83 mods=0"},
    {"PPage", "ch=0 scan=73 mods=0"},   {"NPage", "ch=0 scan=81 mods=0"},
    {"C-PPage", "ch=0 scan=132 mods=4"}, {"C-NPage", "ch=0 scan=118 mods=4"},
    {"C-Left", "ch=0 scan=115 mods=4"}, {"C-Right", "ch=0 scan=116 mods=4"},
    {"S-Left", "ch=0 scan=75 mods=2"},  {"S-Home", "ch=0 scan=71 mods=2"},
    {"Tab", "ch=9 scan=15 mods=0"},     {"Enter", "ch=13 scan=28 mods=0"},
    {"C-h", "ch=8 scan=14 mods=0"},     {"BTab", "ch=0 scan=15 mods=2"},
    {"C-q", "ch=17 scan=16 mods=4"},    {"a", "ch=97 scan=30 mods=0"},
    {"-l é", "ch=130 scan=0 mods=0"},   {"-l ╔", "ch=201 scan=0 mods=0"},
};

// Each TEST_P runs once for every TERM value in the INSTANTIATE call below.
class TerminalE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalE2E, EveryKeyArrivesAsItsPcCode) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(keyTestCommand(GetParam()));
  ASSERT_GT(pidShown(t), 0) << t.lastCapture;
  int n = 0;
  // Keys go one at a time and row 8 shows the newest event, so the nth key must appear there as
  // "#n " and its code. In the table every M- key lists mods=8, S- 2, C- 4, and M-S 10.
  for (const KeyCase& k : kKeys) {
    t.sendKeys(k.keys);
    std::string want = "#" + std::to_string(++n) + " " + k.shown;
    // Waiting only for the "#n " prefix lets a wrong code fail at the EXPECT_EQ with both lines
    // shown instead of timing out; the ASSERT stops the loop because one lost key would shift
    // every later number.
    bool got = t.waitFor([&](const std::string& s) { return rowOf(s, 8).rfind("#" + std::to_string(n) + " ", 0) == 0; });
    ASSERT_TRUE(got) << k.keys << "\n" << t.lastCapture;
    EXPECT_EQ(rowOf(t.lastCapture, 8), want) << k.keys;
  }
}

TEST_P(TerminalE2E, BoxGlyphsAndBrightColoursArrive) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(keyTestCommand(GetParam()));
  // The capture keeps colours so row 3 still holds its SGR sequences for hasSgr.
  ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("╔═══╗") != std::string::npos; },
                        std::chrono::milliseconds(5000), true))
      << t.lastCapture;
  std::string box = rowOf(t.lastCapture, 3);
  // n matches only as a whole SGR parameter: after "ESC [" or a ';' and before ';' or 'm'. So "33"
  // is found in "ESC[1;33;44m" but not in "ESC[133m".
  auto hasSgr = [&](const std::string& n) {
    return std::regex_search(box, std::regex("\x1b\\[([0-9;]*;)?" + n + "[;m]"));
  };
  if (std::string(GetParam()) == "linux") {
    // Eight colours: bold brightens the yellow, blink the blue.
    EXPECT_TRUE(hasSgr("1") && hasSgr("33") && hasSgr("5") && hasSgr("44")) << box;
  } else {
    // Yellow on bright blue: SGR 93 and 104 before the glyphs.
    EXPECT_TRUE(hasSgr("93") && hasSgr("104")) << box;
  }
  EXPECT_NE(rowOf(t.lastCapture, 4).find("║∙↑↓║"), std::string::npos);
  EXPECT_NE(rowOf(t.lastCapture, 6).find("été"), std::string::npos);
  // While running, the window is on the alternate screen with cursor hidden and autowrap off, the
  // opposite of the "0 1 1" that RestoreE2E expects afterwards.
  EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{wrap_flag}"), "1 0 0");
}

TEST_P(TerminalE2E, PasteArrivesAsOneEventWithItsText) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(keyTestCommand(GetParam()));
  ASSERT_GT(pidShown(t), 0);
  // An Esc, a colour sequence and a CR inside the paste; a curly quote; a key after it.
  t.sendBytes("\x1b[200~x\x1b\x1b[31m\ry\xe2\x80\x99\x1b[201~z");
  // Waiting for #2 means both the paste and the z were handled before the capture is checked.
  ASSERT_TRUE(t.waitForText("#2 ")) << t.lastCapture;
  // The whole paste is one event: x and y kept, the CR shown as |, the curly quote as a plain
  // quote, with one replaced and two left out; the z after the end marker is a separate event #2.
  EXPECT_NE(t.lastCapture.find("#1 paste replaced=1 unknown=0 left-out=2 text=x|y'"), std::string::npos)
      << t.lastCapture;
  EXPECT_NE(t.lastCapture.find("#2 ch=122 scan=44 mods=0"), std::string::npos);
  EXPECT_EQ(t.lastCapture.find("#3 "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalE2E, ::testing::Values("xterm-256color", "screen-256color", "linux"),
                         [](const auto& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so "xterm-256color" becomes "xterm_256color".
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The terminal state a shell sees after the program ended one way or another.
class RestoreE2E : public ::testing::Test {
 protected:
  // Saves stty -g before and after the program, and its exit status, in the temp dir so
  // expectRestored can compare modes and see how it ended.
  std::string command(const std::string& env) {
    return "stty -g > " + dir.path() + "/before; env TERM=xterm-256color " + env + " " +
           shellQuote(ORVEX_BINARY) + "; echo status=$? > " + dir.path() + "/status; stty -g > " +
           dir.path() + "/after; echo FINISHED; sleep 60";
  }
  void expectRestored(TmuxSession& t, const std::string& status) {
    // FINISHED is echoed only after all three files are written, so reading them is only valid
    // after this wait.
    ASSERT_TRUE(t.waitForText("FINISHED")) << t.lastCapture;
    EXPECT_EQ(readFileBytes(dir.path() + "/status"), "status=" + status + "\n");
    EXPECT_EQ(readFileBytes(dir.path() + "/before"), readFileBytes(dir.path() + "/after"));
    // Normal screen, cursor on, autowrap on, no mouse reports, no application keys.
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{wrap_flag} #{mouse_any_flag} #{keypad_cursor_flag}"),
              "0 1 1 0 0");
  }
  TempDir dir;
};

TEST_F(RestoreE2E, AfterEsc) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(command(""));
  // The start screen's frame with the clock at columns 69-78 of the top row.
  const std::regex clock("^╔(═){67} [ 1][0-9]:[0-5][0-9] [ap]m ═╗$");
  ASSERT_TRUE(t.waitFor([&](const std::string& s) { return std::regex_match(rowOf(s, 1), clock); }))
      << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  t.sendKeys("Escape");
  // Status 0: Esc ends the program normally.
  expectRestored(t, "0");
}

TEST_F(RestoreE2E, AfterSigterm) {
  SKIP_WITHOUT_TMUX();
  // The mouse key-test mode turns mouse reports on, so the restore check proves they are switched
  // off again.
  TmuxSession t(command("ORVEX_KEYTEST=mouse"));
  int pid = pidShown(t);
  ASSERT_GT(pid, 0) << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "1 1");
  kill(pid, SIGTERM);
  // 143 is 128 + 15, the shell's status for a child ended by SIGTERM: the program must restore the
  // terminal and still die by that signal rather than exit.
  expectRestored(t, "143");
}

TEST_F(RestoreE2E, AfterACrashSignal) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(command("ORVEX_KEYTEST=1"));
  int pid = pidShown(t);
  ASSERT_GT(pid, 0) << t.lastCapture;
  kill(pid, SIGSEGV);
  // 139 is 128 + 11, SIGSEGV: the terminal must be restored on a crash signal too.
  expectRestored(t, "139");
}

TEST_F(RestoreE2E, ContinueAfterAStopTakesTheTerminalAgainAndRepaints) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(command("ORVEX_KEYTEST=1"));
  int pid = pidShown(t);
  ASSERT_GT(pid, 0) << t.lastCapture;
  // SIGSTOP cannot be caught, so the program gets no chance to restore anything before it stops.
  kill(pid, SIGSTOP);
  // While it is stopped another program uses the terminal: main screen, cleared.
  std::string pts = t.display("#{pane_tty}");
  ASSERT_FALSE(pts.empty());
  writeFileBytes(pts, "\x1b[?1049l\x1b[2J\x1b[?25hsomething else");
  ASSERT_TRUE(t.waitForText("something else"));
  kill(pid, SIGCONT);
  // After SIGCONT the program must take the alternate screen again, hide the cursor and repaint
  // the box.
  ASSERT_TRUE(t.waitForText("╔═══╗")) << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag}"), "1 0");
  // A key after the resume proves input works again.
  t.sendKeys("k");
  EXPECT_TRUE(t.waitForText("#1 ch=107"));
  kill(pid, SIGTERM);
  expectRestored(t, "143");
}

TEST(TerminalE2EMore, MouseReportsMoveThePointer) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(keyTestCommand("xterm-256color", "ORVEX_KEYTEST=mouse"));
  ASSERT_GT(pidShown(t), 0);
  // SGR mouse reports are ESC [ < button ; column ; row, ending M for press and m for release; 35
  // is motion with no button, listed row first as 13 41 with "--".
  t.sendBytes("\x1b[<35;41;13M");
  EXPECT_TRUE(t.waitForText("mouse 13 41 --")) << t.lastCapture;
  t.sendBytes("\x1b[<0;41;16M");
  EXPECT_TRUE(t.waitForText("mouse 16 41 L-")) << t.lastCapture;
  // Releasing the left button and pressing the right one at column 3, row 4 gives "-R".
  t.sendBytes("\x1b[<0;41;16m\x1b[<2;3;4M");
  EXPECT_TRUE(t.waitForText("mouse 4 3 -R")) << t.lastCapture;
  // A fresh capture: no mouse report may ever be listed as a key event.
  EXPECT_EQ(t.capture().find("#1 "), std::string::npos);  // never a key
}

TEST(TerminalE2EMore, SmallTerminalShowsANoticeAndResizeRepaints) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(keyTestCommand("xterm-256color"));
  ASSERT_GT(pidShown(t), 0);
  // 20 rows by 60 columns is below the 80x25 the notice asks for.
  t.resize(20, 60);
  ASSERT_TRUE(t.waitForText("orvex needs 80x25 - enlarge the window")) << t.lastCapture;
  EXPECT_NE(rowOf(t.lastCapture, 3).find("╔═══╗"), std::string::npos);
  t.sendKeys("x");  // keys still work
  ASSERT_TRUE(t.waitForText("#1 ch=120"));
  t.resize(25, 80);
  // Both must hold: the notice gone and the earlier key line repainted by the resize.
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    return s.find("enlarge") == std::string::npos && s.find("#1 ch=120") != std::string::npos;
  })) << t.lastCapture;
  EXPECT_NE(rowOf(t.lastCapture, 2).find("rows 25"), std::string::npos);
}

TEST(TerminalE2EMore, ChildProgramGetsThePushedKeysAndTheScreenComesBack) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  std::string script = dir.path() + "/manual";
  // The script reads two lines from its terminal and writes them joined by | to dir/got, showing
  // which keys the program pushed to the child.
  writeFileBytes(script, "#!/bin/sh\nread a\nread b\nprintf '%s|%s' \"$a\" \"$b\" > " + dir.path() + "/got\n");
  // sh runs the file directly only if it is executable.
  chmod(script.c_str(), 0755);
  TmuxSession t(keyTestCommand("xterm-256color", "ORVEX_KEYTEST_CHILD=" + shellQuote(script)));
  ASSERT_GT(pidShown(t), 0);
  t.sendKeys("F11");
  ASSERT_TRUE(t.waitForText("child ran 1")) << t.lastCapture;
  // The child got "hi" as its first line and the Up-arrow sequence ESC [ A as its second.
  EXPECT_EQ(readFileBytes(dir.path() + "/got"), "hi|\x1b[A");
  EXPECT_NE(t.lastCapture.find("╔═══╗"), std::string::npos);
  EXPECT_EQ(t.display("#{alternate_on}"), "1");
  t.sendKeys("z");
  EXPECT_TRUE(t.waitForText("#1 ch=122 scan=44"));
  // A program that is neither native nor has a runner is not started.
  TmuxSession u(keyTestCommand("xterm-256color", "ORVEX_KEYTEST_CHILD=/etc/hostname"));
  ASSERT_GT(pidShown(u), 0);
  u.sendKeys("F11");
  EXPECT_TRUE(u.waitForText("child ran 0")) << u.lastCapture;
}

}  // namespace
}  // namespace orvex::test
