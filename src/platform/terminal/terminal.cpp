#include "platform/terminal/terminal.h"

#include <algorithm>

namespace orvex {

using SteadyClock = std::chrono::steady_clock;

TerminalScreen::TerminalScreen(VideoBuffer& screen, PosixTty& tty) : screen_(screen), tty_(tty) {
  refresh();
}

void TerminalScreen::present() {
  std::vector<ScrollRecord> scrolls = screen_.takeScrolls();
  int beeps = screen_.takeBeeps();
  if (!tty_.showing()) return;
  tty_.write(renderer_.frame(screen_, scrolls, caps_, beeps));
}

void TerminalScreen::refresh() {
  TermSize size = tty_.size();
  caps_.rows = size.rows;
  caps_.columns = size.columns;
  caps_.linuxConsole = tty_.linuxConsole();
  renderer_.forget();
}

TerminalKeyboard::TerminalKeyboard(PosixTty& tty, TerminalScreen& display,
                                   std::chrono::milliseconds escDelay)
    : tty_(tty), display_(display), decoder_(escDelay) {}

void TerminalKeyboard::pump() {
  std::string bytes = tty_.readAvailable();
  auto now = SteadyClock::now();
  if (!bytes.empty()) decoder_.feed(bytes, now);
  decoder_.expire(now);
  for (unsigned n = decoder_.takeBeeps(); n > 0; --n) display_.buffer().beep();
}

void TerminalKeyboard::endSessionIfAsked() {
  if (int sig = tty_.endSignal()) throw SessionEnded{sig};
}

bool TerminalKeyboard::poll(Key& key) {
  endSessionIfAsked();
  // Whoever looks at the keyboard is between steps of its work: the screen shows where it
  // stands (a printout's progress box, say). Only changed cells are sent, and only when no
  // key waits: keys that came in together are all handled before the screen shows the
  // result, so a long run of queued input costs no frame per key.
  if (!decoder_.hasKey()) {
    display_.present();
    if (!justRead_) pump();
  }
  justRead_ = false;
  if (!decoder_.next(key)) return false;
  lastMods_ = key.mods;
  // The Linux console sends no modifier with the cursor keys: ask it what is held.
  int console = tty_.consoleShiftState();
  if (console > 0) {
    lastMods_ |= static_cast<uint8_t>(console);
    key.mods = lastMods_;
  }
  if (key.ch == 0 && key.scan == 82) toggles_.insert = !toggles_.insert;
  return true;
}

Wake TerminalKeyboard::wait(std::optional<std::chrono::milliseconds> timeout) {
  auto start = SteadyClock::now();
  std::optional<SteadyClock::time_point> end;
  if (timeout) end = start + *timeout;
  unsigned mouseBefore = decoder_.mouseReports();
  justRead_ = false;
  display_.present();
  // The first round only polls: keys that came meanwhile make the poll return at once, and
  // an idle wait costs no read of an empty terminal.
  bool polled = false;
  for (;;) {
    endSessionIfAsked();
    if (tty_.takeRedrawRequest()) {
      display_.refresh();
      return Wake::Resize;
    }
    if (polled) {
      pump();
    } else {
      decoder_.expire(SteadyClock::now());
    }
    if (decoder_.hasKey()) return Wake::Key;
    if (decoder_.mouseReports() != mouseBefore) return Wake::Mouse;
    auto now = SteadyClock::now();
    if (end && now >= *end) return Wake::Timeout;
    std::optional<SteadyClock::time_point> until = end;
    if (auto due = decoder_.deadline()) until = until ? std::min(*until, *due) : *due;
    std::optional<std::chrono::milliseconds> sleep;
    if (until) {
      // Rounded up, so that a wake-up never comes a fraction of a millisecond early.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now);
      sleep = std::max(left, std::chrono::milliseconds(0));
    }
    tty_.waitFor(sleep);
    polled = true;
  }
}

bool TerminalKeyboard::waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) {
  const auto end = SteadyClock::now() + timeout;
  justRead_ = false;
  display_.present();
  for (;;) {
    if (tty_.takeRedrawRequest()) {
      display_.refresh();
      display_.present();
    }
    decoder_.expire(SteadyClock::now());
    if (decoder_.hasKey()) return true;
    auto now = SteadyClock::now();
    if (now >= end) return false;
    SteadyClock::time_point until = end;
    if (auto due = decoder_.deadline()) until = std::min(until, *due);
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
    PosixTty::Ready ready = tty_.waitFor(std::max(left, std::chrono::milliseconds(0)), fd, events);
    if (ready == PosixTty::Ready::Other) return false;
    if (ready == PosixTty::Ready::Input) pump();
  }
}

// Keys still queued here arrived in the same read as a key the program has already taken:
// they were typed while it waited (a fast typist, or a slow link that delivers several keys
// at once), not while it was busy, and dropping them would lose what the user typed. Only
// what came in since, while the program was at work, is thrown away.
void TerminalKeyboard::discard() {
  size_t typedDuringWait = decoder_.keyCount();
  // The caller is about to wait: what it drew goes out before the read, not after it. While
  // keys wait it will not wait, and the frame goes out once they are handled.
  if (typedDuringWait == 0) display_.present();
  pump();
  decoder_.discardTyped(typedDuringWait);
  justRead_ = true;
}

ShiftKeys TerminalKeyboard::shiftKeys() const {
  ShiftKeys s;
  s.leftShift = (lastMods_ & kModLeftShift) != 0;
  s.rightShift = (lastMods_ & kModRightShift) != 0;
  s.ctrl = (lastMods_ & kModCtrl) != 0;
  s.alt = (lastMods_ & kModAlt) != 0;
  return s;
}

void TerminalKeyboard::pushKeys(const std::string& text) {
  pump();
  decoder_.clearKeys();
  pushed_ = pushedKeyText(text);
}

std::string TerminalKeyboard::takePushedKeys() {
  std::string keys;
  keys.swap(pushed_);
  return keys;
}

void TerminalKeyboard::setMouseEnabled(bool on) {
  decoder_.setMouseEnabled(on);
  tty_.setMouse(on);
}

}  // namespace orvex
