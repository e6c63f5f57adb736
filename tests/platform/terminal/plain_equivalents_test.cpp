#include "platform/terminal/plain_equivalents.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex {
namespace {

struct Case {
  char32_t ch;
  std::string text;  // code page 437 bytes
  CharFit fit;
};

// What office text brings: each character, what is written for it, and how.
const Case kCases[] = {
    {U'\u2018', "'", CharFit::Replaced},    {U'\u2019', "'", CharFit::Replaced},
    {U'\u201A', "'", CharFit::Replaced},    {U'\u201C', "\"", CharFit::Replaced},
    {U'\u201D', "\"", CharFit::Replaced},   {U'\u201E', "\"", CharFit::Replaced},
    {U'\u2039', "<", CharFit::Replaced},    {U'\u203A', ">", CharFit::Replaced},
    {U'\u2013', "-", CharFit::Replaced},    {U'\u2014', "-", CharFit::Replaced},
    {U'\u2011', "-", CharFit::Replaced},    {U'\u2212', "-", CharFit::Replaced},
    {U'\u2026', "...", CharFit::Replaced},  {U'\u00A0', " ", CharFit::Replaced},
    {U'\u2009', " ", CharFit::Replaced},    {U'\u202F', " ", CharFit::Replaced},
    {U'\u20AC', "EUR", CharFit::Replaced},  {U'\u00A9', "(c)", CharFit::Replaced},
    {U'\u00AE', "(R)", CharFit::Replaced},  {U'\u2122', "(TM)", CharFit::Replaced},
    {U'\u2022', "*", CharFit::Replaced},    {U'\u00D7', "x", CharFit::Replaced},
    {U'\u00BE', "3/4", CharFit::Replaced},  {U'\u2192', "->", CharFit::Replaced},
    // Nothing to see, and counted as replaced: soft hyphen, zero-width space, byte order mark.
    {U'\u00AD', "", CharFit::Replaced},     {U'\u200B', "", CharFit::Replaced},
    {U'\uFEFF', "", CharFit::Replaced},
    // Accented letters the code page lacks keep their base letter.
    {U'\u00C0', "A", CharFit::Replaced},    {U'\u00F5', "o", CharFit::Replaced},
    {U'\u00D8', "O", CharFit::Replaced},    {U'\u0161', "s", CharFit::Replaced},
    {U'\u017D', "Z", CharFit::Replaced},    {U'\u0142', "l", CharFit::Replaced},
    {U'\u0153', "oe", CharFit::Replaced},   {U'\u00DE', "Th", CharFit::Replaced},
    // Those the code page has stay themselves.
    {U'A', "A", CharFit::Exact},            {U'\u00E9', "\x82", CharFit::Exact},
    {U'\u00AB', "\xae", CharFit::Exact},    {U'\u00BD', "\xab", CharFit::Exact},
    {U'\u00DF', "\xe1", CharFit::Exact},    {U'\u2219', "\xf9", CharFit::Exact},
    // No equivalent.
    {U'\u4E2D', "?", CharFit::Unknown},     {U'\U0001F600', "?", CharFit::Unknown},
    {U'\u0416', "?", CharFit::Unknown},
    // Control characters are the caller's business.
    {U'\u0085', "", CharFit::Control},      {U'\u0007', "", CharFit::Control},
};

TEST(PlainText, CharactersTheCodePageLacksGetTheirPlainEquivalent) {
  for (const Case& c : kCases) {
    std::string out = "#";
    EXPECT_EQ(appendCp437(c.ch, out), c.fit) << std::hex << static_cast<uint32_t>(c.ch);
    EXPECT_EQ(out, "#" + c.text) << std::hex << static_cast<uint32_t>(c.ch);
  }
}

}  // namespace
}  // namespace orvex
