#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/glyphs.h"

namespace orvex {

namespace {

// PC colour order (blue first) to ANSI order (red first).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

}  // namespace

std::string Renderer::smallTerminalNotice(int screenRows) {
  return "orvex needs 80x" + std::to_string(screenRows) + " - enlarge the window";
}

const std::string& Renderer::frame(const VideoBuffer& screen,
                                   const std::vector<ScrollRecord>& scrolls,
                                   const TerminalCaps& caps, int beeps) {
  out_.clear();
  bool full = !valid_ || caps != caps_ || screen.rows() != screenRows_;
  bool scrolled = !scrolls.empty();
  if (full) {
    layout(screen, caps);
  } else {
    if (screen.blink() != blink_) {
      // Bit 7 means blink or a bright background: every such cell looks different now.
      for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].attr & 0x80) known_[i] = 0;
    }
    if (scrolls.size() == 1 && !scrollPays(screen, scrolls.front())) {
      scrolled = false;
    } else {
      for (const ScrollRecord& s : scrolls) applyScroll(s);
    }
  }
  blink_ = screen.blink();
  saved_ = false;
  if (!full && !scrolled) drawAtTerminalCursor(screen);
  for (int r = 1; r <= shownRows_; ++r) drawRow(screen, r);
  if (saved_ && out_.size() == savedAt_) {
    // Nothing was drawn after the save: it is not needed.
    out_.resize(savedAt_ - 2);
    saved_ = false;
  }
  placeCursor(screen);
  if (beeps > 0) out_ += '\a';
  return out_;
}

// A full repaint: clear the terminal, and the notice when it is too small.
void Renderer::layout(const VideoBuffer& screen, const TerminalCaps& caps) {
  valid_ = true;
  caps_ = caps;
  screenRows_ = screen.rows();
  cells_.assign(static_cast<size_t>(screenRows_) * kScreenColumns, Cell{});
  known_.assign(cells_.size(), 0);
  bool small = caps.rows < screenRows_ || caps.columns < kScreenColumns;
  shownColumns_ = std::clamp(caps.columns, 0, kScreenColumns);
  shownRows_ = small ? std::clamp(caps.rows - 1, 0, screenRows_) : screenRows_;
  out_ += "\x1b[0m\x1b[2J";
  sgr_ = Sgr{};
  sgrKnown_ = false;
  termRow_ = termCol_ = 0;
  cursorVisible_ = -1;
  shape_ = Shape::Unknown;
  if (small && caps.rows >= 1 && caps.columns >= 1) {
    std::string notice = smallTerminalNotice(screenRows_);
    notice.resize(static_cast<size_t>(caps.columns), ' ');
    out_ += "\x1b[";
    appendNumber(out_, caps.rows);
    out_ += "H\x1b[7m";
    out_ += notice;
    out_ += "\x1b[0m";
    termRow_ = 0;  // after the last column the position depends on the terminal
  }
}

// Whether sending `s` as a terminal scroll costs less than redrawing the cells of its region
// that differ. A scroll of rows that all look alike (the blank rows under the end of a
// document) changes nothing on the terminal and is never worth sending. Only judged when the
// frame has this one scroll, so that `screen` is what the region must show after it.
bool Renderer::scrollPays(const VideoBuffer& screen, const ScrollRecord& s) const {
  int n = std::abs(s.lines);
  int height = s.bottom - s.top + 1;
  if (n == 0 || n >= height || s.top < 1 || s.bottom > shownRows_) return true;
  // Setting the region, moving, scrolling and resetting the region: about 15 bytes.
  constexpr long kScrollBytes = 15;
  long without = 0;
  long with = 0;
  for (int r = s.top; r <= s.bottom; ++r) {
    // The row the terminal shows at r after the scroll, or 0 where a row comes free.
    int from = s.lines > 0 ? r + n : r - n;
    bool freed = from < s.top || from > s.bottom;
    for (int c = 1; c <= shownColumns_; ++c) {
      const Cell& want = screen.at(r, c);
      size_t here = index(r, c);
      if (!known_[here] || !(cells_[here] == want)) ++without;
      if (freed) {
        ++with;
      } else {
        size_t there = index(from, c);
        if (!known_[there] || !(cells_[there] == want)) ++with;
      }
    }
    if (with + kScrollBytes < without - (s.bottom - r) * shownColumns_) return true;
  }
  return with + kScrollBytes < without;
}

