// The serial ports COM1..COM4 of the DOS design on Linux: ORVEX_COMn names the device file
// (default /dev/ttyS0 .. /dev/ttyS3). There is no table of port addresses to point at the
// hardware: each port is its own device file.
#pragma once

#include <string>

namespace orvex {

// The device file of port n (1-4).
std::string serialDevicePath(int port);

// One open serial port. Every operation returns an error word (0, or 21 not ready / 29 write
// fault / 5 access denied).
class SerialPort {
 public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() { close(); }

  // Opens port n at bitsPerSecond with 8 data bits, no parity, 1 stop bit, no flow control,
  // without waiting for Data Set Ready or carrier.
  int open(int port, int bitsPerSecond);
  // Sends text and waits until it has left the port, so that pauses around it are silence.
  int write(const std::string& text);
  // Drops Data Terminal Ready. A device without modem-control lines (a pseudo-terminal) has
  // nothing to drop: that is no error.
  int dropDtr();
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace orvex
