#include "platform/terminal/posix_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <iterator>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#if defined(__linux__)
#include <linux/tiocl.h>
#endif

#include "platform/terminal/keyboard.h"

namespace orvex {

namespace {

// Process-wide terminal state, read by the signal handlers: the restore must work from any
// point of the program, a crash included, using only async-signal-safe calls.
struct TerminalState {
  volatile sig_atomic_t entered = 0;    // our modes and raw settings are on
  volatile sig_atomic_t screenOn = 0;   // our screen modes are on (not lent to a child)
  volatile sig_atomic_t mouseOn = 0;
  volatile sig_atomic_t stopping = 0;
  int inFd = -1;
  int outFd = -1;
  termios original{};
  termios raw{};
  char restore[256] = {};
  size_t restoreLength = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t wakePending = 0;  // a byte went into the wake pipe
  volatile sig_atomic_t endSignal = 0;    // the session has to end (see PosixTty::endSignal)
};

TerminalState g;
std::atomic<bool> gInUse{false};
constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
struct sigaction gPreviousEndActions[4];
bool gHandlersInstalled = false;
std::terminate_handler gPreviousTerminate = nullptr;

constexpr char kEnterModes[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036s\x1b[?1036h\x1b[?2004h";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";


void wake(char why) {
  if (g.wakeWrite < 0) return;
  int saved = errno;
  ssize_t ignored = ::write(g.wakeWrite, &why, 1);
  (void)ignored;
  g.wakePending = 1;
  errno = saved;
}

void sendScreenModes() {
  writeAllTo(g.outFd, kEnterModes, sizeof kEnterModes - 1);
  if (g.mouseOn) writeAllTo(g.outFd, kMouseOn, sizeof kMouseOn - 1);
}

// Async-signal-safe: writes the restore string and puts the settings back.
void restoreTerminal(int when) {
  if (!g.entered) return;
  g.entered = 0;
  int saved = errno;
  if (g.screenOn) writeAllTo(g.outFd, g.restore, g.restoreLength);
  g.screenOn = 0;
  tcsetattr(g.inFd, when, &g.original);
  errno = saved;
}

void reenterTerminal() {
  tcsetattr(g.inFd, TCSANOW, &g.raw);
  sendScreenModes();
  g.screenOn = 1;
  g.entered = 1;
}

void onFatalSignal(int sig) {
  restoreTerminal(TCSANOW);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action as soon as this handler returns
}

void onStop(int) {
  int saved = errno;
  bool wasEntered = g.entered;
  restoreTerminal(TCSANOW);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  if (wasEntered) {
    reenterTerminal();
    wake('c');
  }
  errno = saved;
}

void onContinue(int) {
  // Stopped by a signal we could not catch: the shell may have changed the settings.
  if (g.entered) {
    int saved = errno;
    reenterTerminal();
    errno = saved;
    wake('c');
  }
}

void onResize(int) { wake('w'); }

// Only records the request and wakes the wait: the unsaved text is kept, the host answered
// and the terminal put back by the program itself, outside the handler.
void onEndSignal(int sig) {
  if (!g.endSignal) g.endSignal = sig;
  wake('e');
}

void noteTerminalGone() {
  if (!g.endSignal) g.endSignal = SIGHUP;
}

void installEndHandlers() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  // Restarted: a file operation in progress finishes; the wait for keys is woken by the pipe.
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = onEndSignal;
  for (size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &sa, &gPreviousEndActions[i]);
}

void removeEndHandlers() {
  for (size_t i = 0; i < std::size(kEndSignals); ++i)
    sigaction(kEndSignals[i], &gPreviousEndActions[i], nullptr);
}

void restoreAtExit() { restoreTerminal(TCSADRAIN); }

void restoreOnTerminate() {
  restoreTerminal(TCSANOW);
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

void installHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  std::atexit(restoreAtExit);
  gPreviousTerminate = std::set_terminate(restoreOnTerminate);
  // The crash handlers run on a stack of their own, so that the terminal is put back even
  // when the program's stack has overflowed.
  static char crashStack[64 * 1024];
  stack_t alt{};
  alt.ss_sp = crashStack;
  alt.ss_size = sizeof crashStack;
  sigaltstack(&alt, nullptr);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  sa.sa_handler = onFatalSignal;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = onStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = onContinue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = onResize;
  sigaction(SIGWINCH, &sa, nullptr);
}

void buildRestoreString(bool linuxConsole) {
  std::string s = "\x1b[?2004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?1036r";
  s += linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  s += "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
  std::memcpy(g.restore, s.data(), s.size());
  g.restoreLength = s.size();
}

}  // namespace

void writeAllTo(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone: nothing more can be shown
    }
  }
}

void endProcessWithSignal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // a signal whose default is to be ignored
}

