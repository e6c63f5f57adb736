// The serial ports COM1..COM4, through which the dialer speaks to a modem. Every operation
// returns an error word: 0, or 21 not ready / 29 write fault / 5 access denied.
#pragma once

#include <memory>
#include <string>

namespace orvex {

// One open serial port; closed when it is destroyed.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Sends text and waits until it has left the port, so that pauses around it are silence.
  virtual int write(const std::string& text) = 0;
  // Drops Data Terminal Ready. A device without modem-control lines (a pseudo-terminal) has
  // nothing to drop: that is no error.
  virtual int dropDtr() = 0;
};

// Opens the serial ports.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Opens port n (1-4) at bitsPerSecond with 8 data bits, no parity, 1 stop bit, no flow
  // control, without waiting for Data Set Ready or carrier. On 0, opened holds the port;
  // otherwise opened is left as it was.
  virtual int open(int port, int bitsPerSecond, std::unique_ptr<SerialPort>& opened) = 0;
};

}  // namespace orvex
