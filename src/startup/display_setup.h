// The colour scheme, the screen size and its store of saved screens, and the start screen of
// a run on its own. Every colour the program draws in is a nominal colour 0-15 looked up in
// colourMap: the identity in colour, black / grey / bright white on a monochrome display.
#pragma once

#include <array>
#include <cstdint>

#include "state/run.h"

namespace orvex {

std::array<int16_t, 16> colourMapFor(bool monochrome);

// A screenStore of five slots of screenRows x 80 cells each.
void sizeScreenStore(Run& run);
// colourMap for settings.monochrome and the named colours derived from it.
void fillColourScheme(Run& run);
// White on blue, cleared, with the cyan double frame around the whole screen.
void drawStartScreen(Run& run);

}  // namespace orvex