PosixTty::~PosixTty() {
  if (!isOpen()) return;
  leave();
  removeEndHandlers();
  if (ownFd_) ::close(inFd_);
  if (g.wakeRead >= 0) {
    ::close(g.wakeRead);
    ::close(g.wakeWrite);
    g.wakeRead = g.wakeWrite = -1;
  }
  g.inFd = g.outFd = -1;
  gInUse = false;
}

bool PosixTty::open(std::string& error) {
  if (isOpen()) return true;
  if (gInUse.exchange(true)) {
    error = "the terminal is already in use";
    return false;
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    inFd_ = STDIN_FILENO;
    outFd_ = STDOUT_FILENO;
  } else {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = "orvex needs a terminal";
      gInUse = false;
      return false;
    }
    inFd_ = outFd_ = fd;
    ownFd_ = true;
  }
  if (tcgetattr(inFd_, &g.original) != 0) {
    error = "orvex cannot use this terminal";
    if (ownFd_) ::close(inFd_);
    inFd_ = outFd_ = -1;
    gInUse = false;
    return false;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) == 0) {
    g.wakeRead = pipeFds[0];
    g.wakeWrite = pipeFds[1];
  }
  g.endSignal = 0;
  installEndHandlers();
  g.inFd = inFd_;
  g.outFd = outFd_;
  const char* term = std::getenv("TERM");
  linuxConsole_ = term != nullptr && std::strncmp(term, "linux", 5) == 0;
#if defined(__linux__)
  char request = TIOCL_GETSHIFTSTATE;
  consoleShift_ = ioctl(inFd_, TIOCLINUX, &request) == 0;
#endif
  buildRestoreString(linuxConsole_);
  g.raw = g.original;
  g.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  g.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  g.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  g.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  g.raw.c_cflag |= CS8;
  // Reads return at once with what is there; waiting is done with poll().
  g.raw.c_cc[VMIN] = 0;
  g.raw.c_cc[VTIME] = 0;
  return true;
}

