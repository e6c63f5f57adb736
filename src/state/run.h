// The state of one run: settings, colours, the screen store, the host's result word and the
// clock. Owned by the run and passed by reference; never a global, so that a test can build a
// whole run in a few lines.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "state/settings.h"

namespace orvex {

class BoxScope;

// The sixteen nominal colours, numbered as the colour map is indexed.
enum class Colour {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  White,  // light grey
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  BrightWhite
};

// The colour table and the named colours (all hold mapped values).
struct ColourScheme {
  std::array<int16_t, 16> colourMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  int16_t dialogFg = 0;
  int16_t dialogBg = 3;
  int16_t titleBarColour = 3;
  int16_t alertColour = 4;
  int16_t operator[](Colour nominal) const { return colourMap[static_cast<size_t>(nominal)]; }
};

// Five whole-screen slots, numbered 1-5, each screenRows x 80 cells.
struct ScreenStore {
  int rows = 25;
  std::array<std::vector<uint16_t>, 5> slots;
  void resize(int screenRows) {
    rows = screenRows;
    for (auto& s : slots) s.assign(static_cast<size_t>(screenRows) * 80, 0x0720);
  }
};

// The clock on the top row.
struct ClockState {
  std::string clockText;   // 10 characters once drawn
  bool clockRedraw = false;
  std::string lastMinute;  // "HH:MM" of the last drawing
};

// Mouse state kept between key waits.
struct MouseMemory {
  bool lastLeft = false;
  bool lastRight = false;
};

struct Run {
  explicit Run(Platform& p) : platform(p) {}

  Platform& platform;
  SettingsRecord settings;
  bool standaloneMode = true;
  // The word handed back to the host at the end of a run it started. The editor clears it
  // when it opens; an alert leaves in it the character code of the key that closed it (27:
  // the user gave up with Esc), and a save, a printout or a dial that starts afresh clears
  // it again. The run loop stops its second notes pass on 27.
  int16_t resultState = 0;
  // The word that tells the host the user gave up (Esc).
  static constexpr int16_t kResultCancelled = 27;
  ColourScheme colours;
  ScreenStore screenStore;
  // The box now showing over the screen, whose covered cells screen slot 3 holds; set and
  // cleared by BoxScope alone.
  const BoxScope* openBox = nullptr;
  ClockState clock;
  MouseMemory mouse;
  std::string printerName = "LPT1";
  bool skipFirstLine = false;
  bool editLockOverride = false;
  bool nlqChosen = false;  // not part of the record: the last answer to the NLQ question
  // Ends the whole program through the normal end of the run (never returns); set by the
  // run loop. Used when the program cannot go on (the online manual's folder is gone).
  std::function<void()> endProgram;
  // Lines for standard error once the terminal is given back at the end of the program
  // (what became of unsaved text, a result word that could not be written).
  std::vector<std::string> exitNotices;

  VideoBuffer& screen() { return platform.screen; }
  Keyboard& keyboard() { return platform.keyboard; }
  Clock& clockService() { return platform.clock; }
  Files& files() { return platform.files; }
  Machine& machine() { return platform.machine; }
  SerialPorts& serialPorts() { return platform.serialPorts; }
};

// Constant texts prepared at start.
namespace texts {
inline const std::string kBlankTeacher(26, '_');
inline const std::string kBoxTitle = "Select";
inline const std::string kCrLf = "\r\n";
inline const std::string kTitleOpen = "\xb5 ";
inline const std::string kTitleClose = " \xc6";
inline const std::string kEnterKey = "\x0d";
inline const std::string kKeysRight2 = std::string("\0\x4d\0\x4d", 4);
inline const std::string kKeysUp7 = std::string("\0\x48\0\x48\0\x48\0\x48\0\x48\0\x48\0\x48", 14);
inline const std::string kKeysDown7 = std::string("\0\x50\0\x50\0\x50\0\x50\0\x50\0\x50\0\x50", 14);
}  // namespace texts

}  // namespace orvex
