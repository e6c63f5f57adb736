#include "platform/devices/printer_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/devices/command_words.h"
#include "platform/files/posix_files.h"

namespace orvex {

namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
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

using Clock = std::chrono::steady_clock;

// Without a process descriptor (an old kernel), the end of a command is looked for this often.
constexpr std::chrono::milliseconds kExitPollStep{50};

std::chrono::milliseconds msSince(Clock::time_point start) {
  return std::chrono::ceil<std::chrono::milliseconds>(Clock::now() - start);
}

// True when the child pid has ended (or is gone); it is not reaped, so that its number, which
// is its group's, stays taken.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  return r < 0 || info.si_pid == pid;
}

// Waits for the child pid to end and reaps it: its wait status (-1 when it was gone).
int reap(pid_t pid) {
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  return done == pid ? status : -1;
}

// A descriptor that becomes readable when a child ends (-1 when the kernel has none).
class ExitWatch {
 public:
  explicit ExitWatch(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ~ExitWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  ExitWatch(const ExitWatch&) = delete;
  ExitWatch& operator=(const ExitWatch&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits up to limit for the child pid to end, without keys; true when it did (not reaped).
bool endedWithin(pid_t pid, std::chrono::milliseconds limit) {
  ExitWatch exit(pid);
  const auto start = Clock::now();
  for (;;) {
    if (hasEnded(pid)) return true;
    auto left = limit - msSince(start);
    if (left <= std::chrono::milliseconds(0)) return false;
    pollfd one{exit.fd(), POLLIN, 0};
    auto step = exit.fd() >= 0 ? left : std::min(left, kExitPollStep);
    ::poll(&one, 1, static_cast<int>(step.count()));
  }
}

}  // namespace

PrinterRoute printerRoute(int port) {
  PrinterRoute route;
  std::string variable = "ORVEX_LPT" + std::to_string(port);
  const char* setting = std::getenv(variable.c_str());
  std::string text = setting != nullptr ? setting : "";
  size_t start = text.find_first_not_of(" \t");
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
  if (::pipe2(data, O_CLOEXEC) != 0) return dosError::kTooManyOpen;
  if (::pipe2(status, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return dosError::kTooManyOpen;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    // The child: only async-signal-safe calls from here on.
    ::setsid();
    // Killed with us, whichever way we end; a parent already gone is seen here.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int nowhere = ::open("/dev/null", O_WRONLY);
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
  if (got > 0) {
    ::close(data[1]);
    reap(child);
    return dosError::kNotReady;
  }
  // Our end never blocks: a printer that takes nothing is waited for in poll.
  ::fcntl(data[1], F_SETFL, ::fcntl(data[1], F_GETFL) | O_NONBLOCK);
  fd = data[1];
  pid = child;
  return dosError::kOk;
}

void stopPrintCommand(pid_t pid, std::chrono::milliseconds grace) {
  // The whole group: a script's own children go with it. The leader is not reaped before
  // the last signal, so its number (the group's) cannot have been taken by another.
  ::kill(-pid, SIGTERM);
  endedWithin(pid, grace);
  ::kill(-pid, SIGKILL);  // the leader, if it is still there, and what is left of its group
  reap(pid);
}

PrinterDevices::PrinterDevices(KeyWatch* keys, PrinterTimes times) : keys_(keys), times_(times) {}

PrinterDevices::~PrinterDevices() {
  for (auto& [fd, pid] : commands_) {
    ::close(fd);
    stopPrintCommand(pid, times_.stopGrace);
  }
}

bool PrinterDevices::waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) {
  if (keys_ != nullptr) return keys_->waitForKeyOr(fd, events, timeout);
  pollfd one{fd, events, 0};
  ::poll(&one, 1, static_cast<int>(timeout.count()));
  return false;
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
      // Non-blocking: a device with nobody behind it (a pipe without a reader) is not ready
      // at once, and a busy one is waited for in poll.
      int opened =
          ::open(route.deviceFile.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (opened < 0) return errno == EACCES ? dosError::kAccessDenied : dosError::kNotReady;
      fd = opened;
      return dosError::kOk;
    }
    case PrinterRoute::Kind::Command: {
      pid_t pid = 0;
      int err = startPrintCommand(route.argv, fd, pid);
      if (err == dosError::kOk) commands_[fd] = pid;
      return err;
    }
  }
  return dosError::kNotReady;
}

int PrinterDevices::write(int fd, const void* data, int count, int& actual) {
  const char* in = static_cast<const char*>(data);
  int done = 0;
  auto lastProgress = Clock::now();
  int result = dosError::kOk;
  while (done < count) {
    ssize_t n = writeWithoutSigpipe(fd, in + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
      lastProgress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      result = dosError::kWriteFault;  // EPIPE: the command ended without its printout
      break;
    }
    auto left = times_.stallLimit - msSince(lastProgress);
    if (left <= std::chrono::milliseconds(0)) {
      result = dosError::kNotReady;
      break;
    }
    if (waitForKeyOr(fd, POLLOUT, left)) {
      result = dosError::kShort;
      break;
    }
  }
  actual = done;
  return result;
}

int PrinterDevices::close(int fd, bool stopNow) {
  auto it = commands_.find(fd);
  if (it == commands_.end()) {
    return ::close(fd) == 0 ? dosError::kOk : dosError::kWriteFault;
  }
  pid_t pid = it->second;
  commands_.erase(it);
  ::close(fd);
  if (stopNow) {
    stopPrintCommand(pid, times_.stopGrace);
    return dosError::kOk;
  }
  // The command has its whole input; it gets the stall limit to finish with it.
  ExitWatch exit(pid);
  const auto start = Clock::now();
  for (;;) {
    if (hasEnded(pid)) {
      int status = reap(pid);
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? dosError::kOk : dosError::kWriteFault;
    }
    auto left = times_.stallLimit - msSince(start);
    if (left <= std::chrono::milliseconds(0)) {
      stopPrintCommand(pid, times_.stopGrace);
      return dosError::kNotReady;
    }
    if (waitForKeyOr(exit.fd(), POLLIN, exit.fd() >= 0 ? left : std::min(left, kExitPollStep))) {
      stopPrintCommand(pid, times_.stopGrace);
      return dosError::kShort;
    }
  }
}

bool installPrinterDevices(Files& files, KeyWatch* keys, PrinterTimes times) {
  auto devices = std::make_shared<PrinterDevices>(keys, times);
  bool ok = setDeviceOpener(files, [devices](const std::string& name, int accessMode, int& fd) {
    return devices->open(name, accessMode, fd);
  });
  ok = ok && setDeviceWriter(
                 files, [devices](const std::string&, int fd, const void* data, int count,
                                  int& actual) { return devices->write(fd, data, count, actual); });
  return ok && setReportingDeviceCloser(files, [devices](const std::string&, int fd, bool stopNow) {
           return devices->close(fd, stopNow);
         });
}

}  // namespace orvex