// Scrolls the rows on the terminal as the program scrolled them in the buffer, so that only
// the rows that came free need sending. Deleting and inserting lines inside a scroll region
// works on every terminal we know, the Linux console included.
void Renderer::applyScroll(const ScrollRecord& s) {
  int n = std::abs(s.lines);
  int height = s.bottom - s.top + 1;
  if (n == 0 || n >= height || s.top < 1 || s.bottom > shownRows_) return;
  // Lines that come free take the current background: make it the default one.
  if (!sgrKnown_ || !(sgr_ == Sgr{})) {
    out_ += "\x1b[0m";
    sgr_ = Sgr{};
    sgrKnown_ = true;
  }
  out_ += "\x1b[";
  appendNumber(out_, s.top);
  out_ += ';';
  appendNumber(out_, s.bottom);
  out_ += "r\x1b[";
  appendNumber(out_, s.top);
  out_ += "H\x1b[";
  appendNumber(out_, n);
  out_ += s.lines > 0 ? 'M' : 'L';
  out_ += "\x1b[r";
  termRow_ = 1;  // resetting the region homes the cursor
  termCol_ = 1;
  auto rowBegin = [&](int r) { return static_cast<long>(index(r, 1)); };
  auto cells = cells_.begin();
  auto known = known_.begin();
  if (s.lines > 0) {
    std::copy(cells + rowBegin(s.top + n), cells + rowBegin(s.bottom + 1), cells + rowBegin(s.top));
    std::copy(known + rowBegin(s.top + n), known + rowBegin(s.bottom + 1), known + rowBegin(s.top));
    std::fill(known + rowBegin(s.bottom - n + 1), known + rowBegin(s.bottom + 1), false);
  } else {
    std::copy_backward(cells + rowBegin(s.top), cells + rowBegin(s.bottom - n + 1),
                       cells + rowBegin(s.bottom + 1));
    std::copy_backward(known + rowBegin(s.top), known + rowBegin(s.bottom - n + 1),
                       known + rowBegin(s.bottom + 1));
    std::fill(known + rowBegin(s.top), known + rowBegin(s.top + n), false);
  }
}

bool Renderer::changed(const VideoBuffer& screen, int row, int col) const {
  size_t i = index(row, col);
  return !known_[i] || !(cells_[i] == screen.at(row, col));
}

// How many unchanged cells from `col` on are cheaper to send again than to step over: a few
// cells in the colour already set, each one byte, followed by a changed cell (the status
// field's "3,15" becoming "4,7 " sends the comma rather than a cursor step). 0 for none.
int Renderer::shortGap(const VideoBuffer& screen, int row, int col) const {
  constexpr int kLongest = 3;  // a step over 2-9 cells costs 4 bytes, over one 3
  for (int n = 1; n <= kLongest && col + n - 1 < shownColumns_; ++n) {
    const Cell& c = screen.at(row, col + n - 1);
    if (!sgrKnown_ || !(sgrFor(c.attr) == sgr_) || cp437ToUtf8(c.ch).size() != 1) return 0;
    if (changed(screen, row, col + n)) return n;
  }
  return 0;
}

// Sends the changed cells from `col` on to the first unchanged one that is not in a short
// gap; returns that column.
int Renderer::drawRun(const VideoBuffer& screen, int row, int col) {
  moveTo(row, col);
  for (; col <= shownColumns_ && (changed(screen, row, col) || shortGap(screen, row, col) > 0);
       ++col) {
    const Cell& c = screen.at(row, col);
    setSgr(c.attr);
    out_ += cp437ToUtf8(c.ch);
    size_t i = index(row, col);
    cells_[i] = c;
    known_[i] = 1;
    ++termCol_;
  }
  // With autowrap off the cursor stays on the terminal's last column; where exactly
  // differs between terminals, so the next move is absolute.
  if (termCol_ > caps_.columns) termRow_ = 0;
  return col;
}

void Renderer::drawRow(const VideoBuffer& screen, int row) {
  // Most rows are as they were: one comparison of the whole row says so.
  size_t first = index(row, 1);
  const Cell* shown = &cells_[first];
  static_assert(sizeof(Cell) == 2);
  if (std::memcmp(shown, &screen.at(row, 1), sizeof(Cell) * static_cast<size_t>(shownColumns_)) ==
          0 &&
      std::find(known_.begin() + static_cast<long>(first),
                known_.begin() + static_cast<long>(first) + shownColumns_,
                0) == known_.begin() + static_cast<long>(first) + shownColumns_)
    return;
  int col = 1;
  while (col <= shownColumns_) {
    if (changed(screen, row, col)) {
      col = drawRun(screen, row, col);
    } else {
      ++col;
    }
  }
}

