/*
 * Tests lineInput, the field editor that reads keys from a keyboard and edits a fixed-width text
 * in place on a screen. The Field fixture sets the start position, cursor shape, fill character
 * and insert toggle. Its run method queues keys on FakeKeyboard and makes one lineInput call,
 * which lasts until an exit key. Table-driven tests check editing keys against a character mask,
 * the beep count on VideoBuffer, and the exit key, which is negative for extended keys. Later
 * tests cover pastes, must-fill, drawing and restoring the cursor.
 */
#include "platform/terminal/line_input.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/screen_check.h"

namespace orvex {
namespace {

using test::attrAt;
using test::textAt;

// Where the field starts on screen; the drawing tests read text and attributes back from this row
// and column.
constexpr int kRow = 5, kColumn = 10;

// A field editor on a fake screen and keyboard, with the program's options.
struct Field {
  // text is padded with blanks to the full width; length says how much of it counts as typed.
  explicit Field(int width, bool insert = true) : text(static_cast<size_t>(width), ' ') {
    keyboard.setToggles(Toggles{insert, false, false, false});
    screen.locate(kRow, kColumn);
    screen.setCursorShape(cursor::kUnderline);
    // Fill byte drawn in the unused positions; the drawing test expects eight of them before any
    // key.
    options.fill = '\xf9';
  }
  // The default mask 63 is 1+2+4+8+16+32, so every bit a case tests is set.
  void run(const std::string& keys, int mask = 63, bool mustFill = false) {
    keyboard.type(keys);
    // 0x1E is the attribute the field is drawn with, which attrAt checks in the drawing test;
    // exitKey receives the key that ended input.
    lineInput(screen, keyboard, options, text, length, mask, mustFill, 0x1E, exitKey);
  }
  // Only the first length characters were typed; the rest of text is padding.
  std::string typed() const { return text.substr(0, static_cast<size_t>(length)); }

