#include "dialogs/key_wait.h"

#include <cctype>

#include "dialogs/windows.h"

namespace orvex {

namespace {

// Movement needed before the mouse counts as an arrow key: rows for Up/Down, columns for
// Left/Right.
constexpr int kRowsPerStep = 2;
constexpr int kColumnsPerStep = 7;

constexpr int kClockRow = 1;
constexpr int kClockColumn = 69;

int twoDigits(const std::string& text, size_t at) {
  if (text.size() < at + 2) return 0;
  char a = text[at], b = text[at + 1];
  if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
    return 0;
  return (a - '0') * 10 + (b - '0');
}

// One look at the mouse. Returns true with a key in result when the mouse made one.
bool mouseKey(Run& run, MouseMode mouseMode, bool& referenceSet, int& refRow, int& refCol,
              Key& result) {
  MouseState now = run.keyboard().mouse();
  if (!referenceSet) {
    // A terminal reports where the pointer is only once it has moved: until then there is no
    // position to measure from.
    if (now.row < 1 || now.col < 1) return false;
    refRow = now.row;
    refCol = now.col;
    referenceSet = true;
    return false;
  }
  // A press counts once: only when at most one of the last seen and the new button states is
  // down, so a button held from an earlier wait is reported again only after a release.
  bool reportedLeft = false, reportedRight = false;
  int down = run.mouse.lastLeft + run.mouse.lastRight + now.left + now.right;
  if (down <= 1) {
    run.mouse.lastLeft = now.left;
    run.mouse.lastRight = now.right;
    reportedLeft = now.left;
    reportedRight = now.right;
  }
  bool buttonsAct = mouseMode != MouseMode::None;
  if (buttonsAct && (reportedLeft || reportedRight)) {
    result.ch = reportedLeft ? keys::kEnter : keys::kEsc;
    return true;
  }
  if (mouseMode == MouseMode::List) {
    if (refRow - now.row >= kRowsPerStep) result.scan = scan::kUp;
    else if (now.row - refRow >= kRowsPerStep) result.scan = scan::kDown;
  } else if (mouseMode == MouseMode::YesNo) {
    if (now.col - refCol >= kColumnsPerStep) result.scan = scan::kRight;
    else if (refCol - now.col >= kColumnsPerStep) result.scan = scan::kLeft;
  }
  if (result.scan == 0) return false;
  // A terminal cannot move the pointer: where it is now is the new reference.
  refRow = now.row;
  refCol = now.col;
  return true;
}

}  // namespace

std::string clockTextFor(const std::string& timeOfDay) {
  int hour = twoDigits(timeOfDay, 0) % 24;
  std::string minutes = timeOfDay.size() >= 5 ? timeOfDay.substr(3, 2) : "00";
  const char* suffix = hour < 12 ? " am" : " pm";
  int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
  std::string text = " " + std::to_string(shown) + ":" + minutes + suffix + " ";
  if (text.size() < 10) text = " " + text;
  return text;
}

void updateClock(Run& run) {
  ClockState& clock = run.clock;
  std::string now = run.clockService().timeOfDay();
  std::string minute = now.substr(0, 5);
  if (!clock.clockRedraw && minute == clock.lastMinute) return;
  clock.lastMinute = minute;
  clock.clockText = clockTextFor(now);
  run.screen().writeText(
      kClockRow, kClockColumn, clock.clockText,
      colourAttribute(run.colours[Colour::LightGreen], run.colours[Colour::Blue]));
  clock.clockRedraw = false;
}

void flushKeys(Run& run) { run.keyboard().discard(); }

Key waitKey(Run& run, bool upper, MouseMode mouseMode) {
  Keyboard& keyboard = run.keyboard();
  flushKeys(run);
  // Mouse reports are on only while a wait with a mouse mode runs, so that the terminal's
  // own selection works at every other time (and while a child program runs).
  struct MouseReporting {
    Keyboard& keyboard;
    bool on;
    MouseReporting(Keyboard& k, bool wanted) : keyboard(k), on(wanted) {
      if (on) keyboard.setMouseEnabled(true);
    }
    ~MouseReporting() {
      if (on) keyboard.setMouseEnabled(false);
    }
  } reporting(keyboard, run.settings.mouseEnabled == 1 && mouseMode != MouseMode::None);
  bool useMouse = reporting.on && keyboard.mousePresent();
  bool referenceSet = false;
  int refRow = 0, refCol = 0;
  for (;;) {
    Key key;
    bool got = keyboard.poll(key);
    updateClock(run);
    if (got && !key.none()) {
      Key result = key;  // a paste has neither a character nor a scan code
      if (key.ch != 0) {
        result.scan = 0;  // an ordinary key is known by its character alone
        if (upper && key.ch >= 'a' && key.ch <= 'z') result.ch = key.ch - 'a' + 'A';
      }
      return result;
    }
    if (useMouse) {
      bool hadReference = referenceSet;
      Key result;
      if (mouseKey(run, mouseMode, referenceSet, refRow, refCol, result)) return result;
      if (!hadReference && referenceSet) continue;  // the reference was just taken: look again at once
    }
    // Sleep until a key, a resize or the next clock minute; never spin.
    keyboard.wait(run.clockService().untilNextMinute());
  }
}

}  // namespace orvex
