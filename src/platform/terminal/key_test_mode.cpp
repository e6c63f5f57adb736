#include "platform/terminal/key_test_mode.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal_platform.h"

namespace orvex {

namespace {

constexpr int kFirstListRow = 10;

void drawFrame(VideoBuffer& s, int rows) {
  s.setColours(7, 1);
  s.clearScreen();
  s.setBlink(false);
  s.writeText(1, 1, " orvex key test - F12 ends ", 0x1F);
  char line[80];
  std::snprintf(line, sizeof line, "pid %d rows %d", static_cast<int>(getpid()), rows);
  s.writeText(2, 1, line, 0x17);
  // A double-line box in yellow on bright blue (bit 7 with blink off) and a bullet.
  s.writeText(3, 1, "\xc9\xcd\xcd\xcd\xbb", 0x9E);
  s.writeText(4, 1, "\xba\xf9\x18\x19\xba", 0x9E);
  s.writeText(5, 1, "\xc8\xcd\xcd\xcd\xbc", 0x9E);
  s.writeText(6, 1, "\x82t\x82", 0x4F);
}

}  // namespace

int runKeyTestMode(TerminalPlatform& t, bool withMouse) {
  VideoBuffer& s = t.screen;
  Keyboard& kb = t.keyboard;
  int rows = s.rows();
  drawFrame(s, rows);
  s.setCursorVisible(false);
  if (withMouse) kb.setMouseEnabled(true);
  int count = 0;
  for (;;) {
    Key key;
    if (!kb.poll(key)) {
      Wake why = kb.wait(std::nullopt);
      if (why == Wake::Resize) s.writeText(7, 1, "resized", 0x17);
      if (withMouse) {
        MouseState m = kb.mouse();
        char line[80];
        std::snprintf(line, sizeof line, "mouse %d %d %c%c   ", m.row, m.col, m.left ? 'L' : '-',
                      m.right ? 'R' : '-');
        s.writeText(7, 1, line, 0x17);
      }
      continue;
    }
    if (key.extended() && key.scan == scan::kF12) return 0;
    if (key.extended() && key.scan == scan::kF11) {
      // Runs ORVEX_KEYTEST_CHILD with the keys "hi", Enter, Up and Enter pushed for it.
      const char* child = std::getenv("ORVEX_KEYTEST_CHILD");
      kb.pushKeys(std::string("hi\r\0H\r", 6));
      int ran = t.machine.runChild(child ? child : "", "", "");
      char line[80];
      std::snprintf(line, sizeof line, "child ran %d  ", ran);
      s.writeText(7, 1, line, 0x17);
      continue;
    }
    ++count;
    char line[81];
    if (key.paste) {
      // A paste: its counts and the start of its text, line ends shown as "|".
      std::string start = key.paste->text.substr(0, 30);
      for (char& c : start)
        if (c == '\n') c = '|';
      std::snprintf(line, sizeof line, "#%d paste replaced=%zu unknown=%zu left-out=%zu text=%s",
                    count, key.paste->replaced, key.paste->unknown, key.paste->leftOut,
                    start.c_str());
    } else {
      std::snprintf(line, sizeof line, "#%d ch=%d scan=%d mods=%d", count, key.ch, key.scan,
                    key.mods);
    }
    std::string text = line;
    text.resize(80, ' ');
    // The list scrolls like a log: the oldest line leaves at the top.
    s.scrollUp(kFirstListRow, 1, rows - 1, kScreenColumns, 1);
    s.writeText(rows - 1, 1, text, 0x1E);
    s.writeText(8, 1, text, 0x1A);
  }
}

}  // namespace orvex
