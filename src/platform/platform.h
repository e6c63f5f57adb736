// The services the program is written against, bundled for one run.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/serial_port.h"
#include "platform/video.h"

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
