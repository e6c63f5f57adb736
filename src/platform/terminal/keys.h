// The key vocabulary: one key type, the character codes and the PC scan codes by name.
// Every comparison with a key uses these names; the numbers appear only here and in the
// decoder's table of terminal sequences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orvex {

// BIOS shift-flag bits, kept with each key.
enum KeyMods : uint8_t { kModRightShift = 1, kModLeftShift = 2, kModCtrl = 4, kModAlt = 8 };

// Character codes of ordinary keys with a meaning of their own (Ctrl-letter n is n).
namespace keys {
constexpr uint8_t kCtrlA = 1, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kCtrlG = 7;
constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13;
constexpr uint8_t kCtrlQ = 17, kCtrlR = 18, kCtrlS = 19, kCtrlV = 22, kCtrlX = 24, kCtrlY = 25;
constexpr uint8_t kCtrlZ = 26, kEsc = 27, kCtrlBackspace = 127;
}  // namespace keys

// Scan codes of the extended keys (character code 0).
namespace scan {
constexpr uint8_t kAltQ = 16, kAltE = 18, kAltU = 22, kAltO = 24, kAltP = 25, kAltS = 31;
constexpr uint8_t kAltD = 32, kAltF = 33, kAltH = 35, kAltK = 37, kAltX = 45, kAltM = 50;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65;
constexpr uint8_t kF8 = 66, kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlF3 = 96, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
constexpr uint8_t kCtrlHome = 119, kF11 = 133, kF12 = 134;
}  // namespace scan

// The text of one bracketed paste, as it goes into the document.
struct PastedText {
  std::string text;     // code page 437; '\n' ends a line (CR, LF and CR LF alike), '\t' a tab
  size_t replaced = 0;  // characters written as their plain equivalent or as "?"
  size_t unknown = 0;   // of those, the ones written as "?" (no equivalent, or no UTF-8)
  size_t leftOut = 0;   // control characters and escape sequences, never inserted
};

// One key: an ordinary key has its character code in ch, an extended key has ch 0 and its
// scan code in scan. The keyboard may report the scan code of an ordinary key too; a key
// handed out by waitKey has exactly one of the two nonzero (neither for a paste).
struct Key {
  uint8_t ch = 0;    // character code of an ordinary key
  uint8_t scan = 0;  // scan code of an extended key (ch == 0)
  uint8_t mods = 0;  // KeyMods held with the key
  // A bracketed paste (ch and scan 0): its whole text, delivered as one event and exempt
  // from discarding.
  std::shared_ptr<const PastedText> paste = nullptr;
  bool none() const { return ch == 0 && scan == 0 && !paste; }
  bool extended() const { return ch == 0 && scan != 0; }
  bool shift() const { return (mods & (kModLeftShift | kModRightShift)) != 0; }
  // The ordinary key with character code c.
  bool isChar(uint8_t c) const { return ch == c && c != 0; }
  // The extended key with scan code s.
  bool isScan(uint8_t s) const { return ch == 0 && scan == s && s != 0; }
  bool operator==(const Key& o) const { return ch == o.ch && scan == o.scan && mods == o.mods; }
};

}  // namespace orvex
