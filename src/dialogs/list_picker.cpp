#include "dialogs/list_picker.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/windows.h"

namespace orvex {

namespace {

constexpr int kDeleteRequest = 32;  // Alt-D, and the result word that reports it
constexpr int kDeleteListWidth = 68;
const std::string kMoreAbove = "\x18 More \x18";
const std::string kMoreBelow = "\x19 More \x19";
const std::string kPlainFrame(8, '\xcd');

// S, F and hl of the picker: the selected item, the item on the top row and the bar's row
// (hl = top + S - F at every moment).
class Picker {
 public:
  Picker(Run& run, int n, int top, int left, int bottom, int width, int fg, int bg, int barFg,
         int barBg)
      : run_(run), n_(n), top_(top), left_(left), bottom_(bottom), width_(width),
        visible_(bottom - top + 1), fg_(fg), bg_(bg), barFg_(barFg), barBg_(barBg) {}

  int selected() const { return selected_; }

  void draw() {
    VideoBuffer& screen = run_.screen();
    uint8_t attr = colourAttribute(fg_, bg_);
    screen.paintAttributes(lastBarRow_, left_, lastBarRow_, right(), attr);
    size_t textWidth = static_cast<size_t>(std::max(width_ - 2, 0));
    for (int r = top_; r <= bottom_; ++r) {
      int item = first_ + (r - top_);
      std::string text;
      if (item <= n_ && item < static_cast<int>(run_.sharedTexts.size()))
        text = run_.sharedTexts[static_cast<size_t>(item)].substr(0, textWidth);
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
    return show(n_, n_ - visible_ + 1);
  }

  bool pageDown() {
    if (!itemsBelow()) return false;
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
  int n_, top_, left_, bottom_, width_, visible_;
  int fg_, bg_, barFg_, barBg_;
  int selected_ = 1;
  int first_ = 1;
  int lastBarRow_ = top_;
};

}  // namespace

void pickFromList(Run& run, int n, int top, int left, int bottom, int width, int fg, int bg,
                  int barFg, int barBg, int titleColour, const std::string& title, int& chosen,
                  bool& cancelled) {
  if (n < 1 || bottom < top) {  // nothing to choose from
    cancelled = true;
    return;
  }
  VideoBuffer& screen = run.screen();
  screen.setBlink(false);
  drawWindow(run, top, left, bottom, left + width - 1, fg, bg, titleColour, title);
  Picker picker(run, n, top, left, bottom, width, fg, bg, barFg, barBg);
  picker.draw();

  for (;;) {
    KeyResult key = waitKey(run, false, mouseMode::kList);
    if (key.key == 27) {
      cancelled = true;
      break;
    }
    bool deleteRequest =
        key.ext == kDeleteRequest && width == kDeleteListWidth && picker.selected() > 1;
    if (key.key == 13 || deleteRequest) {
      if (deleteRequest) run.resultState = kDeleteRequest;
      else if (run.resultState == kDeleteRequest) run.resultState = 0;  // not a stale request
      // The chosen line flashes once.
      picker.paintBar(barBg, barFg);
      run.clockService().waitTicks(2);
      picker.paintBar(barFg, barBg);
      run.clockService().waitTicks(2);
      if (deleteRequest) picker.paintBar(run.colours[14], run.colours[4]);
      chosen = picker.selected();
      break;
    }
    bool moved = false;
    switch (key.ext) {
      case 80:
      case 77: moved = picker.down(); break;
      case 72:
      case 75: moved = picker.up(); break;
      case 71: moved = picker.home(); break;
      case 79: moved = picker.end(); break;
      case 81: moved = picker.pageDown(); break;
      case 73: moved = picker.pageUp(); break;
      default: break;
    }
    if (moved) picker.draw();
  }
  screen.setBlink(true);
}

}  // namespace orvex
