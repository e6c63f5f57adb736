// A scrolling list in a framed window with a highlight bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/run.h"

namespace orvex {

// Where the list shows (the inside of its window: rows top..bottom, columns left ..
// left + width - 1) and in which colours.
struct ListWindow {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int width = 0;
  int fg = 0;
  int bg = 3;
  int barFg = 15;
  int barBg = 0;
  int titleColour = 0;
  std::string title;
};

// What the pick ended with: the index in items of the item picked, nothing on Esc (or when
// there was nothing to pick from).
struct Pick {
  std::optional<size_t> chosen;
  bool deleteRequested = false;  // Alt-D ended the pick on chosen
};

// The only list that takes delete requests: Alt-D on a 68-wide list, on any item but the
// first, ends the pick as Enter does, with deleteRequested set and the item left in yellow
// on red.
constexpr int kDeleteListWidth = 68;

Pick pickFromList(Run& run, const std::vector<std::string>& items, const ListWindow& window);

}  // namespace orvex
