// The printer ports of the DOS design on Linux. LPTn (PRN is LPT1) goes where ORVEX_LPTn
// says: a device file (written to, never created), or a command written "|program args..."
// that receives the printout on its standard input. Without a setting, LPT1 goes to the
// default printer through the `lp` command when it is installed; otherwise the port is not
// ready. Commands run without a shell: the words are split on blanks and nothing in them is
// interpreted; their output goes nowhere, so they cannot disturb the screen.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/terminal/keyboard.h"

namespace orvex {

// Where one printer port goes.
struct PrinterRoute {
  enum class Kind { None, DeviceFile, Command };
  Kind kind = Kind::None;
  std::string deviceFile;         // Kind::DeviceFile
  std::vector<std::string> argv;  // Kind::Command: program and arguments
};

// The route of port n from the environment (ORVEX_LPTn; for port 1 without a setting, `lp`
// when it is found on PATH).
PrinterRoute printerRoute(int port);

// How long a printer may take nothing before the printout is given up, and how long a
// print command that is told to stop gets before it is killed.
constexpr std::chrono::milliseconds kPrinterStallLimit{15000};
constexpr std::chrono::milliseconds kStopGrace{2000};

struct PrinterTimes {
  // No byte taken for this long (or, once the printout is all sent, the command still
  // running after this long): the printer is not ready.
  std::chrono::milliseconds stallLimit = kPrinterStallLimit;
  // Between the request to stop (SIGTERM) and the kill (SIGKILL).
  std::chrono::milliseconds stopGrace = kStopGrace;
};

// Opens, feeds and closes printer ports for the file services, never blocking: the
// printout goes out through a non-blocking descriptor while keys watches the keyboard, so
// that a key ends a printout at any time. A command is started when its port is opened
// (in a process group of its own) and reaped when it is closed; it never outlives us.
class PrinterDevices {
 public:
  // keys may be null (nothing but the printer and the limits end a wait).
  explicit PrinterDevices(KeyWatch* keys = nullptr, PrinterTimes times = {});
  // Stops and reaps every command still running.
  ~PrinterDevices();
  PrinterDevices(const PrinterDevices&) = delete;
  PrinterDevices& operator=(const PrinterDevices&) = delete;

  // Opens the printer device named deviceName for writing: an error word (21 not ready for
  // a port that goes nowhere, a command that cannot be started or any other device name;
  // 5 when reading is asked) and, on 0, a descriptor to write the printout to.
  int open(const std::string& deviceName, int accessMode, int& fd);
  // Writes count bytes to a descriptor that open gave, waiting while the printer takes
  // them: 0 when all went; -1 (short) when a key came first (the key is left waiting);
  // 21 (not ready) when the printer took nothing for the stall limit; 29 when it failed
  // (a command that ended). actual gets the bytes taken.
  int write(int fd, const void* data, int count, int& actual);
  // Closes a descriptor that open gave. For a command: ends its input and waits for it to
  // finish: 0 when it exited with status 0, 29 when it failed or exited non-zero, 21 when it
  // was still running after the stall limit, -1 when a key came first (the key is left
  // waiting); the last two stop it. stopNow stops it at once (a printout the user ended);
  // then the result is 0.
  int close(int fd, bool stopNow = false);

 private:
  // Sleeps until fd is ready for events or a key is waiting (true) or the time is up.
  bool waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout);
  KeyWatch* keys_;
  PrinterTimes times_;
  std::map<int, pid_t> commands_;  // descriptor -> running print command
};

// Makes the file services open, write and close the printer ports (LPT1..LPT9, PRN)
// through a PrinterDevices of their own, so that a print command's failure comes back from
// Files::writeBlock and Files::closeReporting. Other device names (COMn, AUX, CON) stay not
// ready. False when files is not the POSIX file service.
bool installPrinterDevices(Files& files, KeyWatch* keys = nullptr, PrinterTimes times = {});

// Starts argv[0] (looked up on PATH) with a non-blocking pipe as its standard input, in a
// session of its own, with standard output and error going nowhere; it is killed if we die
// first. Error word (21 when it cannot be started); on 0, fd is the pipe's writing end and
// pid the child.
int startPrintCommand(const std::vector<std::string>& argv, int& fd, pid_t& pid);
// Stops a print command and its process group: SIGTERM, SIGKILL after grace, then reaps it.
void stopPrintCommand(pid_t pid, std::chrono::milliseconds grace);

}  // namespace orvex
