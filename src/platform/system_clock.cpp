#include "platform/system_clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace orvex {

namespace {

std::tm localNow() {
  // The same clock as untilNextMinute: time() advances only on the kernel's tick and can
  // still give the old second just after a wake-up at the start of a minute, which would
  // leave the clock a minute behind until the next wake-up.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::time_t t = now.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

std::string SystemClock::timeOfDay() {
  // Asked at every key wait (for the clock): the local time is worked out once a second.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != shownSecond_ || shownTime_.empty()) {
    std::time_t t = now.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    shownTime_ = buf;
    shownSecond_ = now.tv_sec;
  }
  return shownTime_;
}

std::string SystemClock::date() {
  std::tm tm = localNow();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

void SystemClock::waitTicks(int n) {
  if (n <= 0) return;
  if (beforeWait_) beforeWait_();
  // n ticks of 1/18.2 s, slept against the monotonic clock so signals do not shorten it.
  long long ns = static_cast<long long>(n) * 10'000'000'000LL / 182;
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += static_cast<time_t>(ns / 1'000'000'000LL);
  until.tv_nsec += static_cast<long>(ns % 1'000'000'000LL);
  if (until.tv_nsec >= 1'000'000'000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1'000'000'000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

std::chrono::milliseconds SystemClock::untilNextMinute() {
  // Local minutes start on whole UTC minutes wherever the offset is whole minutes; the
  // seconds of the local time are the seconds of the real-time clock.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  localtime_r(&now.tv_sec, &tm);
  long long intoMinute = tm.tm_sec * 1000LL + now.tv_nsec / 1'000'000;
  long long left = 60'000 - intoMinute;
  if (left < 1) left = 1;
  if (left > 60'000) left = 60'000;
  return std::chrono::milliseconds(left);
}

}  // namespace orvex
