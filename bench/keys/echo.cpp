// The baseline for the keystroke benchmark: the least a full-screen program can do.
// It puts the terminal in raw mode, clears the screen once (its "first frame"), then writes
// back every byte it reads, in one write per read. It ends on end of input or a hang-up.
#include <termios.h>
#include <unistd.h>

#include <cerrno>

int main() {
  termios saved{};
  const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  static const char kClear[] = "\x1b[H\x1b[2J";
  if (write(STDOUT_FILENO, kClear, sizeof kClear - 1) < 0) return 1;
  char buf[4096];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (write(STDOUT_FILENO, buf, static_cast<size_t>(n)) < 0) break;
  }
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
