// The keyboard service: PC key codes (character code, or scan code with character code 0),
// the shift keys of the key just read, the toggles, pushed keys, and the mouse.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/keys.h"

namespace orvex {

struct Toggles {
  bool insert = false;
  bool capsLock = false;
  bool numLock = false;
  bool scrollLock = false;
  bool operator==(const Toggles&) const = default;
};

struct ShiftKeys {
  bool leftShift = false;
  bool rightShift = false;
  bool ctrl = false;
  bool alt = false;
};

// Mouse position in text cells (1-based) and button states.
struct MouseState {
  int row = 0;  // 0 until the terminal reports the pointer
  int col = 0;
  bool left = false;
  bool right = false;
};

// Mouse: the mouse moved or a button changed (only while the mouse is enabled).
enum class Wake { Key, Resize, Timeout, Mouse };

// Thrown by poll() and wait() once the session has to end: a hang-up, termination, interrupt
// or quit signal came, or the terminal went away (reported as a hang-up, SIGHUP). Whatever
// waited unwinds to the end of the run, which keeps the unsaved text, answers the host and
// ends the process with that signal. No key is waited for after it.
struct SessionEnded {
  int signal = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Read key without waiting: false when no key is waiting. Throws SessionEnded once the
  // session has to end.
  virtual bool poll(Key& key) = 0;
  // Blocks until a key is waiting, the screen was resized, or the timeout passed (no
  // timeout: until a key or a resize). The real service shows the screen before it sleeps.
  // Throws SessionEnded once the session has to end (it wakes for that too).
  virtual Wake wait(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Discards the keys waiting (a paste stays).
  virtual void discard() = 0;

  virtual Toggles toggles() const = 0;
  virtual void setToggles(const Toggles& t) = 0;
  // Shift keys held with the key just read.
  virtual ShiftKeys shiftKeys() const = 0;
  virtual int enhancedKeyboard() const { return -1; }
  // 1: the repeat rate is never set from a terminal.
  virtual int repeatRateSettable() const { return 1; }
  virtual void setRepeatRate(int /*delayCode*/, int /*rateCode*/) {}

  // Replaces the waiting keys by the keystrokes of the first 15 bytes of text (0x00 s is
  // the extended key s). Kept for the next program that reads the keyboard.
  virtual void pushKeys(const std::string& text) = 0;

  // Mouse (only meaningful while enabled).
  virtual void setMouseEnabled(bool on) = 0;
  virtual bool mousePresent() const = 0;
  virtual MouseState mouse() const = 0;

  // Read key, waiting.
  Key read() {
    Key k;
    while (!poll(k)) wait(std::nullopt);
    return k;
  }
};

// What a slow output (a printout) watches while it waits for its device: the keyboard.
class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  // Sleeps until a key is waiting, fd is ready for events (or hung up or failed), or the
  // timeout passed. True when a key is waiting; the key is not taken.
  virtual bool waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) = 0;
};

// Keystrokes of a pushed-key text, in order (at most 15 bytes, 0x00 s = extended key s;
// other bytes get the scan code of the US key that types them).
std::string pushedKeyText(const std::string& text);
uint8_t usScanCodeFor(uint8_t ch);

}  // namespace orvex
