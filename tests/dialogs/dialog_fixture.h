// A run on the fake platform for the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include "state/run.h"
#include "support/fakes.h"
#include "support/screen_check.h"

namespace orvex::test {

struct DialogRun {
  explicit DialogRun(int rows = 25) : fp(rows), run(fp.platform) {
    run.settings.screenRows = static_cast<int16_t>(rows);
    run.screenStore.resize(rows);
  }
  // Fills the screen with a pattern of characters and attributes that no dialog draws.
  void fillPattern() {
    for (int r = 1; r <= fp.screen.rows(); ++r)
      for (int c = 1; c <= kScreenColumns; ++c)
        fp.screen.at(r, c) = Cell{static_cast<uint8_t>('a' + (r + c) % 26),
                                  static_cast<uint8_t>(0x01 + (r * 3 + c) % 0x7E)};
  }
  // The colour map a monochrome display gets.
  void useMonochrome() {
    run.colours.colourMap = {0, 0, 7, 7, 7, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15};
    run.colours.dialogFg = 0;
    run.colours.dialogBg = 7;
  }

  FakePlatform fp;
  Run run;
};

}  // namespace orvex::test
