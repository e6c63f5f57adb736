// The services the program is written against, bundled for one run.
#pragma once

#include "platform/clock.h"
#include "platform/files/files.h"
#include "platform/terminal/keyboard.h"
#include "platform/machine.h"
#include "platform/devices/serial_port.h"
#include "platform/terminal/video.h"

namespace orvex {

struct Platform {
  VideoBuffer& screen;
  Keyboard& keyboard;
  Clock& clock;
  Files& files;
  Machine& machine;
  SerialPorts& serialPorts;
};

}  // namespace orvex
