// Code page 437 and Unicode: the glyph each byte shows on the terminal, and the byte a typed
// Unicode character stands for.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvex {

// The Unicode character shown for a code page 437 byte. 0x00 shows as a blank; the control
// range shows the PC's picture glyphs (0x18 is an arrow, never a control code).
char32_t cp437ToUnicode(uint8_t byte);

// The same glyph as UTF-8 (1 to 3 bytes).
std::string_view cp437ToUtf8(uint8_t byte);

// The code page 437 byte for a typed character, or -1 when there is none. Never returns a
// control code (0x00-0x1F, 0x7F): a typed glyph must not act as a command.
int unicodeToCp437(char32_t ch);

}  // namespace orvex
