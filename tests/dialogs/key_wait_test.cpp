/*
 * Tests clockTextFor, updateClock, waitKey and flushKeys against the fake platform. Each test
 * builds a DialogRun and queues keys with type (read during the wait) or typeAhead (already
 * waiting, and expected to be discarded). fp.keyboard.onWait is used to change the clock, the
 * mouse or the keys between waits, or to sample the screen while a wait is open. MouseRun adds a
 * scripted mouse that applies one change per wait and then types "z", so a returned 'z' means the
 * mouse produced no key.
 */
#include "dialogs/key_wait.h"

#include "dialogs/dialog_fixture.h"

namespace orvex {
namespace {

using test::attrAt;
using test::DialogRun;
using test::textAt;

// Hours 0 and 12 both read 12. A one-digit hour gets an extra leading space, so "13:07:00" becomes
// "  1:07 pm ", still ten characters.
TEST(ClockText, TwelveHourTextOfTenCharacters) {
  struct Case {
    const char* time;
    const char* text;
  };
  const Case cases[] = {
      {"00:05:00", " 12:05 am "}, {"12:30:59", " 12:30 pm "}, {"13:07:00", "  1:07 pm "},
      {"09:41:10", "  9:41 am "}, {"11:59:00", " 11:59 am "}, {"23:00:00", " 11:00 pm "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockTextFor(c.time), c.text) << c.time;
    EXPECT_EQ(clockTextFor(c.time).size(), 10u);
  }
}

TEST(UpdateClock, DrawsOncePerMinuteUnlessARedrawIsAsked) {
  DialogRun d;
  VideoBuffer& s = d.fp.screen;
  // The arguments are hour, minute and second, so this is 13:07:05.
  d.fp.clock.set(13, 7, 5);
  d.run.clock.clockRedraw = true;
  updateClock(d.run);
  EXPECT_TRUE(textAt(s, 1, 69, "  1:07 pm "));
  EXPECT_TRUE(attrAt(s, 1, 69, 10, 0x1A));  // light green on blue
  EXPECT_EQ(d.run.clock.clockText, "  1:07 pm ");
  EXPECT_FALSE(d.run.clock.clockRedraw);

  // The clock area is overwritten so that a later draw can be told from none.
  s.writeText(1, 69, "xxxxxxxxxx", 7);
  d.fp.clock.set(13, 7, 59);
  updateClock(d.run);  // same minute: nothing drawn
  EXPECT_TRUE(textAt(s, 1, 69, "xxxxxxxxxx"));

  // The redraw flag forces a draw within the same minute.
  d.run.clock.clockRedraw = true;
  updateClock(d.run);
  EXPECT_TRUE(textAt(s, 1, 69, "  1:07 pm "));

  d.fp.clock.set(13, 8, 0);
  s.writeText(1, 69, "xxxxxxxxxx", 7);
  updateClock(d.run);
  EXPECT_TRUE(textAt(s, 1, 69, "  1:08 pm "));
  // A new minute also blanks row 1 columns 60 to 68 and 79 to 80, around the clock at columns 69
  // to 78.
  EXPECT_TRUE(textAt(s, 1, 60, std::string(9, ' ')));
  EXPECT_TRUE(textAt(s, 1, 79, "  "));
}

TEST(UpdateClock, ColoursGoThroughTheColourMap) {
  DialogRun d;
  d.useMonochrome();
  // With the monochrome map the clock attribute becomes 0x0F instead of 0x1A.
  updateClock(d.run);
  EXPECT_TRUE(attrAt(d.fp.screen, 1, 69, 10, 0x0F));
}

TEST(WaitKey, TypeAheadIsDiscardedAndKeysAreUpperCasedOnRequest) {
  struct Case {
    bool upper;
    const char* keys;
    int ch;
    int scan;
  };
  // upper turns 'y' (121) into 89, while digits and 0x82 pass through unchanged. Extended keys
  // come back with ch 0 and their scan code.
  const Case cases[] = {
      {true, "y", 89, 0},    {false, "y", 121, 0}, {true, "1", '1', 0},
      {true, "<F1>", 0, scan::kF1}, {true, "\x82", 0x82, 0}, {false, "<A-d>", 0, scan::kAltD},
  };
  for (const Case& c : cases) {
    DialogRun d;
    // "q<Enter>" is already waiting and must be thrown away. remaining() of 0 shows that both it
    // and the typed key were consumed.
    d.fp.keyboard.typeAhead("q<Enter>");
    d.fp.keyboard.type(c.keys);
    Key k = waitKey(d.run, c.upper, MouseMode::Buttons);
    EXPECT_EQ(k.ch, c.ch) << c.keys;
    EXPECT_EQ(k.scan, c.scan) << c.keys;
    EXPECT_EQ(d.fp.keyboard.remaining(), 0u);
  }
}

TEST(WaitKey, ReportsTheShiftStateOfTheKey) {
  DialogRun d;
  d.fp.keyboard.type("<S-Down>");
  Key k = waitKey(d.run, false, MouseMode::None);
  EXPECT_EQ(k.scan, scan::kDown);
  EXPECT_NE(k.mods & (kModLeftShift | kModRightShift), 0);
}

// The clock starts at 09:59:30. Each wait sleeps to the next minute boundary: first 10:00:00, then
// 10:01:00, and the third wait finds the 'a'. The clock drawn is the last minute reached.
TEST(WaitKey, SleepsUntilTheNextMinuteAndKeepsTheClock) {
  DialogRun d;
  d.fp.clock.set(9, 59, 30);
  int waits = 0;
  d.fp.keyboard.onWait = [&] {
    if (++waits == 3) d.fp.keyboard.type("a");
  };
  Key k = waitKey(d.run, false, MouseMode::Buttons);
  EXPECT_EQ(k.ch, 'a');
  EXPECT_EQ(waits, 3);
  // Two waits ran out: one at 10:00:00 exactly, one a minute later.
  EXPECT_EQ(d.fp.clock.timeOfDay(), "10:01:00");
  EXPECT_TRUE(textAt(d.fp.screen, 1, 69, " 10:01 am "));
}

// The mouse, enabled, at row 10 column 40 with both buttons up.
struct MouseRun : DialogRun {
  MouseRun() {
    run.settings.mouseEnabled = 1;
    fp.keyboard.mouseOn = true;
    fp.keyboard.mouseState = MouseState{10, 40, false, false};
  }
  // Runs these changes of the mouse one per wait; then types "z" (no mouse key came).
  void script(std::vector<std::function<void(MouseState&)>> steps) {
    // The steps and the index sit in shared_ptrs because the lambda stored in onWait is copied,
    // and the copies must share one position.
    auto shared = std::make_shared<std::vector<std::function<void(MouseState&)>>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    fp.keyboard.onWait = [this, shared, next] {
      // Once the steps run out, each later wait types "z" so that waitKey returns.
      if (*next < shared->size()) (*shared)[(*next)++](fp.keyboard.mouseState);
      else fp.keyboard.type("z");
    };
  }
};

TEST(WaitKeyMouse, ListModeTurnsTwoRowsOfMovementIntoArrows) {
  struct Case {
    int rowChange;
    int scan;
  };
  // In List mode a move of at least two rows gives an arrow, and one row gives nothing. The second
  // step moves only the column, which means nothing in this mode.
  for (Case c : {Case{3, scan::kDown}, Case{-2, scan::kUp}, Case{1, 0}, Case{-1, 0}}) {
    MouseRun m;
    m.script({[&](MouseState& s) { s.row += c.rowChange; }, [](MouseState& s) { s.col += 20; }});
    Key k = waitKey(m.run, false, MouseMode::List);
    EXPECT_EQ(k.scan, c.scan) << c.rowChange;
    EXPECT_EQ(k.ch, c.scan ? 0 : 'z');
  }
}

TEST(WaitKeyMouse, YesNoModeTurnsSevenColumnsIntoLeftOrRight) {
  struct Case {
    int colChange;
    int scan;
  };
  // In YesNo mode seven columns make a Left or Right, and six do not. The following row change of
  // 5 gives no key here.
  for (Case c : {Case{7, scan::kRight}, Case{-9, scan::kLeft}, Case{6, 0}}) {
    MouseRun m;
    m.script({[&](MouseState& s) { s.col += c.colChange; }, [](MouseState& s) { s.row += 5; }});
    Key k = waitKey(m.run, false, MouseMode::YesNo);
    EXPECT_EQ(k.scan, c.scan) << c.colChange;
  }
}

// Reports are switched on for a wait with a mouse mode and off again when it ends; a wait
// without one, or with the mouse not enabled in the settings, never switches them on.
TEST(WaitKeyMouse, ReportingIsOnOnlyDuringAWaitWithAMouseMode) {
  struct Case {
    int enabled;
    MouseMode mode;
    bool onDuringWait;
  };
  const Case cases[] = {{1, MouseMode::Buttons, true}, {1, MouseMode::List, true},
                        {1, MouseMode::None, false}, {0, MouseMode::Buttons, false}};
  for (const Case& c : cases) {
    DialogRun d;
    d.run.settings.mouseEnabled = static_cast<int16_t>(c.enabled);
    bool seen = false;
    // This samples whether reports are on during the wait itself.
    d.fp.keyboard.onWait = [&] { seen = d.fp.keyboard.mouseOn; };
    d.fp.keyboard.type("q");
    EXPECT_EQ(waitKey(d.run, false, c.mode).ch, 'q');
    EXPECT_EQ(seen, c.onDuringWait) << c.enabled << " " << static_cast<int>(c.mode);
    EXPECT_FALSE(d.fp.keyboard.mouseOn) << c.enabled << " " << static_cast<int>(c.mode);
  }
}

// Until the terminal has reported the pointer once, its position is unknown: the first report
// becomes the reference and makes no key; movement from there does.
TEST(WaitKeyMouse, TheFirstReportIsTheReferenceNotAMove) {
  MouseRun m;
  m.fp.keyboard.mouseState = MouseState{};  // nothing reported yet
  m.script({[](MouseState& s) {
              s.row = 10;
              s.col = 40;
            },
            [](MouseState& s) { s.row = 12; }});
  Key k = waitKey(m.run, false, MouseMode::List);
  EXPECT_TRUE(k.isScan(scan::kDown));
  EXPECT_EQ(m.fp.keyboard.mouseState.row, 12) << "the Down came from the first report";
}

TEST(WaitKeyMouse, AButtonHeldAcrossTwoWaitsGivesOneEnter) {
  MouseRun m;
  // A button already held when the first wait starts counts as a press.
  m.fp.keyboard.mouseState.left = true;
  EXPECT_EQ(waitKey(m.run, false, MouseMode::Buttons).ch, keys::kEnter);
  // With an empty script the first wait types "z" at once.
  m.script({});
  EXPECT_EQ(waitKey(m.run, false, MouseMode::Buttons).ch, 'z');  // still held
  // Released, then pressed again: one more Enter. The right button gives Esc.
  m.script({[](MouseState& s) { s.left = false; }, [](MouseState& s) { s.left = true; }});
  EXPECT_EQ(waitKey(m.run, false, MouseMode::Buttons).ch, keys::kEnter);
  m.script({[](MouseState& s) { s.left = false; }, [](MouseState& s) { s.right = true; }});
  EXPECT_EQ(waitKey(m.run, false, MouseMode::Buttons).ch, keys::kEsc);
}

TEST(WaitKeyMouse, MovementMeansNothingInButtonMode) {
  MouseRun m;
  m.script({[](MouseState& s) { s.row += 5; s.col += 20; }});
  EXPECT_EQ(waitKey(m.run, false, MouseMode::Buttons).ch, 'z');
}

TEST(WaitKeyMouse, DisabledMouseHasNoEffect) {
  // Both 0 and -1 count as disabled. lastLeft staying false shows that the held button was not
  // even recorded.
  for (int enabled : {0, -1}) {
    MouseRun m;
    m.run.settings.mouseEnabled = static_cast<int16_t>(enabled);
    m.fp.keyboard.mouseState.left = true;
    m.script({[](MouseState& s) { s.row += 5; }});
    EXPECT_EQ(waitKey(m.run, false, MouseMode::List).ch, 'z');
    EXPECT_FALSE(m.run.mouse.lastLeft);
  }
}

TEST(FlushKeys, DiscardsWaitingKeys) {
  DialogRun d;
  // The keys are waiting before flushKeys, unlike typed keys, which arrive during a wait.
  d.fp.keyboard.typeAhead("abc");
  flushKeys(d.run);
  Key k;
  EXPECT_FALSE(d.fp.keyboard.poll(k));
}

}  // namespace
}  // namespace orvex
