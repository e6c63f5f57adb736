// A run on the fake platform for the output tests, with the screens shown at each key wait.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/run.h"
#include "support/fakes.h"
#include "support/screen_check.h"

namespace orvex::test {

struct OutputRun {
  explicit OutputRun(int rows = 25) : fp(rows), run(fp.platform) {
    run.settings.screenRows = static_cast<int16_t>(rows);
    run.screenStore.resize(rows);
    fillPattern();
    fp.keyboard.onWait = [this] { waitScreens.push_back(screenText(fp.screen)); };
  }
  // Fills the screen with a pattern that no dialog draws, so a restored screen is checkable.
  void fillPattern() {
    for (int r = 1; r <= fp.screen.rows(); ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        fp.screen.at(r, c) = Cell{static_cast<uint8_t>('a' + (r + c) % 26),
                                  static_cast<uint8_t>(0x01 + (r * 3 + c) % 0x7E)};
  }
  // True when some screen shown while waiting for a key held text.
  bool shown(const std::string& text) const {
    for (const std::string& s : waitScreens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::string hostFile(const std::string& name) const { return readFileBytes(fp.path(name)); }

  FakePlatform fp;
  Run run;
  std::vector<std::string> waitScreens;
};

}  // namespace orvex::test
