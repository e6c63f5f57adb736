// orvex: for now the terminal platform with an empty screen and the clock; Esc ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_test_mode.h"
#include "platform/terminal_platform.h"

namespace {

// "hh:mm am" as the key wait shows it: 10 characters, right-aligned.
std::string clockText(const std::string& timeOfDay) {
  int hour = std::atoi(timeOfDay.substr(0, 2).c_str());
  int shown = hour > 12 ? hour - 12 : (hour == 0 ? 12 : hour);
  std::string text = " " + std::to_string(shown) + ":" + timeOfDay.substr(3, 2) + (hour < 12 ? " am " : " pm ");
  if (text.size() < 10) text = " " + text;
  return text;
}

}  // namespace

int main() {
  orvex::TerminalPlatform terminal;
  std::string error;
  if (!terminal.open(error)) {
    std::fprintf(stderr, "orvex: %s\n", error.c_str());
    return 1;
  }
  terminal.screen.setRows(terminal.rowsShown());
  terminal.start();
  if (const char* keyTest = std::getenv("ORVEX_KEYTEST"); keyTest && *keyTest)
    return orvex::runKeyTestMode(terminal, std::strcmp(keyTest, "mouse") == 0);

  orvex::VideoBuffer& screen = terminal.screen;
  screen.setColours(7, 1);
  screen.clearScreen();
  screen.setCursorVisible(false);
  std::string shownMinute;
  for (;;) {
    std::string now = terminal.clock.timeOfDay();
    if (now.substr(0, 5) != shownMinute) {
      shownMinute = now.substr(0, 5);
      screen.writeText(1, 69, clockText(now), 0x1A);
    }
    orvex::Key key;
    if (terminal.keyboard.poll(key)) {
      if (key.ch == 27) break;
      continue;
    }
    terminal.keyboard.wait(terminal.clock.untilNextMinute());
  }
  terminal.stop();
  return 0;
}
