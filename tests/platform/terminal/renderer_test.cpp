#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/terminal/glyphs.h"
#include "platform/terminal/vterm_screen.h"

namespace orvex {
namespace {

const TerminalCaps k80x25{25, 80, false};

VideoBuffer patterned(int rows = 25) {
  VideoBuffer s(rows);
  for (int r = 1; r <= rows; ++r) {
    std::string text = "row " + std::to_string(r) + " ";
    while (text.size() < 80) text += static_cast<char>('a' + (r + text.size()) % 26);
    s.writeText(r, 1, text, static_cast<uint8_t>(r % 8 * 16 + (r % 15) + 1));
  }
  return s;
}

size_t count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

TEST(Renderer, NothingChangedSendsNothing) {
  VideoBuffer s = patterned();
  Renderer r;
  EXPECT_FALSE(r.frame(s, s.takeScrolls(), k80x25).empty());
  EXPECT_EQ(r.frame(s, s.takeScrolls(), k80x25), "");
}

TEST(Renderer, TypingOneCharacterSendsOnlyThatCell) {
  VideoBuffer s = patterned();
  s.locate(1, 1);
  Renderer r;
  r.frame(s, s.takeScrolls(), k80x25);
  uint8_t attr = s.at(10, 20).attr;
  s.writeText(10, 20, "X", attr);
  s.locate(10, 21);
  // A cursor move, the background of row 10 (row 25's colour was the last one sent, with
  // the same foreground), the character; the cursor is then where it belongs.
  EXPECT_EQ(r.frame(s, s.takeScrolls(), k80x25), "\x1b[10;20H\x1b[42mX");
  // The next character in the same colour is one byte.
  s.writeText(10, 21, "Y", attr);
  s.locate(10, 22);
  EXPECT_EQ(r.frame(s, s.takeScrolls(), k80x25), "Y");
  // Two changes apart in a row: two runs, each with its own move; the cursor stays put,
  // so it is saved and restored rather than moved back.
  s.writeText(10, 30, "P", attr);
  s.writeText(10, 40, "Q", attr);
  s.locate(10, 22);
  EXPECT_EQ(r.frame(s, s.takeScrolls(), k80x25), "\x1b" "7\x1b[8CP\x1b[9CQ\x1b" "8");
}

TEST(Renderer, TypedCharacterWithStatusDigitsElsewhere) {
  // The editor's case: a character typed under the cursor, and the column digits in the
  // status field on row 1 in other colours. The character goes first (no move), then the
  // digits between a save and a restore of cursor and colour.
  VideoBuffer s(25);
  const uint8_t text = makeAttribute(15, 1), status = makeAttribute(14, 3);
  s.writeText(1, 70, "Col 12", status);
  s.writeText(5, 1, std::string(80, ' '), text);
  s.locate(5, 12);
  Renderer r;
  r.frame(s, {}, k80x25);
  std::string sent;
  for (int col = 12; col < 20; ++col) {
    s.writeText(5, col, "a", text);
    s.writeText(1, 74, std::to_string(col + 1), status);
    s.locate(5, col + 1);
    sent = r.frame(s, {}, k80x25);
    // The first one also sets the text colour (the last row painted was another colour).
    if (col > 12) {
      EXPECT_LE(sent.size(), 24u) << sent;
    }
  }
  EXPECT_EQ(sent, "a\x1b" "7\x1b[1;74H\x1b[93;46m20\x1b" "8");  // 19 -> 20
}

TEST(Renderer, ShortGapsInOneColourAreSentAgainRatherThanSteppedOver) {
  // The status field after Enter: "3,15" becomes "4,7 ". The unchanged comma costs one byte
  // sent again against three for a cursor step.
  VideoBuffer s(25);
  const uint8_t status = makeAttribute(0, 3);
  s.writeText(25, 72, "3,15  ", status);
  s.locate(5, 7);
  Renderer r;
  r.frame(s, {}, k80x25);
  s.writeText(25, 72, "4,7   ", status);
  s.locate(6, 7);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[25;72H\x1b[30;46m4,7 \x1b[6;7H");
  // Gaps of up to three cells are filled; one in another colour, one of a multi-byte glyph
  // or a wider one is stepped over.
  s.writeText(25, 1, std::string(40, ' '), status);
  s.writeText(25, 1, "ab", status);
  s.writeText(25, 3, "-", makeAttribute(15, 1));
  s.writeText(25, 4, "c", status);
  s.writeText(25, 10, "p\xcdq", status);
  s.writeText(25, 20, "r   s", status);
  s.writeText(25, 30, "t    u", status);
  r.frame(s, {}, k80x25);
  s.writeText(25, 1, "X", status);
  s.writeText(25, 4, "Y", status);
  s.writeText(25, 10, "P\xcdQ", status);
  s.writeText(25, 20, "R   S", status);
  s.writeText(25, 30, "T    U", status);
  EXPECT_EQ(r.frame(s, {}, k80x25),
            "\x1b"
            "7\x1b[25HX\x1b[2CY\x1b[5CP\x1b[CQ\x1b[7CR   S\x1b[5CT\x1b[4CU\x1b"
            "8");
}

TEST(Renderer, CursorMovesAndShapesWithoutRedrawing) {
  VideoBuffer s(25);
  Renderer r;
  r.frame(s, {}, k80x25);
  s.locate(5, 7);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[5;7H");
  s.setCursorShape(cursor::kBlock);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[1 q");
  s.setCursorShape(cursor::kLowerHalf);  // no half block on a terminal: stays a block
  EXPECT_EQ(r.frame(s, {}, k80x25), "");
  s.setCursorShape(cursor::kUnderline);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[3 q");
  s.setCursorVisible(false);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[?25l");
  s.setCursorVisible(true);
  EXPECT_EQ(r.frame(s, {}, k80x25), "\x1b[?25h");
}

TEST(Renderer, BeepsRingOnceAFrame) {
  VideoBuffer s(25);
  Renderer r;
  r.frame(s, {}, k80x25);
  EXPECT_EQ(r.frame(s, {}, k80x25, 3), "\a");
}

TEST(Renderer, LinuxConsoleUsesBoldBlinkAndItsOwnCursorShapes) {
  TerminalCaps linux{25, 80, true};
  VideoBuffer s(25);
  s.setBlink(false);
  s.writeText(1, 1, "a", makeAttribute(14, 9));  // yellow on bright blue
  s.setCursorShape(cursor::kLowerHalf);
  Renderer r;
  std::string bytes = r.frame(s, {}, linux);
  EXPECT_NE(bytes.find("\x1b[0;1;5;33;44ma"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[?4c"), std::string::npos);
  EXPECT_EQ(bytes.find(" q"), std::string::npos);
}

TEST(Renderer, ResizeOrForgetRepaintsEverything) {
  VideoBuffer s = patterned();
  Renderer r;
  std::string first = r.frame(s, {}, k80x25);
  TerminalCaps bigger{30, 100, false};
  std::string again = r.frame(s, {}, bigger);
  EXPECT_EQ(again.find("\x1b[0m\x1b[2J"), 0u);
  EXPECT_EQ(count(again, "\x1b[2J"), 1u);
  EXPECT_EQ(again.size(), first.size());
  r.forget();
  EXPECT_EQ(r.frame(s, {}, bigger), again);
}

#ifdef ORVEX_HAVE_VTERM

// What the emulator shows must be the buffer: glyph, colour and blink of every cell.
void expectShows(const test::VtermScreen& term, const VideoBuffer& s, int rows, int cols,
                 bool linuxConsole = false) {
  static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const Cell& c = s.at(row, col);
      test::ShownCell shown = term.cell(row, col);
      char32_t glyph = cp437ToUnicode(c.ch);
      int fg = c.attr & 15, bg = (c.attr >> 4) & 7;
      bool high = (c.attr & 0x80) != 0;
      int wantFg = linuxConsole ? ansi[fg & 7] : ansi[fg & 7] + (fg & 8);
      int wantBg = ansi[bg] + ((high && !s.blink() && !linuxConsole) ? 8 : 0);
      ASSERT_EQ(shown.ch == 0 ? U' ' : shown.ch, glyph) << row << "," << col;
      ASSERT_EQ(shown.fg, wantFg) << row << "," << col;
      ASSERT_EQ(shown.bg, wantBg) << row << "," << col;
      ASSERT_EQ(shown.blink, high && (s.blink() || linuxConsole)) << row << "," << col;
      ASSERT_EQ(shown.bold, linuxConsole && fg >= 8) << row << "," << col;
    }
  }
}

TEST(RendererVterm, EveryGlyphAndAttributeArrives) {
  for (bool blink : {true, false}) {
    VideoBuffer s(25);
    s.setBlink(blink);
    // 16 rows of all 256 bytes and all 256 attributes, shifted so each pairs differently.
    for (int row = 1; row <= 16; ++row)
      for (int col = 1; col <= 80; ++col) {
        int i = (row - 1) * 80 + col - 1;
        s.at(row, col) = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i * 7) % 256)};
      }
    s.writeText(20, 1, "\xc9\xcd\xcd\xbb \xba\xf9\xba \xc8\xcd\xcd\xbc \x18\x19", 0x9E);
    Renderer r;
    test::VtermScreen term(25, 80);
    term.write(r.frame(s, {}, k80x25));
    expectShows(term, s, 25, 80);
    EXPECT_EQ(term.rowText(20, 1, 16), "╔══╗ ║∙║ ╚══╝ ↑↓");
  }
}

TEST(RendererVterm, LinuxConsoleColours) {
  VideoBuffer s(25);
  for (int col = 1; col <= 80; ++col) s.at(3, col) = Cell{'x', static_cast<uint8_t>(col * 3)};
  s.setBlink(false);
  TerminalCaps linux{25, 80, true};
  Renderer r;
  test::VtermScreen term(25, 80);
  term.write(r.frame(s, {}, linux));
  expectShows(term, s, 25, 80, true);
}

TEST(RendererVterm, ScrollOfAFullWidthRegionIsSentAsATerminalScroll) {
  VideoBuffer s = patterned();
  Renderer r;
  test::VtermScreen term(25, 80);
  term.write(r.frame(s, s.takeScrolls(), k80x25));
  s.scrollUp(3, 1, 24, 80, 1);
  s.writeText(24, 1, "the new last line", 0x1F);
  std::string bytes = r.frame(s, s.takeScrolls(), k80x25);
  EXPECT_NE(bytes.find("\x1b[3;24r"), std::string::npos) << bytes;
  EXPECT_LT(bytes.size(), 80u + 60u);  // the freed row and the scroll, nothing else
  term.write(bytes);
  expectShows(term, s, 25, 80);

  s.scrollDown(2, 1, 25, 80, 3);
  s.writeText(2, 1, "three new rows at the top", 0x2E);
  bytes = r.frame(s, s.takeScrolls(), k80x25);
  EXPECT_LT(bytes.size(), 3 * 80u + 80u);
  term.write(bytes);
  expectShows(term, s, 25, 80);
}

// Enter at the end of a document inserts a line above rows that all look alike (the
// window's border and blanks): the terminal already shows the result, so no scroll is sent.
TEST(RendererVterm, ScrollOfRowsThatLookAlikeSendsNothing) {
  VideoBuffer s(25);
  for (int row = 3; row <= 24; ++row) {
    s.writeText(row, 7, std::string(1, '\xBA'), 0x1E);
    s.writeText(row, 8, std::string(66, ' '), 0x1E);
    s.writeText(row, 74, std::string(1, '\xBA'), 0x1E);
  }
  s.writeText(3, 8, "the last line of the document", 0x1E);
  Renderer r;
  test::VtermScreen term(25, 80);
  term.write(r.frame(s, s.takeScrolls(), k80x25));
  s.scrollDown(4, 1, 24, 80, 1);
  s.writeText(4, 1, std::string(80, ' '), 0x07);
  s.writeText(4, 7, std::string(1, '\xBA'), 0x1E);
  s.writeText(4, 8, std::string(66, ' '), 0x1E);
  s.writeText(4, 74, std::string(1, '\xBA'), 0x1E);
  s.locate(4, 8);
  std::string bytes = r.frame(s, s.takeScrolls(), k80x25);
  EXPECT_EQ(bytes.find('r'), std::string::npos) << bytes;
  EXPECT_LT(bytes.size(), 12u) << bytes;  // the cursor move only
  term.write(bytes);
  expectShows(term, s, 25, 80);
  // A region whose rows differ still goes out as a scroll.
  for (int row = 4; row <= 24; ++row)
    s.writeText(row, 8, std::string(60, static_cast<char>('a' + row)), 0x1E);
  term.write(r.frame(s, s.takeScrolls(), k80x25));
  s.scrollDown(4, 1, 24, 80, 1);
  s.writeText(4, 8, std::string(66, ' '), 0x1E);
  bytes = r.frame(s, s.takeScrolls(), k80x25);
  EXPECT_NE(bytes.find("\x1b[4;24r"), std::string::npos) << bytes;
  term.write(bytes);
  expectShows(term, s, 25, 80);
}

TEST(RendererVterm, CursorPositionVisibilityAndShape) {
  VideoBuffer s(25);
  s.locate(12, 34);
  s.setCursorShape(cursor::kUnderline);
  Renderer r;
  test::VtermScreen term(25, 80);
  term.write(r.frame(s, {}, k80x25));
  EXPECT_EQ(term.cursorRow(), 12);
  EXPECT_EQ(term.cursorCol(), 34);
  EXPECT_TRUE(term.cursorVisible);
  EXPECT_EQ(term.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  s.setCursorShape(cursor::kBlock);
  s.writeText(25, 75, "corner", 0x70);  // the bottom-right cell must not scroll the screen
  s.locate(1, 1);
  term.write(r.frame(s, {}, k80x25));
  EXPECT_EQ(term.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(term.cursorRow(), 1);
  EXPECT_EQ(term.cursorCol(), 1);
  expectShows(term, s, 25, 80);
}

TEST(RendererVterm, SmallTerminalShowsTheTopLeftAndANotice) {
  VideoBuffer s = patterned();
  Renderer r;
  TerminalCaps small{20, 60, false};
  test::VtermScreen term(20, 60);
  term.write("\x1b[?7l");
  term.write(r.frame(s, s.takeScrolls(), small));
  expectShows(term, s, 19, 60);
  std::string notice = Renderer::smallTerminalNotice(25);
  EXPECT_EQ(notice, "orvex needs 80x25 - enlarge the window");
  EXPECT_EQ(term.rowText(20, 1, static_cast<int>(notice.size())), notice);
  EXPECT_TRUE(term.cell(20, 1).reverse);
  // Changes keep arriving in the part that fits; a scroll reaching below it is redrawn.
  s.writeText(5, 10, "changed", 0x4F);
  s.scrollUp(1, 1, 25, 80, 2);
  term.write(r.frame(s, s.takeScrolls(), small));
  expectShows(term, s, 19, 60);
  EXPECT_EQ(term.rowText(20, 1, static_cast<int>(notice.size())), notice);
}

TEST(RendererVterm, RandomEditsAlwaysShowTheBuffer) {
  std::mt19937 rng(777);
  VideoBuffer s(25);
  Renderer r;
  test::VtermScreen term(25, 80);
  term.write("\x1b[?7l");
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
  for (int step = 0; step < 300; ++step) {
    int ops = pick(1, 4);
    for (int op = 0; op < ops; ++op) {
      switch (pick(0, 5)) {
        case 0: {
          std::string text(static_cast<size_t>(pick(1, 30)), ' ');
          for (char& c : text) c = static_cast<char>(pick(0, 255));
          s.writeText(pick(1, 25), pick(1, 80), text, static_cast<uint8_t>(pick(0, 255)));
          break;
        }
        case 1: {
          int top = pick(1, 25), bottom = pick(top, 25);
          s.scrollUp(top, 1, bottom, 80, pick(0, 4));
          break;
        }
        case 2: {
          int top = pick(1, 25), bottom = pick(top, 25);
          s.scrollDown(top, 1, bottom, 80, pick(0, 4));
          break;
        }
        case 3:
          s.paintAttributes(pick(1, 25), pick(1, 80), pick(1, 25), pick(1, 80), static_cast<uint8_t>(pick(0, 255)));
          break;
        case 4:
          s.setBlink(!s.blink());
          break;
        default:
          s.locate(pick(1, 25), pick(1, 80));
          s.setCursorVisible(pick(0, 3) != 0);
          break;
      }
    }
    term.write(r.frame(s, s.takeScrolls(), k80x25));
    expectShows(term, s, 25, 80);
    if (s.cursorVisible()) {
      ASSERT_EQ(term.cursorRow(), s.cursorRow());
      ASSERT_EQ(term.cursorCol(), s.cursorColumn());
    }
    ASSERT_EQ(term.cursorVisible, s.cursorVisible());
  }
}

#endif

}  // namespace
}  // namespace orvex
