// Running a child program (the online manual) in the terminal: a native executable (ELF,
// or a script with its run bit) runs in a pseudo-terminal that we relay to our terminal;
// anything else runs through the command in ORVEX_DOS_RUNNER, or is not started.
#pragma once

#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/machine.h"
#include "platform/terminal/posix_tty.h"
#include "platform/terminal/terminal.h"

namespace orvex {

class PtyMachine : public Machine {
 public:
  // files, when given, turns DOS paths ("C:\SUITE\MANUAL.EXE") into host paths.
  PtyMachine(PosixTty& tty, TerminalScreen& display, TerminalKeyboard& keyboard,
             Files* files = nullptr)
      : tty_(tty), display_(display), keyboard_(keyboard), files_(files) {}
  void setFiles(Files* files) { files_ = files; }

  // Shows our screen, hands the terminal to the child with the pushed keys typed first
  // (pushedKeys, or else the keys pushed through the keyboard), relays both ways until it
  // ends, then takes the terminal back; the caller redraws. 1 when the child ran, 0 when
  // it could not be started.
  int runChild(const std::string& programPath, const std::string& arguments,
               const std::string& pushedKeys) override;

  // The command line for a program (host path): itself when it is a native executable,
  // else the ORVEX_DOS_RUNNER words (split on blanks, no shell) with the path added; empty
  // when it cannot be run. `runner` is the ORVEX_DOS_RUNNER value (may be null).
  static std::vector<std::string> commandFor(const std::string& hostPath, const std::string& arguments,
                                             const char* runner);

 private:
  int relay(const std::vector<std::string>& command, const std::string& keyBytes,
            const std::string& folder);
  PosixTty& tty_;
  TerminalScreen& display_;
  TerminalKeyboard& keyboard_;
  Files* files_;
};

}  // namespace orvex
