// The whole program in a real terminal (tmux): the start screen of a run on its own with its
// frame and clock in their colours, the usage text, and runs started by the host.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "e2e/tmux_session.h"
#include "startup/parameter_bytes.h"
#include "support/tempdir.h"

namespace orvex::test {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

// One character cell of a coloured capture: its glyph (UTF-8) and SGR colours.
struct ShownCell {
  std::string glyph;
  int fg = 39;
  int bg = 49;
};

// The cells of a `capture-pane -e` text, row by row. Colours carry on from cell to cell and
// row to row until an SGR changes them, as the terminal keeps them.
std::vector<std::vector<ShownCell>> parseCapture(const std::string& text) {
  std::vector<std::vector<ShownCell>> rows(1);
  int fg = 39, bg = 49;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find_first_of("m", i + 2);
      if (end == std::string::npos) break;
      std::stringstream params(text.substr(i + 2, end - i - 2));
      std::string p;
      while (std::getline(params, p, ';')) {
        const int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0) fg = 39, bg = 49;
        else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) fg = n;
        else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) bg = n;
      }
      i = end + 1;
    } else {
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back({text.substr(i, len), fg, bg});
      i += len;
    }
  }
  return rows;
}

class StartupE2E : public ::testing::Test {
 protected:
  // The program in a folder of its own mapped as C:, with the shell's last word after it.
  std::string command(const std::string& arguments, const std::string& env = "") {
    return "cd " + shellQuote(dir.path()) + " && env TERM=xterm-256color ORVEX_DRIVE_C=" +
           shellQuote(dir.path()) + " " + env + " " + shellQuote(ORVEX_BINARY) + " " + arguments +
           "; echo FINISHED status=$?; sleep 60";
  }
  static std::string hostByte() { return "\"$(printf '\\352')\""; }
  std::string datPath() const { return dir.path() + "/ORVEX.DAT"; }

  // Waits for the clock at the end of the top row and returns the screen's cells.
  std::vector<std::vector<ShownCell>> waitForStartScreen(TmuxSession& t) {
    const std::regex clockRow("^╔(═){67} [ 1][0-9]:[0-5][0-9] [ap]m ═╗$");
    bool shown = t.waitFor([&](const std::string& s) {
      return std::regex_match(s.substr(0, s.find('\n')), clockRow);
    });
    EXPECT_TRUE(shown) << t.lastCapture;
    return parseCapture(t.capture(true));
  }

  TempDir dir;
};

TEST_F(StartupE2E, StandaloneStartScreenInColour) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(command(""));
  auto cells = waitForStartScreen(t);
  ASSERT_GE(cells.size(), 25u);
  ASSERT_EQ(cells[0].size(), 80u);
  // The frame: cyan on blue; the clock at columns 69-78: light green on blue.
  for (int col : {1, 2, 68, 79, 80}) {
    EXPECT_EQ(cells[0][col - 1].fg, 36) << col;
    EXPECT_EQ(cells[0][col - 1].bg, 44) << col;
  }
  for (int col = 69; col <= 78; ++col) {
    EXPECT_EQ(cells[0][col - 1].fg, 92) << col;
    EXPECT_EQ(cells[0][col - 1].bg, 44) << col;
  }
  EXPECT_EQ(cells[24][0].glyph, "╚");
  EXPECT_EQ(cells[24][79].glyph, "╝");
  EXPECT_EQ(cells[24][0].fg, 36);
  EXPECT_EQ(cells[12][0].glyph, "║");
  EXPECT_EQ(cells[12][1].bg, 44);  // white on blue inside
  EXPECT_EQ(t.display("#{alternate_on}"), "1");

  t.sendKeys("Escape");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
  EXPECT_FALSE(fileExists(datPath()));
}

TEST_F(StartupE2E, StandaloneOn50RowsAndWithoutColour) {
  SKIP_WITHOUT_TMUX();
  TmuxSession t(command("", "NO_COLOR=1"), 52);
  auto cells = waitForStartScreen(t);
  ASSERT_GE(cells.size(), 50u);
  EXPECT_EQ(cells[49][0].glyph, "╚");
  EXPECT_EQ(cells[48][0].glyph, "║");
  // Grey on black; the clock bright white.
  EXPECT_EQ(cells[0][0].fg, 37);
  EXPECT_EQ(cells[0][0].bg, 40);
  EXPECT_EQ(cells[0][70].fg, 97);
  EXPECT_EQ(cells[0][70].bg, 40);
  t.sendKeys("Escape");
  EXPECT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
}

TEST_F(StartupE2E, UsageTextBeforeAnyScreen) {
  const std::string out = shellOutput(shellQuote(ORVEX_BINARY) + " x?y </dev/null; echo status=$?");
  EXPECT_EQ(out.substr(0, 33), "\norvex [1|2|3|4] [P] [E] [M] [S]\n");
  EXPECT_NE(out.find("\n         Dear Nelly:      <- this line will.\n\nstatus=0\n"), std::string::npos) << out;
}

TEST_F(StartupE2E, HostRunEndsWithTheResultWritten) {
  SKIP_WITHOUT_TMUX();
  HostParameters p;
  p.texts[5] = "C:\\";   // dataDrive
  p.texts[6] = "C:\\";   // dataFolder
  p.texts[7] = "12-12-2026";
  p.texts[8] = "HIST";  // className
  writeFileBytes(datPath(), p.bytes());
  TmuxSession t(command(hostByte()));
  ASSERT_TRUE(t.waitForText("Pick/Begin Lesson Plan")) << t.lastCapture;
  t.sendKeys("Escape");
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  // The result word alone: what Esc in the list leaves in it is the list's own business.
  EXPECT_EQ(readFileBytes(datPath()).size(), 2u);
}

TEST_F(StartupE2E, HostRunWithAnUnusableFileLeavesTheScreenAlone) {
  SKIP_WITHOUT_TMUX();
  HostParameters p;
  p.integers[field::kScreenRows] = 0;
  writeFileBytes(datPath(), p.bytes());
  TmuxSession t("printf 'host screen\\n'; " + command(hostByte()));
  ASSERT_TRUE(t.waitForText("FINISHED status=0")) << t.lastCapture;
  EXPECT_EQ(t.lastCapture.substr(0, 12), "host screen\n") << t.lastCapture;
  EXPECT_EQ(readFileBytes(datPath()), std::string("\x1b\x00", 2));
}

}  // namespace
}  // namespace orvex::test
