// The clock service from the system clock: local time of day and date, the time to the
// next wall-clock minute, and tick waits (18.2 ticks a second) that show the screen first.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace orvex {

class SystemClock : public Clock {
 public:
  // beforeWait runs before each tick wait (the terminal shows the screen there).
  explicit SystemClock(std::function<void()> beforeWait = {})
      : beforeWait_(std::move(beforeWait)) {}
  std::string timeOfDay() override;
  std::string date() override;
  void waitTicks(int n) override;
  std::chrono::milliseconds untilNextMinute() override;

 private:
  std::function<void()> beforeWait_;
  long long shownSecond_ = -1;  // the real-time second that shownTime_ is for
  std::string shownTime_;
};

}  // namespace orvex
