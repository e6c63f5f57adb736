// Test doubles for the keyboard, clock, machine and serial ports, and a whole fake platform.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/files/posix_files.h"
#include "support/tempdir.h"

namespace orvex::test {

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Parses a key script: plain characters are typed as they are; <Name> is a named key:
// Enter Esc Tab BTab BS Space Ins Del Home End PgUp PgDn Up Down Left Right F1..F10,
// with prefixes S- (Shift), C- (Ctrl), A- (Alt) as in <S-Down>, <C-Home>, <C-F3>, <A-s>,
// <C-q> (Ctrl-letter gives its control code), <lt> for "<", <xNN> for the byte NN.
std::vector<Key> parseKeys(const std::string& script);

class FakeClock : public Clock {
 public:
  // Milliseconds since midnight.
  long long now = 9 * 3600 * 1000LL;
  std::string today = "12-12-2026";
  long long ticksWaited = 0;

  void set(int h, int m, int s = 0) { now = ((h * 60LL + m) * 60 + s) * 1000; }
  void advance(long long ms) { now += ms; }
  std::string timeOfDay() override;
  std::string date() override { return today; }
  void waitTicks(int n) override;
  std::chrono::milliseconds untilNextMinute() override;
};

class FakeKeyboard : public Keyboard, public KeyWatch {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}

  // Appends keys to the script. Keys reach the program one at a time, during its waits, as
  // if typed while it waited; keys "typed ahead" (typeAhead) are waiting already.
  void type(const std::string& script);
  void typeAhead(const std::string& script);
  // Appends a bracketed paste of text (code page bytes, '\n' line ends) to the script.
  void typePaste(const PastedText& pasted);
  // When set, a poll with no key waiting takes the next key of the script (a key typed
  // while the program was busy, e.g. during a printout).
  bool releaseOnPoll = false;
  // Called before each wait with no key ready (a test can change files, the clock...).
  std::function<void()> onWait;
  // A wait with a timeout and an empty script lets the fake clock run on; after this many
  // such waits in a row the script counts as exhausted (a test fails instead of hanging).
  int idleWaitLimit = 1000;

  bool poll(Key& key) override;
  Wake wait(std::optional<std::chrono::milliseconds> timeout) override;
  void discard() override;
  // A key typed while the program waits for a printer: the next key of the script when
  // releaseOnPoll is set; otherwise the printer's descriptor is really waited for.
  bool waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) override;
  Toggles toggles() const override { return toggles_; }
  void setToggles(const Toggles& t) override { toggles_ = t; }
  ShiftKeys shiftKeys() const override;
  void pushKeys(const std::string& text) override { pushed = pushedKeyText(text); }
  void setMouseEnabled(bool on) override { mouseOn = on; }
  bool mousePresent() const override { return mouseOn; }
  MouseState mouse() const override { return mouseState; }

  size_t remaining() const { return script_.size(); }
  std::string pushed;
  bool mouseOn = false;
  MouseState mouseState;
  int waits = 0;
  int discards = 0;

 private:
  FakeClock& clock_;
  std::deque<Key> script_;
  std::deque<Key> waiting_;
  Toggles toggles_;
  Key last_;
  int idleWaits_ = 0;
};

class FakeMachine : public Machine {
 public:
  struct ChildRun {
    std::string program, arguments, keys;
  };
  std::vector<ChildRun> runs;
  int result = 1;
  int runChild(const std::string& program, const std::string& arguments,
               const std::string& keys) override {
    runs.push_back({program, arguments, keys});
    return result;
  }
};

// Serial ports that keep a log of what is done to them: "open 2 300", "write ATH\r",
// "dropDtr", "close" (when the opened port goes), in order.
class FakeSerialPorts : public SerialPorts {
 public:
  std::vector<std::string> log;
  // The error word the next call of an operation ("open", "write", "dropDtr") gives, once.
  std::map<std::string, int> failNext;

  int open(int port, int bitsPerSecond, std::unique_ptr<SerialPort>& opened) override;
  // The error word for a call of operation: the fault set for it (taken), else 0.
  int take(const std::string& operation);
};

// A whole platform: fake screen/keyboard/clock/machine/serial ports and real files in a
// temporary folder mapped as drive C: (the working folder is C:\ itself unless given).
struct FakePlatform {
  explicit FakePlatform(int rows = 25);
  TempDir dir;
  VideoBuffer screen;
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  FakeMachine machine;
  FakeSerialPorts serialPorts;
  std::unique_ptr<Files> files;
  Platform platform;
  // Host path of a file in the drive folder.
  std::string path(const std::string& relative) const { return dir.path() + "/" + relative; }
};

}  // namespace orvex::test
