// Characters the code page lacks, written the way a typist would: curly quotes as straight
// ones, dashes as "-", "…" as "...", "€" as "EUR", accented letters as their base letter.
// A character with no such equivalent becomes "?".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex {

enum class CharFit {
  Exact,     // the code page has the character
  Replaced,  // written as its plain equivalent (which may be nothing: a soft hyphen)
  Unknown,   // written as "?"
  Control    // a control character: nothing written (the caller decides what it means)
};

// The plain equivalent of a character the code page lacks (or of one it has but that
// should not be kept: the no-break space becomes a blank). found is false when there is none.
std::string_view plainEquivalent(char32_t ch, bool& found);

// Appends the code page 437 text for a Unicode character: its byte, its plain equivalent
// or "?"; nothing for a control character (C0, DEL, C1).
CharFit appendCp437(char32_t ch, std::string& out);

}  // namespace orvex
