/*
 * Shows a list of strings in a framed window and lets the user move a highlight bar over it with
 * the arrow keys, Home, End, the page keys or mouse movement, until Enter, Esc or a delete request
 * ends it. pickFromList draws the frame once, then hands each movement key to a Picker. The Picker
 * only updates the selected item and the first visible item and reports whether either changed;
 * draw() then repaints the window from those two numbers. The bar's row is derived from them, and
 * only the row last painted is kept, so the next draw can clear it.
 */
#include "dialogs/list_picker.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"

namespace orvex {

namespace {

// Both markers are eight cells wide, like kPlainFrame, so each one replaces the other on the frame
// row without leftovers.
const std::string kMoreAbove = "\x18 More \x18";
const std::string kMoreBelow = "\x19 More \x19";
const std::string kPlainFrame(8, '\xcd');

// S, F and hl of the picker: the selected item, the item on the top row and the bar's row
// (hl = top + S - F at every moment).
class Picker {
 public:
  Picker(Run& run, const std::vector<std::string>& items, const ListWindow& w)
      : run_(run), items_(items), n_(static_cast<int>(items.size())), top_(w.top), left_(w.left),
        bottom_(w.bottom), width_(w.width), visible_(w.bottom - w.top + 1), fg_(w.fg), bg_(w.bg),
        barFg_(w.barFg), barBg_(w.barBg) {}

  int selected() const { return selected_; }

  // The old bar row is repainted in list colours first, since the bar may have moved off it. Rows
  // past the last item are blanked, and the frame rows just above and below show a More marker
  // while items are hidden on that side.
  void draw() {
    VideoBuffer& screen = run_.screen();
    uint8_t attr = colourAttribute(fg_, bg_);
    screen.paintAttributes(lastBarRow_, left_, lastBarRow_, right(), attr);
    size_t textWidth = static_cast<size_t>(std::max(width_ - 2, 0));
    for (int r = top_; r <= bottom_; ++r) {
      int item = first_ + (r - top_);
      std::string text;
      if (item <= n_) text = items_[static_cast<size_t>(item - 1)].substr(0, textWidth);
      text.resize(textWidth, ' ');
      screen.writeText(r, left_ + 1, text, attr);
    }
    int markerColumn = left_ + width_ / 2 - 4;
    screen.writeText(top_ - 1, markerColumn, first_ > 1 ? kMoreAbove : kPlainFrame, attr);
    screen.writeText(bottom_ + 1, markerColumn, itemsBelow() ? kMoreBelow : kPlainFrame, attr);
    paintBar(barFg_, barBg_);
    lastBarRow_ = bar();
  }

  void paintBar(int fg, int bg) {
    run_.screen().paintAttributes(bar(), left_, bar(), right(), colourAttribute(fg, bg));
  }

  // Each returns true when the selection or the view changed.
  bool down() {
    if (selected_ < n_) {
      if (bar() == bottom_) ++first_;
      ++selected_;
      return true;
    }
    // At the last item the bar wraps to the first only when the whole list fits; a longer list
    // stays put. Example: with 4 items in 6 rows, Down on item 4 selects item 1.
    if (n_ <= visible_) return show(1, 1);
    return false;
  }

  bool up() {
    if (selected_ > 1) {
      if (bar() == top_) --first_;
      --selected_;
      return true;
    }
    if (n_ <= visible_) return show(n_, 1);
    return false;
  }

  bool home() {
    if (first_ == 1 && selected_ == 1) return false;
    return show(1, 1);
  }

  bool end() {
    if (selected_ == n_) return false;
    if (n_ < visible_) return show(n_, 1);
    // Puts the last item on the bottom row: with 30 items in 10 rows, first becomes 21.
    return show(n_, n_ - visible_ + 1);
  }

  bool pageDown() {
    if (!itemsBelow()) return false;
    // Shows the next page, never past the page that ends on the last item, and selects that page's
    // bottom row. With 25 items in 10 rows, first goes from 1 to 11 (item 20), then to 16 (item
    // 25).
    int first = std::min(first_ + visible_, n_ - visible_ + 1);
    return show(first + visible_ - 1, first);
  }

  bool pageUp() {
    if (first_ <= 1) return false;
    int first = std::max(first_ - visible_, 1);
    return show(first, first);
  }

 private:
  int right() const { return left_ + width_ - 1; }
  int bar() const { return top_ + selected_ - first_; }
  bool itemsBelow() const { return first_ + visible_ - 1 < n_; }
  bool show(int selected, int first) {
    selected_ = selected;
    first_ = first;
    return true;
  }

  Run& run_;
  const std::vector<std::string>& items_;
  int n_, top_, left_, bottom_, width_, visible_;
  int fg_, bg_, barFg_, barBg_;
  int selected_ = 1;
  int first_ = 1;
  int lastBarRow_ = top_;
};

}  // namespace

Pick pickFromList(Run& run, const std::vector<std::string>& items, const ListWindow& window) {
  Pick pick;
  if (items.empty() || window.bottom < window.top) return pick;  // nothing to choose from
  VideoBuffer& screen = run.screen();
  screen.setBlink(false);
  drawWindow(run, window.top, window.left, window.bottom, window.left + window.width - 1,
             window.fg, window.bg, window.titleColour, window.title);
  Picker picker(run, items, window);
  picker.draw();

  for (;;) {
    Key key = waitKey(run, false, MouseMode::List);
    if (key.isChar(keys::kEsc)) break;
    const bool deleteRequest =
        key.isScan(scan::kAltD) && window.width == kDeleteListWidth && picker.selected() > 1;
    if (key.isChar(keys::kEnter) || deleteRequest) {
      // The chosen line flashes once.
      picker.paintBar(window.barBg, window.barFg);
      run.clockService().waitTicks(2);
      picker.paintBar(window.barFg, window.barBg);
      run.clockService().waitTicks(2);
      if (deleteRequest) picker.paintBar(run.colours[Colour::Yellow], run.colours[Colour::Red]);
      pick.chosen = static_cast<size_t>(picker.selected() - 1);
      pick.deleteRequested = deleteRequest;
      break;
    }
    bool moved = false;
    switch (key.scan) {
      case scan::kDown:
      // Right and Left move like Down and Up.
      case scan::kRight: moved = picker.down(); break;
      case scan::kUp:
      case scan::kLeft: moved = picker.up(); break;
      case scan::kHome: moved = picker.home(); break;
      case scan::kEnd: moved = picker.end(); break;
      case scan::kPgDn: moved = picker.pageDown(); break;
      case scan::kPgUp: moved = picker.pageUp(); break;
      default: break;
    }
    if (moved) picker.draw();
  }
  screen.setBlink(true);
  return pick;
}

}  // namespace orvex
