// A run for the lesson planner and document editor: fake screen and keys, real files in a
// temporary folder (drive C:) behind a fault injector, and the screens seen at every key wait.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "state/run.h"
#include "support/fakes.h"
#include "support/faulty_files.h"
#include "support/screen_check.h"
#include "support/tempdir.h"

namespace orvex::test {

// A fake clock that lets a test look at the screen while the program waits for ticks.
struct WatchedClock : FakeClock {
  std::function<void(int)> onTicks;
  void waitTicks(int n) override {
    if (onTicks) onTicks(n);
    FakeClock::waitTicks(n);
  }
};

struct PlanRun {
  explicit PlanRun(bool host = false, int rows = 25) : fake(rows) {
    run.standaloneMode = !host;
    SettingsRecord& s = run.settings;
    s.screenRows = static_cast<int16_t>(rows);
    s.startScreenSlot = 3;
    s.dataDrive = "C:\\";
    s.dataFolder = "C:\\";
    s.todayDate = "12-12-2026";
    s.className = host ? "CLASS" : "EDITNOTE";
    if (host) {
      s.courseTitle = "Biology 10";
      s.teacherName = "Ms Lee";
    }
    run.screenStore.resize(rows);
    // Every wait for a key sees the screen as it then is.
    fake.keyboard.onWait = [this] { seen.push_back(screenText(fake.screen)); };
  }

  void keys(const std::string& script) { fake.keyboard.type(script); }
  void write(const std::string& name, const std::string& bytes) { writeFileBytes(fake.path(name), bytes); }
  std::string read(const std::string& name) const { return readFileBytes(fake.path(name)); }
  bool has(const std::string& name) const { return fileExists(fake.path(name)); }

  // True when some screen seen at a key wait showed text.
  bool sawText(const std::string& text) const {
    for (const auto& screen : seen)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  // Row `row` (1-based) of a screen as seen.
  static std::string rowOf(const std::string& screen, int row) {
    size_t start = 0;
    for (int r = 1; r < row && start != std::string::npos; ++r) {
      start = screen.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "";
    return screen.substr(start, screen.find('\n', start) - start);
  }
  // The first screen seen that shows text ("" when none).
  std::string firstSeenWith(const std::string& text) const {
    for (const auto& screen : seen)
      if (screen.find(text) != std::string::npos) return screen;
    return "";
  }
  int timesSeen(const std::string& text) const {
    int n = 0;
    for (const auto& screen : seen)
      if (screen.find(text) != std::string::npos) ++n;
    return n;
  }

  FakePlatform fake;
  FaultyFiles files{*fake.files};
  WatchedClock clock;
  Platform platform{fake.screen, fake.keyboard, clock, files, fake.machine, fake.serialPorts};
  Run run{platform};
  std::vector<std::string> seen;
};

}  // namespace orvex::test
