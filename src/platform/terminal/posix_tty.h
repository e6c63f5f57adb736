// The terminal device. The only code of the terminal backend that makes system calls:
// opening the terminal, raw mode, the screen modes we switch on and the restore of all of
// them on every way out (normal exit, std::terminate and fatal signals from their handlers;
// hang-up and termination signals through the program's own end, see endSignal), waiting
// for input without spinning, and the window size.
//
// There is one terminal per process: the restore runs from signal handlers and so lives in
// process-wide state; a second PosixTty cannot be opened while one is.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

// Writes all the bytes to fd, waiting while it is full and giving up when it is gone (a
// closed terminal). Only write() and poll(): safe in a signal handler.
void writeAllTo(int fd, const char* data, size_t length);

// Ends the process as the signal does by default (its exit status tells the parent which
// signal ended it). Call with the terminal already put back.
[[noreturn]] void endProcessWithSignal(int sig);

struct TermSize {
  int rows = 25;
  int columns = 80;
};

class PosixTty {
 public:
  PosixTty() = default;
  ~PosixTty();
  PosixTty(const PosixTty&) = delete;
  PosixTty& operator=(const PosixTty&) = delete;

  // Uses stdin/stdout when both are terminals, else opens /dev/tty. False, with a message,
  // when there is no terminal. From here on a hang-up, termination, interrupt or quit signal
  // only records itself (see endSignal) until the PosixTty is destroyed.
  bool open(std::string& error);
  bool isOpen() const { return inFd_ >= 0; }

  // Raw mode (no echo, no signals from keys, no flow control) and the alternate screen
  // with autowrap and the cursor off, Alt sending ESC, bracketed paste. The restore is
  // armed for every way out.
  void enter();
  // Everything enter() changed back as it was found: modes, cursor shape, settings.
  // Does nothing when not entered.
  void leave();
  bool entered() const;
  // Entered and the screen not lent to a child program: frames may be sent.
  bool showing() const;

  // Puts the screen modes back for a child program that shares the terminal, keeping raw
  // mode for relaying keys; resumeScreen() switches them on again.
  void suspendScreen();
  void resumeScreen();

  // What the terminal sent, without waiting (empty when nothing is waiting).
  std::string readAvailable();
  // Writes all bytes (one write() when the terminal takes them at once).
  void write(std::string_view bytes);

  enum class Ready { Input, Signal, Timeout, Other };
  // Sleeps until input arrives, a resize, continue or end signal comes, or the timeout passes
  // (no timeout: no limit). Never spins. A terminal that went away (hung up, closed) counts
  // as a hang-up signal. With otherFd, also until that descriptor is ready for otherEvents,
  // hangs up or fails (Other).
  Ready waitFor(std::optional<std::chrono::milliseconds> timeout, int otherFd = -1,
                short otherEvents = 0);
  // The signal that asks the session to end: SIGHUP, SIGTERM, SIGINT or SIGQUIT as it came
  // (the first one counts), SIGHUP when the terminal went away; 0 while none did. Its
  // handler does nothing but record it and wake waitFor(): the program ends the session at
  // its next look at the keyboard, where it can still keep what is unsaved.
  int endSignal() const;
  // For a caller polling the terminal itself (the child program's relay) that saw it hang
  // up: the session ends as on SIGHUP.
  void reportTerminalGone();
  // True once after each resize and each continue after a stop: the terminal's contents
  // and size must be taken afresh.
  bool takeRedrawRequest();

  TermSize size() const;
  bool linuxConsole() const { return linuxConsole_; }
  // Shift keys held on the Linux console (KeyMods bits), -1 when not on one.
  int consoleShiftState() const;
  // Mouse reports (button, motion, SGR form) on or off.
  void setMouse(bool on);

  int inputFd() const { return inFd_; }
  int outputFd() const { return outFd_; }
  // Readable when takeRedrawRequest() has something (for a caller polling more files).
  int wakeFd() const;
  // The settings found at start (what a child program gets).
  const termios& originalSettings() const;

 private:
  int inFd_ = -1;
  int outFd_ = -1;
  bool ownFd_ = false;
  bool linuxConsole_ = false;
  bool consoleShift_ = false;
  bool mouse_ = false;
  // Reads that found nothing although poll() had just said input was there: a terminal
  // that has gone answers so.
  int emptyReadsAfterInput_ = 0;
  bool inputReported_ = false;
};

}  // namespace orvex
