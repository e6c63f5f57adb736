// Framed windows with shadows, the screen frame, and the five whole-screen slots.
#pragma once

#include <cstdint>
#include <string>

#include "state/run.h"

namespace orvex {

// (bg mod 16) * 16 + (fg mod 16), plus 128 when fg has bit value 16 (blinking).
uint8_t colourAttribute(int fg, int bg);

// Rows of the screen in force: settings.screenRows, unless it does not fit the screen.
int screenRowsOf(Run& run);

// Copies the whole screen into slot 1-5 of the screen store, and back.
void saveScreen(Run& run, int slot);
void restoreScreen(Run& run, int slot);

// A window whose frame lies one cell outside the inside area (rows top..bottom, columns
// left..right), with a title in its top edge and a drop shadow (clipped at the screen edge).
void drawWindow(Run& run, int top, int left, int bottom, int right, int fg, int bg,
                int titleColour, const std::string& title);

// The double-line frame of the main screen, styles 1-4, in attribute(fg, blue).
void drawScreenFrame(Run& run, int style, int fg);

// A box over the screen: the cells it covers are kept in screen slot 3 from the moment it is
// made and put back when it closes, by close() or at the end of the object, whichever comes
// first. One box shows at a time: making a box while another is open takes the other away
// first, and the other's close then changes nothing. Moving the object moves the ownership.
class BoxScope {
 public:
  explicit BoxScope(Run& run);
  ~BoxScope() { close(); }
  BoxScope(BoxScope&& other) noexcept;
  BoxScope& operator=(BoxScope&&) = delete;
  BoxScope(const BoxScope&) = delete;
  BoxScope& operator=(const BoxScope&) = delete;

  void close();
  bool isOpen() const;

 private:
  Run* run_;
};

}  // namespace orvex
