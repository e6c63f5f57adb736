/*
 * Builds the terminal services in member order, each one wired to those before it, and moves the
 * terminal into and out of the program's screen.
 */
#include "platform/terminal_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/posix_files.h"
#include "platform/devices/printer_devices.h"

namespace orvex {

// Members start in declared order, so screen and tty exist before display and keyboard take
// references to them; the clock's callback presents the display.
TerminalPlatform::TerminalPlatform()
    : screen(25),
      display(screen, tty),
      keyboard(tty, display, KeyDecoder::escDelayFrom(std::getenv("ORVEX_ESCDELAY"))),
      clock([this] { display.present(); }),
      machine(tty, display, keyboard) {}

TerminalPlatform::~TerminalPlatform() { stop(); }

bool TerminalPlatform::open(std::string& error) {
  if (!tty.open(error)) return false;
  display.refresh();
  return true;
}

int TerminalPlatform::rowsShown() const { return tty.size().rows >= 50 ? 50 : 25; }

void TerminalPlatform::start() {
  tty.enter();
  display.refresh();
}

void TerminalPlatform::stop() { tty.leave(); }

bool TerminalPlatform::openFiles() {
  std::string cwd;
  // getcwd with a null buffer allocates the path, which is freed below; on failure cwd stays
  // empty.
  if (char* here = getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }
  bool ok = false;
  auto files = makePosixFiles(DriveMap::fromEnvironment(), cwd, ok);
  if (!ok || !files) return false;
  files_ = std::move(files);
  installPrinterDevices(*files_, &keyboard);  // LPT1.., PRN: ORVEX_LPTn or lp
  machine.setFiles(files_.get());
  return true;
}

Platform TerminalPlatform::platform() { return Platform{screen, keyboard, clock, *files_, machine, serialPorts}; }

}  // namespace orvex
