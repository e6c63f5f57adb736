// The screen and keyboard services over a real terminal: TerminalScreen shows the cell
// buffer (one write per frame, only what changed), TerminalKeyboard reads and decodes keys
// and sleeps in poll() until a key, a resize, a deadline or the caller's timeout.
#pragma once

#include <string>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/posix_tty.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/video.h"

namespace orvex {

class TerminalScreen {
 public:
  TerminalScreen(VideoBuffer& screen, PosixTty& tty);
  // Sends what changed since the last frame (nothing when nothing did).
  void present();
  // The terminal's contents are unknown: takes its size afresh; the next present()
  // repaints everything.
  void refresh();
  const TerminalCaps& caps() const { return caps_; }
  VideoBuffer& buffer() { return screen_; }

 private:
  VideoBuffer& screen_;
  PosixTty& tty_;
  Renderer renderer_;
  TerminalCaps caps_;
};

class TerminalKeyboard : public Keyboard, public KeyWatch {
 public:
  TerminalKeyboard(PosixTty& tty, TerminalScreen& display,
                   std::chrono::milliseconds escDelay = KeyDecoder::kDefaultEscDelay);

  // Shows the screen (what changed), then takes a waiting key.
  bool poll(Key& key) override;
  // Shows the screen, then sleeps until a key, a resize, a mouse report (while the mouse is
  // on) or the timeout.
  Wake wait(std::optional<std::chrono::milliseconds> timeout) override;
  void discard() override;
  // Shows the screen, then sleeps until a key, fd's events or the timeout; a resize
  // repaints the screen on the way.
  bool waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) override;
  Toggles toggles() const override { return toggles_; }
  void setToggles(const Toggles& t) override { toggles_ = t; }
  ShiftKeys shiftKeys() const override;
  void pushKeys(const std::string& text) override;
  void setMouseEnabled(bool on) override;
  bool mousePresent() const override { return decoder_.mouseEnabled(); }
  MouseState mouse() const override { return decoder_.mouse(); }

  // The keystrokes pushed for the next program, taken (and forgotten) by whoever starts it.
  std::string takePushedKeys();

 private:
  void pump();
  // Throws SessionEnded when the terminal reports that the session has to end.
  void endSessionIfAsked();
  PosixTty& tty_;
  TerminalScreen& display_;
  KeyDecoder decoder_;
  Toggles toggles_;
  uint8_t lastMods_ = 0;
  std::string pushed_;
  // discard() has just read the terminal: the poll() that follows it need not read again
  // (a key that comes in between wakes the wait at once).
  bool justRead_ = false;
};

}  // namespace orvex
