// The serial ports on Linux: ORVEX_COMn names the device file of port n (default
// /dev/ttyS0 .. /dev/ttyS3), opened with termios. There is no table of port addresses to
// point at the hardware: each port is its own device file.
#pragma once

#include <memory>
#include <string>

#include "platform/devices/serial_port.h"

namespace orvex {

// The device file of port n (1-4).
std::string serialDevicePath(int port);

class PosixSerialPorts : public SerialPorts {
 public:
  int open(int port, int bitsPerSecond, std::unique_ptr<SerialPort>& opened) override;
};

}  // namespace orvex
