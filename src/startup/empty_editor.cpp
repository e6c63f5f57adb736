/*
 * Saves the screen in the start slot, draws an empty editor screen with its title and clock, waits
 * for Esc, then restores the screen and sets resultState 27.
 */
#include "startup/empty_editor.h"

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"

namespace orvex {

void runEmptyEditor(Run& run, int16_t& /*notesAction*/, int16_t& /*documentKind*/) {
  run.resultState = 0;
  const int slot = run.settings.startScreenSlot;
  saveScreen(run, slot);

  VideoBuffer& screen = run.screen();
  const ColourScheme& c = run.colours;
  const int rows = screen.rows();
  const uint8_t textAttr = makeAttribute(c[11], c[1]);
  for (int row = 2; row < rows; ++row) screen.writeText(row, 2, std::string(78, ' '), textAttr);
  drawScreenFrame(run, 4, c[3]);
  screen.writeText(1, 9, std::string(60, '\xcd'), makeAttribute(c.titleBarColour, c[1]));
  const std::string title = "  Text Editor  ";
  // Centred on column 40: the 15-character title starts at 40 - 7 = 33.
  screen.writeText(1, 40 - static_cast<int>(title.size()) / 2, title, makeAttribute(c[14], c[1]));
  run.clock.clockRedraw = true;
  updateClock(run);

  // Keys other than 27 are read and ignored.
  while (waitKey(run, false, mouseMode::kButtons).key != 27) {
  }

  screen.setCursorVisible(false);
  restoreScreen(run, slot);
  run.resultState = 27;
}

}  // namespace orvex
