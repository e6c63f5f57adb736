// A scrolling list in a framed window with a highlight bar.
#pragma once

#include <string>

#include "state/run.h"

namespace orvex {

// Items are run.sharedTexts[1..n]. chosen is set only when the pick ends with Enter;
// cancelled is set to true on Esc and left alone otherwise. Alt-D on a 68-wide list (item
// above 1) ends like Enter with run.resultState = 32.
void pickFromList(Run& run, int n, int top, int left, int bottom, int width, int fg, int bg,
                  int barFg, int barBg, int titleColour, const std::string& title, int& chosen,
                  bool& cancelled);

}  // namespace orvex
