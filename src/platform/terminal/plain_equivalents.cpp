#include "platform/terminal/plain_equivalents.h"

#include <algorithm>
#include <array>

#include "platform/terminal/glyphs.h"

namespace orvex {

namespace {

struct Equivalent {
  char32_t ch;
  std::string_view text;
};

// Sorted by character. What office text and web pages bring that the code page lacks.
constexpr Equivalent kEquivalents[] = {
    {0x00A0, " "},     // no-break space (the code page's 0xFF would look like a blank but
                       // is no blank to search, print or wrap)
    {0x00A6, "|"},     {0x00A8, "\""},    {0x00A9, "(c)"},   {0x00AD, ""},  // soft hyphen
    {0x00AE, "(R)"},   {0x00AF, "-"},     {0x00B3, "3"},     {0x00B4, "'"},
    {0x00B8, ","},     {0x00B9, "1"},     {0x00BE, "3/4"},   {0x00D7, "x"},
    {0x00DE, "Th"},    {0x00F0, "d"},     {0x00FE, "th"},
    {0x0132, "IJ"},    {0x0133, "ij"},    {0x0149, "'n"},    {0x0152, "OE"},
    {0x0153, "oe"},    {0x02B9, "'"},     {0x02BA, "\""},    {0x02BC, "'"},
    {0x02C6, "^"},     {0x02C8, "'"},     {0x02DC, "~"},
    {0x2002, " "},     {0x2003, " "},     {0x2004, " "},     {0x2005, " "},
    {0x2006, " "},     {0x2007, " "},     {0x2008, " "},     {0x2009, " "},
    {0x200A, " "},     {0x200B, ""},      {0x200C, ""},      {0x200D, ""},
    {0x200E, ""},      {0x200F, ""},
    {0x2010, "-"},     {0x2011, "-"},     {0x2012, "-"},     {0x2013, "-"},
    {0x2014, "-"},     {0x2015, "-"},     {0x2016, "||"},    {0x2018, "'"},
    {0x2019, "'"},     {0x201A, "'"},     {0x201B, "'"},     {0x201C, "\""},
    {0x201D, "\""},    {0x201E, "\""},    {0x201F, "\""},    {0x2020, "+"},
    {0x2022, "*"},     {0x2023, "*"},     {0x2024, "."},     {0x2025, ".."},
    {0x2026, "..."},   {0x2027, "-"},     {0x202F, " "},     {0x2030, "0/00"},
    {0x2032, "'"},     {0x2033, "\""},    {0x2035, "`"},     {0x2039, "<"},
    {0x203A, ">"},     {0x2043, "-"},     {0x2044, "/"},     {0x204F, ";"},
    {0x205F, " "},     {0x2060, ""},
    {0x20AC, "EUR"},   {0x2116, "No."},   {0x2122, "(TM)"},
    {0x2190, "<-"},    {0x2192, "->"},    {0x2194, "<->"},   {0x21D0, "<="},
    {0x21D2, "=>"},    {0x2212, "-"},     {0x2215, "/"},     {0x2217, "*"},
    {0x2223, "|"},     {0x2236, ":"},     {0x223C, "~"},     {0x2260, "!="},
    {0x2500, "-"},     {0x25CB, "o"},     {0x25E6, "o"},     {0x2713, "v"},
    {0x2714, "v"},     {0x2717, "x"},     {0x2718, "x"},     {0x3000, " "},
    {0xFEFF, ""},      // byte order mark
    {0xFF0C, ","},     {0xFF0E, "."},     {0xFF1A, ":"},     {0xFF1B, ";"},
};

// Base letters of U+00C0..U+00FF and U+0100..U+017F ('\0': no plain letter here; those with
// a letter pair or none are in the table above, or in the code page itself).
constexpr char kLatin1Letters[] =
    "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY\0s"
    "aaaaaaaceeeeiiii\0nooooo\0ouuuuy\0y";
constexpr char kLatinALetters[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii\0\0JjKkkLlLlLlL"
    "lLlNnNnNn\0NnOoOo"
    "Oo\0\0RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

static_assert(sizeof kLatin1Letters == 64 + 1);
static_assert(sizeof kLatinALetters == 128 + 1);

}  // namespace

std::string_view plainEquivalent(char32_t ch, bool& found) {
  found = false;
  auto it = std::lower_bound(std::begin(kEquivalents), std::end(kEquivalents), ch,
                             [](const Equivalent& e, char32_t c) { return e.ch < c; });
  if (it != std::end(kEquivalents) && it->ch == ch) {
    found = true;
    return it->text;
  }
  const char* letter = nullptr;
  if (ch >= 0x00C0 && ch <= 0x00FF) letter = &kLatin1Letters[ch - 0x00C0];
  else if (ch >= 0x0100 && ch <= 0x017F) letter = &kLatinALetters[ch - 0x0100];
  if (letter == nullptr || *letter == '\0') return {};
  found = true;
  return std::string_view(letter, 1);
}

CharFit appendCp437(char32_t ch, std::string& out) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return CharFit::Control;
  bool found = false;
  std::string_view plain = plainEquivalent(ch, found);
  // The table is asked first only for the no-break space, which the code page has as 0xFF.
  if (ch != 0x00A0) {
    int b = unicodeToCp437(ch);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      return CharFit::Exact;
    }
  }
  if (found) {
    out.append(plain);
    return CharFit::Replaced;
  }
  out.push_back('?');
  return CharFit::Unknown;
}

}  // namespace orvex
