/*
 * Opens serial ports 1-4 as the device files named by serialDevicePath and wraps each descriptor
 * in a PosixSerialPort that closes it when destroyed. open sets raw 8-bit characters with no
 * parity, one stop bit, no hardware or software flow control and the asked speed, then makes the
 * descriptor blocking again. write sends every byte and waits until it has drained; dropDtr lowers
 * the DTR line. Failures come back as dosError words.
 */
#include "platform/devices/posix_serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/files.h"

namespace orvex {

namespace {

// Only the eight listed rates are mapped; any other, 1000 for example, falls back to 300.
speed_t speedCode(int bitsPerSecond) {
  switch (bitsPerSecond) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    default: return B300;
  }
}

// An open device file; closed with the object.
class PosixSerialPort : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override { ::close(fd_); }
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  int write(const std::string& text) override;
  int dropDtr() override;

 private:
  int fd_;
};

// Loops over partial writes and EINTR; tcdrain then waits until the bytes have been transmitted,
// so kOk means they left the port.
int PosixSerialPort::write(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return dosError::kWriteFault;
    }
    done += static_cast<size_t>(n);
  }
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) return dosError::kWriteFault;
  }
  return dosError::kOk;
}

int PosixSerialPort::dropDtr() {
  int bits = TIOCM_DTR;
  if (::ioctl(fd_, TIOCMBIC, &bits) == 0) return dosError::kOk;
  // A device that is no terminal, or a driver without modem lines, counts as success.
  if (errno == ENOTTY || errno == EINVAL || errno == ENOTSUP) return dosError::kOk;
  return dosError::kWriteFault;
}

}  // namespace

std::string serialDevicePath(int port) {
  std::string variable = "ORVEX_COM" + std::to_string(port);
  const char* setting = std::getenv(variable.c_str());
  // A non-empty ORVEX_COMn wins; otherwise port 2 gives /dev/ttyS1.
  if (setting != nullptr && *setting != '\0') return setting;
  return "/dev/ttyS" + std::to_string(port - 1);
}

int PosixSerialPorts::open(int port, int bitsPerSecond, std::unique_ptr<SerialPort>& opened) {
  if (port < 1 || port > 4) return dosError::kNotReady;
  std::string path = serialDevicePath(port);
  // Non-blocking so that the open does not wait for carrier; blocking again afterwards.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Only EACCES is reported as access denied; every other failure is not ready.
  if (fd < 0) return errno == EACCES ? dosError::kAccessDenied : dosError::kNotReady;
  termios tio {};
  if (::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    return dosError::kNotReady;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem lines, so open and write do not wait for a carrier.
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  ::cfsetispeed(&tio, speedCode(bitsPerSecond));
  ::cfsetospeed(&tio, speedCode(bitsPerSecond));
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    ::close(fd);
    return dosError::kNotReady;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  opened = std::make_unique<PosixSerialPort>(fd);
  return dosError::kOk;
}

}  // namespace orvex
