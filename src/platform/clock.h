// Time of day, date and the 18.2-per-second timer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orvex {

class Clock {
 public:
  virtual ~Clock() = default;
  // "HH:MM:SS", 24-hour clock.
  virtual std::string timeOfDay() = 0;
  // "MM-DD-YYYY".
  virtual std::string date() = 0;
  // Waits until the timer has advanced n ticks (18.2 a second); n = 0 returns at once.
  // The real clock shows the screen first.
  virtual void waitTicks(int n) = 0;
  // Time left until the wall clock reaches the next minute.
  virtual std::chrono::milliseconds untilNextMinute() = 0;
};

}  // namespace orvex
