/*
 * Sends DOS printer output to a device file or to a started command, chosen afresh on each open
 * from ORVEX_LPTn. PrinterDevices::open gets the route from printerRoute and either opens the
 * device file or calls startPrintCommand, recording each command's descriptor and child in
 * commands_. PrinterDevices::close looks the descriptor up there: commands are reaped through
 * finishPrintCommand, and anything else is just closed. installPrinterDevices gives the file
 * services an opener and a closer that share one PrinterDevices, so both see the same map.
 */
#include "platform/printer_devices.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/command_words.h"
#include "platform/posix_files.h"

namespace orvex {

namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty PATH entry, as in "a::b", is skipped rather than taken as the current folder.
    if (folder.empty()) continue;
    std::string candidate = folder + "/" + program;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

PrinterRoute printerRoute(int port) {
  PrinterRoute route;
  std::string variable = "ORVEX_LPT" + std::to_string(port);
  const char* setting = std::getenv(variable.c_str());
  std::string text = setting != nullptr ? setting : "";
  size_t start = text.find_first_not_of(" \t");
  // An unset variable, or one of only blanks and tabs, means no setting.
  if (start == std::string::npos) {
    if (port == 1 && onPath("lp")) {
      route.kind = PrinterRoute::Kind::Command;
      route.argv = {"lp"};
    }
    return route;
  }
  text = text.substr(start);
  if (text[0] == '|') {
    route.argv = commandWords(text.substr(1));
    // A bar followed by no words leaves kind as None, so the port is not ready.
    if (!route.argv.empty()) route.kind = PrinterRoute::Kind::Command;
  } else {
    route.kind = PrinterRoute::Kind::DeviceFile;
    route.deviceFile = text;
  }
  return route;
}

int startPrintCommand(const std::vector<std::string>& argv, int& fd, pid_t& pid) {
  if (argv.empty()) return dosError::kNotReady;
  int data[2];
  int status[2];
  // Both pipes are close-on-exec, so the program keeps no end of them except the one placed on its
  // standard input. The status writer closes itself at a successful exec.
  if (::pipe2(data, O_CLOEXEC) != 0) return dosError::kTooManyOpen;
  if (::pipe2(status, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return dosError::kTooManyOpen;
  }
  // The argument pointers are built before fork so the child never allocates.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t child = ::fork();
  if (child == 0) {
    // The child: only async-signal-safe calls from here on.
    ::setsid();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int nowhere = ::open("/dev/null", O_WRONLY);
    // dup2 clears close-on-exec on the new descriptor 0, so the data pipe survives the exec as
    // standard input.
    if (::dup2(data[0], 0) < 0 || nowhere < 0 || ::dup2(nowhere, 1) < 0 || ::dup2(nowhere, 2) < 0) {
      int e = errno;
      (void)!::write(status[1], &e, sizeof e);
      ::_exit(127);
    }
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execvp(args[0], args.data());
    int e = errno;
    (void)!::write(status[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(data[0]);
  ::close(status[1]);
  if (child < 0) {
    ::close(data[1]);
    ::close(status[0]);
    return dosError::kNotReady;
  }
  // The status pipe closes without a word when the program was started.
  int childErrno = 0;
  ssize_t got;
  do {
    got = ::read(status[0], &childErrno, sizeof childErrno);
  } while (got < 0 && errno == EINTR);
  ::close(status[0]);
  // got is 0 when exec closed the status pipe, which means success. A positive count is the errno
  // the child sent before _exit(127), and the child is reaped so it leaves no zombie.
  if (got > 0) {
    ::close(data[1]);
    int ignored = 0;
    while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
    return dosError::kNotReady;
  }
  fd = data[1];
  pid = child;
  return dosError::kOk;
}

int finishPrintCommand(int fd, pid_t pid) {
  ::close(fd);
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  // done differs from pid only when waitpid failed for a reason other than EINTR.
  if (done != pid) return dosError::kWriteFault;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? dosError::kOk : dosError::kWriteFault;
}

PrinterDevices::~PrinterDevices() {
  // Commands still open are reaped here, and their results are dropped.
  for (auto& [fd, pid] : commands_) finishPrintCommand(fd, pid);
}

int PrinterDevices::open(const std::string& deviceName, int accessMode, int& fd) {
  int port = printerPortOf(deviceName);
  if (port == 0) return dosError::kNotReady;
  if (accessMode != access::kWrite) return dosError::kAccessDenied;
  PrinterRoute route = printerRoute(port);
  switch (route.kind) {
    case PrinterRoute::Kind::None:
      return dosError::kNotReady;
    case PrinterRoute::Kind::DeviceFile: {
      int opened = ::open(route.deviceFile.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
      // EACCES maps to 5 (access denied); every other failure maps to 21 (not ready).
      if (opened < 0) return errno == EACCES ? dosError::kAccessDenied : dosError::kNotReady;
      fd = opened;
      return dosError::kOk;
    }
    case PrinterRoute::Kind::Command: {
      pid_t pid = 0;
      int err = startPrintCommand(route.argv, fd, pid);
      // Only command routes enter commands_, keyed by the pipe descriptor that close will receive.
      if (err == dosError::kOk) commands_[fd] = pid;
      return err;
    }
  }
  return dosError::kNotReady;
}

int PrinterDevices::close(int fd) {
  auto it = commands_.find(fd);
  if (it == commands_.end()) {
    return ::close(fd) == 0 ? dosError::kOk : dosError::kWriteFault;
  }
  pid_t pid = it->second;
  commands_.erase(it);
  return finishPrintCommand(fd, pid);
}

bool installPrinterDevices(Files& files) {
  auto devices = std::make_shared<PrinterDevices>();
  // Both lambdas hold the same shared_ptr, so the map lives as long as either hook. Because of the
  // &&, the closer is not installed when setting the opener fails.
  bool ok = setDeviceOpener(files, [devices](const std::string& name, int accessMode, int& fd) {
    return devices->open(name, accessMode, fd);
  });
  return ok && setReportingDeviceCloser(files, [devices](const std::string&, int fd) {
           return devices->close(fd);
         });
}

}  // namespace orvex