// Typing changes the cell under the terminal's cursor and moves the cursor one on: that
// run goes first, needing no move. When the cursor then stands where it belongs and more
// changes follow (the status digits), the position and colour are saved (ESC 7) and
// restored afterwards (ESC 8), cheaper than moving back and setting the colour again.
void Renderer::drawAtTerminalCursor(const VideoBuffer& screen) {
  if (termRow_ < 1 || termRow_ > shownRows_ || termCol_ < 1 || termCol_ > shownColumns_) return;
  if (changed(screen, termRow_, termCol_)) drawRun(screen, termRow_, termCol_);
  if (termRow_ == screen.cursorRow() && termCol_ == screen.cursorColumn() &&
      screen.cursorVisible() && sgrKnown_) {
    out_ +=
        "\x1b"
        "7";
    saved_ = true;
    savedAt_ = out_.size();
    savedRow_ = termRow_;
    savedCol_ = termCol_;
    savedSgr_ = sgr_;
  }
}

void Renderer::moveTo(int row, int col) {
  if (termRow_ == row && termCol_ == col) return;
  out_ += "\x1b[";
  if (termRow_ == row && termCol_ >= 1 && col > termCol_) {
    if (col - termCol_ > 1) appendNumber(out_, col - termCol_);
    out_ += 'C';
  } else if (row == 1 && col == 1) {
    out_ += 'H';
  } else {
    appendNumber(out_, row);
    if (col > 1) {
      out_ += ';';
      appendNumber(out_, col);
    }
    out_ += 'H';
  }
  termRow_ = row;
  termCol_ = col;
}

Renderer::Sgr Renderer::sgrFor(uint8_t attr) const {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  bool high = (attr & 0x80) != 0;
  Sgr s;
  if (caps_.linuxConsole) {
    // The console has 8 colours: bold brightens the text, blink the background.
    s.fg = 30 + kAnsi[fg & 7];
    s.bold = fg >= 8;
    s.bg = 40 + kAnsi[bg];
    s.blink = high;
  } else {
    s.fg = fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8];
    s.bg = (high && !blink_) ? 100 + kAnsi[bg] : 40 + kAnsi[bg];
    s.blink = high && blink_;
  }
  return s;
}

void Renderer::setSgr(uint8_t attr) {
  Sgr want = sgrFor(attr);
  if (sgrKnown_ && want == sgr_) return;
  out_ += "\x1b[";
  bool reset = !sgrKnown_ || (sgr_.bold && !want.bold) || (sgr_.blink && !want.blink);
  std::string parts;
  auto add = [&](int n) {
    if (!parts.empty()) parts += ';';
    appendNumber(parts, n);
  };
  if (reset) add(0);
  if (want.bold && (reset || !sgr_.bold)) add(1);
  if (want.blink && (reset || !sgr_.blink)) add(5);
  if (reset || want.fg != sgr_.fg) add(want.fg);
  if (reset || want.bg != sgr_.bg) add(want.bg);
  out_ += parts;
  out_ += 'm';
  sgr_ = want;
  sgrKnown_ = true;
}

void Renderer::placeCursor(const VideoBuffer& screen) {
  CursorShape cs = screen.cursorShape();
  bool visible = screen.cursorVisible() && cs.first <= cs.last &&
                 screen.cursorRow() <= shownRows_ && screen.cursorColumn() <= shownColumns_;
  if (!visible) {
    if (cursorVisible_ != 0) out_ += "\x1b[?25l";
    cursorVisible_ = 0;
    return;
  }
  if (saved_ && screen.cursorRow() == savedRow_ && screen.cursorColumn() == savedCol_) {
    out_ +=
        "\x1b"
        "8";
    termRow_ = savedRow_;
    termCol_ = savedCol_;
    sgr_ = savedSgr_;
  }
  moveTo(screen.cursorRow(), screen.cursorColumn());
  // Shapes by the start line relative to the cell height (8 lines, or 14 on monochrome).
  int height = cs.last > 7 ? 14 : 8;
  int start = cs.first * 8 / height;
  Shape want = start >= 6 ? Shape::Underline : start >= 3 ? Shape::Half : Shape::Block;
  // Terminals have no half-block cursor: it is shown as a block.
  if (want == Shape::Half && !caps_.linuxConsole) want = Shape::Block;
  if (want != shape_) {
    if (caps_.linuxConsole) {
      out_ += want == Shape::Underline ? "\x1b[?2c" : want == Shape::Half ? "\x1b[?4c" : "\x1b[?6c";
    } else {
      out_ += want == Shape::Underline ? "\x1b[3 q" : "\x1b[1 q";
    }
    shape_ = want;
  }
  if (cursorVisible_ != 1) out_ += "\x1b[?25h";
  cursorVisible_ = 1;
}

}  // namespace orvex
