/*
 * Runs a program on a pseudo-terminal and relays bytes between it and the user's terminal.
 * runChild chooses the keys to type, turns a DOS-style path into a host path through files_, and
 * builds the argument list with commandFor. relay then suspends our screen and forks the child
 * onto a pty sized like the terminal. It loops in poll, copying keys to the child and its output
 * to the terminal, until the child's terminal closes or the session ends. Every path out of relay
 * resumes the screen and refreshes the display; the result is 0 when nothing ran and 1 otherwise.
 */
#include "platform/devices/child_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/devices/command_words.h"
#include "platform/terminal/key_encoder.h"

namespace orvex {

namespace {

// True only for a regular file with execute permission whose first bytes are the ELF magic or
// "#!"; a file that cannot be opened or read is false.
bool isNativeExecutable(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  return n >= 2 && head[0] == '#' && head[1] == '!';
}

// Ends a child whose session is over: its terminal hangs up, and a child that stays after a
// grace of about a second is killed.
void endChild(pid_t pid, int master) {
  // Closing master first hangs up the child's terminal; SIGHUP follows, then 20 checks 50 ms apart
  // (about a second) before SIGKILL and a blocking reap.
  close(master);
  kill(pid, SIGHUP);
  for (int i = 0; i < 20; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(50 * 1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::vector<std::string> PtyMachine::commandFor(const std::string& hostPath, const std::string& arguments,
                                                const char* runner) {
  std::vector<std::string> command;
  // An empty path, a missing file or a non-regular file gives an empty command, which runChild
  // reports as 0.
  if (hostPath.empty()) return command;
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return command;
  if (isNativeExecutable(hostPath)) {
    command.push_back(hostPath);
  } else if (runner != nullptr) {
    // Example: runner "emu -q", path /x/M.EXE and arguments "a b" give
    // {"emu","-q","/x/M.EXE","a","b"}; a runner of only blanks gives an empty command.
    command = commandWords(runner);
    if (command.empty()) return command;
    command.push_back(hostPath);
  } else {
    return command;
  }
  for (std::string& word : commandWords(arguments)) command.push_back(std::move(word));
  return command;
}

int PtyMachine::runChild(const std::string& programPath, const std::string& arguments,
                         const std::string& pushedKeys) {
  // The keyboard's pushed keys are taken in every case; a non-empty pushedKeys replaces them.
  std::string pushed = keyboard_.takePushedKeys();
  if (!pushedKeys.empty()) pushed = pushedKeyText(pushedKeys);
  std::string hostPath = programPath;
  // A backslash or a drive letter such as "C:" marks a DOS path; it is translated only when files_
  // is set.
  bool dosName = programPath.find('\\') != std::string::npos ||
                 (programPath.size() >= 2 && programPath[1] == ':');
  if (dosName && files_ != nullptr) hostPath = files_->hostPath(programPath);
  std::vector<std::string> command = commandFor(hostPath, arguments, std::getenv("ORVEX_DOS_RUNNER"));
  // Nothing is shown or suspended when there is no command or the terminal is not open.
  if (command.empty() || !tty_.isOpen()) return 0;
  // The child starts in the current DOS folder, as it would have on DOS.
  std::string folder = files_ != nullptr ? files_->hostPath(files_->currentFolder()) : std::string();
  return relay(command, terminalBytesForPushedKeys(pushed), folder);
}

int PtyMachine::relay(const std::vector<std::string>& command, const std::string& keyBytes,
                      const std::string& folder) {
  // The child's pty gets the terminal's originalSettings and its current rows and columns.
  display_.present();
  tty_.suspendScreen();
  TermSize size = tty_.size();
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.columns);
  termios settings = tty_.originalSettings();

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  // With O_CLOEXEC, a successful exec closes the write end, so the parent's read sees end of file;
  // a failed exec writes its errno instead.
  if (pipe2(report, O_CLOEXEC) != 0) {
    tty_.resumeScreen();
    display_.refresh();
    return 0;
  }
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int master = -1;
  pid_t pid = forkpty(&master, nullptr, &settings, &ws);
  if (pid == 0) {
    close(report[0]);
    for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE})
      signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
      // Not fatal: the program may not care where it starts.
    }
    // An absolute path or a lone word runs through execv; otherwise execvp looks the first word up
    // on PATH.
    if (argv[0][0] == '/' || command.size() == 1) execv(argv[0], argv.data());
    else execvp(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  // The parent must drop its write end, or the read below would never see end of file.
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    tty_.resumeScreen();
    display_.refresh();
    return 0;
  }
  int err = 0;
  ssize_t got;
  do {
    got = read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // Bytes arrived, so the exec failed: the child exits with 127 and is reaped here.
  if (got > 0) {
    close(master);
    waitpid(pid, nullptr, 0);
    tty_.resumeScreen();
    display_.refresh();
    return 0;
  }

  writeAllTo(master, keyBytes.data(), keyBytes.size());
  char buf[8192];
  bool childDone = false;
  for (;;) {
    pollfd fds[3] = {{tty_.inputFd(), POLLIN, 0}, {master, POLLIN, 0}, {tty_.wakeFd(), POLLIN, 0}};
    // Waits 1000 ms at a time, but only 50 ms once the child has ended, so that a quiet terminal
    // ends the loop quickly; wakeFd is polled only when it is valid.
    int n = poll(fds, tty_.wakeFd() >= 0 ? 3 : 2, childDone ? 50 : 1000);
    if (n < 0 && errno != EINTR) break;
    if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) tty_.reportTerminalGone();
    // Returns 1 even though the child is cut off.
    if (tty_.endSignal()) {
      // The session ends: the child goes with it (it gets the hang-up of its own terminal).
      if (childDone) close(master);
      else endChild(pid, master);
      tty_.resumeScreen();
      display_.refresh();
      return 1;
    }
    // A redraw request on the wake descriptor passes the terminal's current size on to the child's
    // pty.
    if (n > 0 && (fds[2].revents & POLLIN) && tty_.takeRedrawRequest()) {
      TermSize now = tty_.size();
      ws.ws_row = static_cast<unsigned short>(now.rows);
      ws.ws_col = static_cast<unsigned short>(now.columns);
      ioctl(master, TIOCSWINSZ, &ws);
    }
    if (n > 0 && (fds[0].revents & POLLIN)) {
      std::string keys = tty_.readAvailable();
      writeAllTo(master, keys.data(), keys.size());
    }
    if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t r = read(master, buf, sizeof buf);
      // After output the loop goes straight back to poll; the child's exit is checked only on
      // passes with no output.
      if (r > 0) {
        tty_.write(std::string_view(buf, static_cast<size_t>(r)));
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      break;  // EIO: every holder of the child's terminal has closed it
    }
    // Reaped without blocking; after that, a poll timeout with nothing to read ends the loop.
    if (!childDone) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) childDone = true;
    } else if (n == 0) {
      break;  // the child ended and its terminal went quiet (a leftover holds it open)
    }
  }
  close(master);
  if (!childDone) waitpid(pid, nullptr, 0);
  tty_.resumeScreen();
  display_.refresh();
  return 1;
}

}  // namespace orvex