void PosixTty::enter() {
  if (!isOpen() || g.entered) return;
  installHandlers();
  // Block the signals whose handlers read the state while it changes.
  sigset_t set, old;
  sigfillset(&set);
  sigprocmask(SIG_BLOCK, &set, &old);
  reenterTerminal();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void PosixTty::leave() {
  if (!isOpen()) return;
  sigset_t set, old;
  sigfillset(&set);
  sigprocmask(SIG_BLOCK, &set, &old);
  restoreTerminal(TCSADRAIN);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool PosixTty::entered() const { return g.entered != 0; }

bool PosixTty::showing() const { return g.entered != 0 && g.screenOn != 0; }

void PosixTty::suspendScreen() {
  if (!g.entered || !g.screenOn) return;
  writeAllTo(outFd_, g.restore, g.restoreLength);
  g.screenOn = 0;
}

void PosixTty::resumeScreen() {
  if (!g.entered || g.screenOn) return;
  tcsetattr(inFd_, TCSADRAIN, &g.raw);
  sendScreenModes();
  g.screenOn = 1;
}

std::string PosixTty::readAvailable() {
  std::string out;
  if (!isOpen()) return out;
  char buf[4096];
  while (out.size() < 65536) {
    ssize_t n = ::read(inFd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      emptyReadsAfterInput_ = 0;
      // A short read took all there was: asking again would only find nothing.
      if (static_cast<size_t>(n) < sizeof buf) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) noteTerminalGone();
    // Reads return at once when nothing is there, so an empty read means something only
    // when poll() has just reported input, and only when it keeps happening.
    if (n == 0 && out.empty() && inputReported_ && ++emptyReadsAfterInput_ >= 3) noteTerminalGone();
    break;
  }
  inputReported_ = false;
  return out;
}

void PosixTty::write(std::string_view bytes) {
  if (!isOpen() || bytes.empty()) return;
  writeAllTo(outFd_, bytes.data(), bytes.size());
}

PosixTty::Ready PosixTty::waitFor(std::optional<std::chrono::milliseconds> timeout, int otherFd,
                                  short otherEvents) {
  pollfd fds[3] = {{inFd_, POLLIN, 0}, {g.wakeRead, POLLIN, 0}, {otherFd, otherEvents, 0}};
  int ms = -1;
  if (timeout) ms = static_cast<int>(std::max<long long>(0, std::min<long long>(timeout->count(), 24LL * 3600 * 1000)));
  if (g.endSignal) return Ready::Signal;
  int n = ::poll(fds, 3, ms);  // a negative descriptor is left out by poll
  if (n < 0) return errno == EINTR ? Ready::Signal : Ready::Timeout;
  if (n == 0) return Ready::Timeout;
  if (fds[1].revents & POLLIN) return Ready::Signal;
  if (fds[2].revents != 0) return Ready::Other;
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // The terminal is gone (its window was closed): the session ends as on a hang-up.
    noteTerminalGone();
    return Ready::Signal;
  }
  inputReported_ = true;
  return Ready::Input;
}

bool PosixTty::takeRedrawRequest() {
  // The flag spares a read of the empty pipe on every wait (the handlers run on this thread,
  // so the flag is set whenever a byte is there).
  if (g.wakeRead < 0 || !g.wakePending) return false;
  g.wakePending = 0;
  bool any = false;
  char buf[64];
  while (::read(g.wakeRead, buf, sizeof buf) > 0) any = true;
  return any;
}

TermSize PosixTty::size() const {
  TermSize s;
  winsize ws{};
  if (isOpen() && ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    s.rows = ws.ws_row;
    s.columns = ws.ws_col;
  }
  return s;
}

int PosixTty::consoleShiftState() const {
#if defined(__linux__)
  if (!consoleShift_) return -1;
  char request = TIOCL_GETSHIFTSTATE;
  if (ioctl(inFd_, TIOCLINUX, &request) != 0) return -1;
  // Kernel shift-state bits: 0 Shift, 2 Ctrl, 3 Alt, 4 left Shift, 5 right Shift.
  auto state = static_cast<unsigned char>(request);
  int mods = 0;
  if (state & (1 << 4)) mods |= kModLeftShift;
  if (state & (1 << 5)) mods |= kModRightShift;
  if ((state & 1) && !(state & ((1 << 4) | (1 << 5)))) mods |= kModLeftShift;
  if (state & (1 << 2)) mods |= kModCtrl;
  if (state & (1 << 3)) mods |= kModAlt;
  return mods;
#else
  return -1;
#endif
}

void PosixTty::setMouse(bool on) {
  if (mouse_ == on) return;
  mouse_ = on;
  g.mouseOn = on ? 1 : 0;
  if (g.entered && g.screenOn) {
    if (on) write(kMouseOn);
    else write(kMouseOff);
  }
}

int PosixTty::wakeFd() const { return g.wakeRead; }

int PosixTty::endSignal() const { return g.endSignal; }

void PosixTty::reportTerminalGone() { noteTerminalGone(); }

const termios& PosixTty::originalSettings() const { return g.original; }

}  // namespace orvex
