// The real platform for a run in a terminal: the cell buffer, the terminal, the keyboard,
// the system clock, the child-program runner, the serial ports and the file services, built
// and owned together. main() makes one; everything else sees only the Platform bundle.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/devices/child_runner.h"
#include "platform/platform.h"
#include "platform/devices/posix_serial_port.h"
#include "platform/terminal/posix_tty.h"
#include "platform/system_clock.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/video.h"

namespace orvex {

class TerminalPlatform {
 public:
  TerminalPlatform();
  ~TerminalPlatform();
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Opens the terminal without changing it yet. False, with a message, when there is none.
  bool open(std::string& error);
  // The rows the screen can show: 50 when the terminal has at least 50 rows, else 25.
  int rowsShown() const;
  // Switches the terminal to the program's screen (raw keys, alternate screen).
  void start();
  // Puts the terminal back as found (also done on every way out of the program).
  void stop();

  // The file services over the drive folders of the environment, current folder from the
  // process's working folder. False when no drive holds the working folder.
  bool openFiles();
  Files* files() { return files_.get(); }
  // The services bundled; needs openFiles() to have succeeded.
  Platform platform();

  VideoBuffer screen;
  PosixTty tty;
  TerminalScreen display;
  TerminalKeyboard keyboard;
  SystemClock clock;
  PtyMachine machine;
  PosixSerialPorts serialPorts;

 private:
  std::unique_ptr<Files> files_;
};

}  // namespace orvex
