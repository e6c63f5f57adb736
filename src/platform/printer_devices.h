// The printer ports of the DOS design on Linux. LPTn (PRN is LPT1) goes where ORVEX_LPTn
// says: a device file (written to, never created), or a command written "|program args..."
// that receives the printout on its standard input. Without a setting, LPT1 goes to the
// default printer through the `lp` command when it is installed; otherwise the port is not
// ready. Commands run without a shell: the words are split on blanks and nothing in them is
// interpreted; their output goes nowhere, so they cannot disturb the screen.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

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

// Opens and closes printer ports for the file services. A command is started when its port
// is opened and reaped when it is closed; its exit status is the result of the close.
class PrinterDevices {
 public:
  ~PrinterDevices();
  // Opens the printer device named deviceName for writing: an error word (21 not ready for
  // a port that goes nowhere, a command that cannot be started or any other device name;
  // 5 when reading is asked) and, on 0, a descriptor to write the printout to.
  int open(const std::string& deviceName, int accessMode, int& fd);
  // Closes a descriptor that open gave. For a command: ends its input and waits for it to
  // finish; 29 (write fault) when it failed or exited non-zero. 0 otherwise.
  int close(int fd);

 private:
  std::map<int, pid_t> commands_;  // descriptor -> running print command
};

// Makes the file services open the printer ports (LPT1..LPT9, PRN) through a PrinterDevices
// of their own, so that a print command's failure comes back from Files::closeReporting.
// Other device names (COMn, AUX, CON) stay not ready. False when files is not the POSIX
// file service.
bool installPrinterDevices(Files& files);

// Starts argv[0] (looked up on PATH) with a pipe as its standard input, in its own session,
// with standard output and error going nowhere. Error word (21 when it cannot be started);
// on 0, fd is the pipe's writing end and pid the child.
int startPrintCommand(const std::vector<std::string>& argv, int& fd, pid_t& pid);
// Closes fd and waits for pid: 0 when the command exited with status 0, else 29.
int finishPrintCommand(int fd, pid_t pid);

}  // namespace orvex