  test::FakeClock clock;
  test::FakeKeyboard keyboard{clock};
  VideoBuffer screen;
  LineInputOptions options;
  std::string text;
  int length = 0;
  int exitKey = 0;
};

TEST(LineInput, EditingKeys) {
  struct Case {
    const char* name;
    int width;
    bool insert;
    int mask;
    const char* keys;
    const char* typed;
    int beeps;
  };
  // Each case starts from an empty field of the given width. beeps counts the keys that were
  // rejected or could not act, and every case must end with Enter as its exit key.
  const Case cases[] = {
      {"eleven letters, insert", 10, true, 1, "abcdefghijk<Enter>", "abcdefghij", 0},
      {"eleven letters, overtype", 10, false, 1, "abcdefghijk<Enter>", "abcdefghij", 0},
      {"insert into a full field", 3, true, 1, "abc<Home>x<Enter>", "abc", 0},
      {"digits only", 5, true, 2, "a7<Enter>", "7", 1},
      {"mask 0 takes nothing, silently", 5, true, 0, "a7 <Enter>", "", 0},
      {"space needs bit 32", 5, true, 3, "a b<Enter>", "ab", 1},
      {"other characters need bit 4", 5, true, 4 + 32, "a. /<Enter>", ". /", 1},
      {"high characters need bit 16", 5, true, 16, "<x82><xf9>a<Enter>", "\x82\xf9", 1},
      {"backspace at the start beeps", 5, true, 1, "<BS><Enter>", "", 1},
      {"left at the start is silent", 5, true, 1, "<Left>a<Enter>", "a", 0},
      {"backspace deletes before", 6, true, 1, "abc<Left><BS><Enter>", "ac", 0},
      {"ctrl-backspace acts as backspace", 6, true, 1, "abc<C-BS><Enter>", "ab", 0},
      {"del and ctrl-g delete at the cursor", 6, true, 1, "abcd<Home><Del><C-g><Enter>", "cd", 0},
      {"del at the end does nothing", 6, true, 1, "ab<Del><Enter>", "ab", 0},
      {"insert in the middle", 6, true, 1, "ac<Left>b<Enter>", "abc", 0},
      {"overtype in the middle", 6, false, 1, "ac<Left>b<Enter>", "ab", 0},
      {"right stops at the end", 6, true, 1, "ab<Home><Right><Right><Right>c<Enter>", "abc", 0},
      {"ctrl-s and ctrl-d move", 6, true, 1, "ac<C-s>b<C-d>d<Enter>", "abcd", 0},
      {"ctrl-q s and ctrl-q d", 8, true, 1, "abc<C-q>sX<C-q>dY<Enter>", "XabcY", 0},
      {"ctrl-q y clears to the end", 8, true, 1, "abcdef<Left><Left><Left><C-q>y<Enter>", "abc", 0},
      {"ctrl-q Y in capitals", 8, true, 1, "abcdef<Home><C-q>Y<Enter>", "", 0},
      {"ctrl-end clears to the end", 8, true, 1, "abcdef<Home><Right><C-End><Enter>", "a", 0},
      {"ctrl-y alone beeps", 8, true, 1, "abc<C-y><Enter>", "abc", 1},
      {"ctrl-q then an ordinary letter", 8, true, 1, "ab<C-q>c<Enter>", "abc", 0},
      {"word left", 20, true, 63, "one two three<C-Left>X<Enter>", "one two Xthree", 0},
      {"word left twice", 20, true, 63, "one two three<C-Left><C-Left>X<Enter>", "one Xtwo three", 0},
      {"word left to the start", 20, true, 63, "one  two<C-a><C-a><C-a>X<Enter>", "Xone  two", 0},
      {"word right", 20, true, 63, "one  two<Home><C-Right>X<Enter>", "one  Xtwo", 0},
      {"word right to the end", 20, true, 63, "one two<Home><C-f><C-f>X<Enter>", "one twoX", 0},
      {"tab beeps", 5, true, 63, "<Tab>a<Enter>", "a", 1},
      {"unknown extended keys beep", 5, true, 63, "<F1><Up>a<Enter>", "a", 2},
      {"ctrl-e x r c act as arrows and pages", 5, true, 63, "<C-e><C-x><C-r><C-c><Enter>", "", 4},
  };
  // A fresh Field for each case, so toggles, beeps and screen content don't carry over.
  for (const Case& c : cases) {
    Field f(c.width, c.insert);
    f.run(c.keys, c.mask);
    EXPECT_EQ(f.typed(), c.typed) << c.name;
    EXPECT_EQ(f.screen.beepCount(), c.beeps) << c.name;
    EXPECT_EQ(f.exitKey, 13) << c.name;
    // text keeps its width in every case, even after deletes and clears.
    EXPECT_EQ(f.text.size(), static_cast<size_t>(c.width)) << c.name;
  }
}

TEST(LineInput, ClearedPositionsBecomeBlanks) {
  Field f(6);
  f.run("abcdef<Home><Right><Right><C-End><Enter>");
  // Cleared positions become blanks in text itself; the fill byte is only drawn, never stored.
  EXPECT_EQ(f.text, "ab    ");
}

TEST(LineInput, FullBeepWhenTypingPastTheEnd) {
  Field f(3, false);
  // With fullBeep set, a key typed into a full field beeps; without it, the eleven-letter cases
  // above stay silent.
  f.options.fullBeep = true;
  f.run("abcd<Enter>");
  EXPECT_EQ(f.typed(), "abc");
  EXPECT_EQ(f.screen.beepCount(), 1);
}

TEST(LineInput, PasteFillsTheFieldAndBeepsOnceWhenSomethingDidNotGoIn) {
  struct Case {
    const char* name;
    bool insert;
    std::string before;  // typed first, the cursor then at Home
    std::string text;    // pasted
    int mask;
    std::string after;
    int beeps;
  };
  const Case cases[] = {
      // Line ends and tabs are blanks; what is past the width is lost, with one beep.
      {"fills to the width", true, "", "ab\ncd\tefghijk", 63, "ab cd efgh", 1},
      {"inserts before what was typed", true, "XY", "12", 63, "12XY", 0},
      {"insert mode stops when the field is full", true, "XYZ", "1234567890", 63, "1234567XYZ", 1},
      {"overstrike writes over", false, "XYZ", "12", 63, "12Z", 0},
      // Digits only: the letters are rejected, one beep for all of them.
      {"the mask rejects characters", true, "", "a1b2c3", 2, "123", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f(10, c.insert);
    // The before text is typed and the cursor moved Home ahead of the paste, so the paste lands at
    // the start of the field.
    f.keyboard.type(c.before + "<Home>");
    PastedText p;
    p.text = c.text;
    f.keyboard.typePaste(p);
    // run only adds Enter; the typed keys and the paste queued above are already waiting in the
    // keyboard.
    f.run("<Enter>", c.mask);
    EXPECT_EQ(f.typed(), c.after);
    EXPECT_EQ(f.screen.beepCount(), c.beeps);
  }
}

TEST(LineInput, NoRejectBeepWhenSwitchedOff) {
  Field f(3);
  f.options.rejectBeep = false;
  // Mask 2 rejects x, and Backspace at the start, Tab and F1 would each beep, yet with rejectBeep
  // off none does.
  f.run("<BS><Tab><F1>x<Enter>", 2);
  EXPECT_EQ(f.screen.beepCount(), 0);
}

TEST(LineInput, ExitKeys) {
  struct Case {
    bool extendedEnd;
    const char* keys;
    int exitKey;
    const char* typed;
  };
  const Case cases[] = {
      {false, "ab<Esc>", 27, "ab"},
      {true, "ab<F1>", -59, "ab"},
      {true, "<C-e>", -72, ""},
      {true, "<PgDn>", -81, ""},
      {true, "a<Left><Home><Del><Enter>", 13, ""},  // editing keys never end it
  };
  for (const Case& c : cases) {
    Field f(5);
    // With extendedKeysEnd set, F1, Ctrl-E and PgDn end input and come back as minus their scan
    // code; for example F1 gives -59.
    f.options.extendedKeysEnd = c.extendedEnd;
    f.run(c.keys);
    EXPECT_EQ(f.exitKey, c.exitKey) << c.keys;
    EXPECT_EQ(f.typed(), c.typed) << c.keys;
  }
}

TEST(LineInput, MustFillHoldsEnterAndEscUntilTheFieldIsFull) {
  Field f(3);
  // While the field holds two of its three characters, Enter and Esc each beep and are ignored;
  // the Esc after c is accepted.
  f.run("ab<Enter><Esc>c<Esc>", 63, true);
  EXPECT_EQ(f.exitKey, 27);
  EXPECT_EQ(f.typed(), "abc");
  EXPECT_EQ(f.screen.beepCount(), 2);
}

TEST(LineInput, LengthInStartsAtTheGivenText) {
  Field f(6);
  f.text = "hello ";
  // length 5 over "hello " marks "hello" as already typed, so End puts the cursor after it and "!"
  // fills the sixth position.
  f.length = 5;
  f.run("<End>!<Enter>");
  EXPECT_EQ(f.typed(), "hello!");
}

TEST(LineInput, DrawsTheFieldAndTheCursorShape) {
  Field f(8, true);
  std::vector<std::string> shown;
  std::vector<int> columns;
  std::vector<CursorShape> shapes;
  // onWait runs each time lineInput waits for a key and captures the screen at that moment; six
  // keys give six snapshots.
  f.keyboard.onWait = [&] {
    shown.push_back(test::rowText(f.screen, kRow, kColumn, kColumn + 7));
    columns.push_back(f.screen.cursorColumn());
    shapes.push_back(f.screen.cursorShape());
    EXPECT_TRUE(attrAt(f.screen, kRow, kColumn, 8, 0x1E));
    EXPECT_TRUE(f.screen.cursorVisible());
  };
  // The cursor is hidden before the call; the editor shows it while editing and hides it again
  // afterwards.
  f.screen.setCursorVisible(false);
  f.run("ab<Ins>c<C-v><Enter>");
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], std::string(8, '\xf9'));
  EXPECT_EQ(shown[2], "ab" + std::string(6, '\xf9'));
  EXPECT_EQ(columns[2], kColumn + 2);
  // The shape follows the insert toggle: block while inserting, lower half while overtyping.
  EXPECT_EQ(shapes[0], cursor::kBlock);      // insert
  EXPECT_EQ(shapes[3], cursor::kLowerHalf);  // Ins: the keyboard flipped the toggle
  EXPECT_EQ(shapes[5], cursor::kBlock);      // Ctrl-V flips it back
  EXPECT_TRUE(f.keyboard.toggles().insert);
  // Afterwards: the shape and visibility from before, the cursor where it was.
  EXPECT_EQ(f.screen.cursorShape(), cursor::kUnderline);
  EXPECT_FALSE(f.screen.cursorVisible());
  EXPECT_EQ(f.screen.cursorColumn(), kColumn + 3);
  EXPECT_TRUE(textAt(f.screen, kRow, kColumn, "abc" + std::string(5, '\xf9')));
}

TEST(LineInput, CursorNeverPastColumnEighty) {
  Field f(10);
  // Starting at column 75, a 10-wide field would run past 80. The cursor stops at 80 while typing
  // goes on, and all ten characters are still stored.
  f.screen.locate(kRow, 75);
  int lastColumn = 0;
  f.keyboard.onWait = [&] { lastColumn = f.screen.cursorColumn(); };
  f.run("abcdefghij<Enter>");
  EXPECT_EQ(lastColumn, 80);
  EXPECT_EQ(f.typed(), "abcdefghij");
  // Only columns 75 to 80 show on the row, so just the first six characters are checked.
  EXPECT_TRUE(textAt(f.screen, kRow, 75, "abcdef"));
}

}  // namespace
}  // namespace orvex
