#include "startup/display_setup.h"

#include "dialogs/windows.h"

namespace orvex {

std::array<int16_t, 16> colourMapFor(bool monochrome) {
  std::array<int16_t, 16> map{};
  for (int n = 0; n < 16; ++n) {
    int mapped = n;
    if (monochrome) mapped = n <= 1 ? 0 : (n <= 8 ? 7 : 15);
    map[static_cast<size_t>(n)] = static_cast<int16_t>(mapped);
  }
  return map;
}

void sizeScreenStore(Run& run) { run.screenStore.resize(run.settings.screenRows); }

void fillColourScheme(Run& run) {
  ColourScheme& c = run.colours;
  c.colourMap = colourMapFor(run.settings.monochrome != 0);
  c.dialogFg = c[Colour::Black];
  c.dialogBg = c[Colour::Cyan];
  c.titleBarColour = c[Colour::Cyan];
  // Only the low four bits name a colour; anything else the host wrote would otherwise
  // spill into the blink bit of every attribute built from it.
  c.alertColour = static_cast<int16_t>(run.settings.alertColour & 15);
  if (run.settings.monochrome != 0) c.alertColour = c[Colour::White];
}

void drawStartScreen(Run& run) {
  const ColourScheme& c = run.colours;
  VideoBuffer& screen = run.screen();
  screen.setColours(c[Colour::White], c[Colour::Blue]);
  screen.clearScreen();
  drawScreenFrame(run, 3, c[Colour::Cyan]);
  screen.setColours(c[Colour::White], c[Colour::Blue]);
}

}  // namespace orvex
