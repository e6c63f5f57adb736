/*
 * Draws framed windows with drop shadows and the main-screen frame, turns colour pairs into
 * attribute bytes, and copies the whole screen into and out of the numbered slots of the run's
 * screen store. BoxScope is built on slot 3: making one saves the screen there and records itself
 * as run.openBox, and closing restores slot 3 only while it is still the recorded box. Moving a
 * scope hands that record over, so the moved-from object's close does nothing.
 */
#include "dialogs/windows.h"

#include <algorithm>

namespace orvex {

namespace {

// Frame pieces: single vertical lines, double horizontal lines.
constexpr char kTopLeft = '\xd5';
constexpr char kTopRight = '\xb8';
constexpr char kBottomLeft = '\xd4';
constexpr char kBottomRight = '\xbe';
constexpr char kHorizontal = '\xcd';
constexpr char kVertical = '\xb3';

// The shadow is always dark grey on black, whatever the colour map says.
constexpr uint8_t kShadowAttribute = 8;

// Slots are numbered from 1, so slot 3 is element 2; an out-of-range number gives null, which
// saveScreen and restoreScreen treat as nothing to do.
std::vector<uint16_t>* slotFor(Run& run, int slot) {
  if (slot < 1 || slot > static_cast<int>(run.screenStore.slots.size())) return nullptr;
  return &run.screenStore.slots[static_cast<size_t>(slot - 1)];
}

}  // namespace

// Example: fg 20, bg 1 gives 1 * 16 + 4 = 20, plus 128 for bit 16, so 148.
uint8_t colourAttribute(int fg, int bg) {
  int attr = (bg & 15) * 16 + (fg & 15);
  if (fg & 16) attr += 128;
  return static_cast<uint8_t>(attr);
}

int screenRowsOf(Run& run) {
  int rows = run.settings.screenRows;
  if (rows < 1 || rows > run.screen().rows()) rows = run.screen().rows();
  return rows;
}

// Cells go row by row from row 1 column 1, so cell (r, c) lands at index (r - 1) * kScreenColumns
// + c - 1.
void saveScreen(Run& run, int slot) {
  std::vector<uint16_t>* cells = slotFor(run, slot);
  if (!cells) return;
  const VideoBuffer& screen = run.screen();
  size_t needed = static_cast<size_t>(screen.rows()) * kScreenColumns;
  // A slot always holds the whole screen, whatever size the store was made for.
  if (cells->size() < needed) cells->resize(needed, 0x0720);
  size_t i = 0;
  for (int r = 1; r <= screen.rows(); ++r)
    for (int c = 1; c <= kScreenColumns; ++c) (*cells)[i++] = screen.at(r, c).packed();
}

// Same order as saveScreen; a slot shorter than the screen stops the copy where its cells run out
// and leaves the remaining cells as they are.
void restoreScreen(Run& run, int slot) {
  std::vector<uint16_t>* cells = slotFor(run, slot);
  if (!cells) return;
  VideoBuffer& screen = run.screen();
  size_t i = 0;
  for (int r = 1; r <= screen.rows(); ++r)
    for (int c = 1; c <= kScreenColumns; ++c, ++i) {
      if (i >= cells->size()) return;
      screen.at(r, c) = Cell::unpack((*cells)[i]);
    }
}

void drawWindow(Run& run, int top, int left, int bottom, int right, int fg, int bg,
                int titleColour, const std::string& title) {
  VideoBuffer& screen = run.screen();
  screen.setCursorVisible(false);

  // Each edge is the inside width plus two end pieces, starting at column left - 1; right before
  // left gives width 0. Example: left 10, right 19 gives w 10 and 12-character edges on columns 9
  // to 20.
  int w = std::max(right - left + 1, 0);
  std::string topEdge = kTopLeft + std::string(static_cast<size_t>(w), kHorizontal) + kTopRight;
  std::string middle = kVertical + std::string(static_cast<size_t>(w), ' ') + kVertical;
  std::string bottomEdge =
      kBottomLeft + std::string(static_cast<size_t>(w), kHorizontal) + kBottomRight;

  // The bracketed title needs one spare edge character: with w 10 a title of up to 7 characters
  // fits.
  bool titled = !title.empty() && static_cast<int>(title.size()) <= w - 3;
  if (titled) topEdge.replace(1, title.size() + 2, "[" + title + "]");

  uint8_t attr = colourAttribute(fg, bg);
  screen.writeText(top - 1, left - 1, topEdge, attr);
  if (titled) {
    // Below 32 titleColour is a colour combined with bg; from 32 up it is used as a ready
    // attribute byte.
    uint8_t titleAttr =
        titleColour < 32 ? colourAttribute(titleColour, bg) : static_cast<uint8_t>(titleColour);
    screen.writeText(top - 1, left + 1, title, titleAttr);
  }
  for (int r = top; r <= bottom; ++r) screen.writeText(r, left - 1, middle, attr);
  screen.writeText(bottom + 1, left - 1, bottomEdge, attr);

  // The frame moved one row down and two columns right, less the frame itself; the screen
  // service clips whatever would fall outside the screen.
  screen.paintAttributes(top, right + 2, bottom + 2, right + 3, kShadowAttribute);
  screen.paintAttributes(bottom + 2, left + 1, bottom + 2, right + 2, kShadowAttribute);
}

void drawScreenFrame(Run& run, int style, int fg) {
  VideoBuffer& screen = run.screen();
  const ColourScheme& colours = run.colours;
  uint8_t attr = colourAttribute(fg, colours[Colour::Blue]);
  int rows = screen.rows();
  // Style 4 writes three single cells and returns before the colour reset; styles outside 1-4 draw
  // nothing.
  if (style == 4) {
    screen.writeText(4, 1, "\xba", attr);
    screen.writeText(4, kScreenColumns, "\xba", attr);
    screen.writeText(rows, 41, "\xcd", attr);
    return;
  }
  if (style < 1 || style > 4) return;
  screen.writeText(1, 1, "\xc9" + std::string(78, kHorizontal) + "\xbb", attr);
  if (style >= 2) screen.writeText(rows, 1, "\xc8" + std::string(78, kHorizontal) + "\xbc", attr);
  if (style == 3) {
    for (int r = 2; r <= rows - 1; ++r) {
      screen.writeText(r, 1, "\xba", attr);
      screen.writeText(r, kScreenColumns, "\xba", attr);
    }
  }
  screen.setColours(colours[Colour::White], colours[Colour::Blue]);
}

namespace {
constexpr int kBoxSlot = 3;
}  // namespace

BoxScope::BoxScope(Run& run) : run_(&run) {
  // Restoring first means the slot then captures the screen without the old box, whose own close
  // becomes a no-op.
  if (run.openBox) restoreScreen(run, kBoxSlot);
  saveScreen(run, kBoxSlot);
  run.openBox = this;
}

BoxScope::BoxScope(BoxScope&& other) noexcept : run_(other.run_) {
  // A moved-from scope still points at the run but is no longer the recorded box.
  if (run_->openBox == &other) run_->openBox = this;
}

bool BoxScope::isOpen() const { return run_->openBox == this; }

void BoxScope::close() {
  if (!isOpen()) return;
  restoreScreen(*run_, kBoxSlot);
  run_->openBox = nullptr;
}

}  // namespace orvex
