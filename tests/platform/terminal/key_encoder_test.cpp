/*
 * Round-trip tests. Each extended key passed through terminalBytesForKey must decode back, through
 * KeyDecoder, to that same key and nothing more. Text from pushedKeyText, passed through
 * terminalBytesForPushedKeys, must become the bytes a terminal would send.
 */
#include "platform/terminal/key_encoder.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.h"

namespace orvex {
namespace {

std::vector<Key> decode(const std::string& bytes) {
  KeyDecoder d;
  KeyDecoder::TimePoint t{};
  d.feed(bytes, t);
  // Expiring a second later settles any lone Esc or partial sequence still pending, so every key
  // the bytes hold comes out.
  d.expire(t + std::chrono::seconds(1));
  std::vector<Key> keys;
  Key k;
  while (d.next(k)) keys.push_back(k);
  return keys;
}

TEST(KeyEncoder, EveryExtendedKeyTheProgramUsesDecodesBack) {
  const int scans[] = {16, 18, 22, 24, 25, 31, 32, 33, 35, 37, 45, 50, 15, 59, 60, 61, 62, 63, 64,
                       65, 66, 67, 68, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 84, 93, 94, 96, 103,
                       104, 113, 115, 116, 117, 118, 119, 132, 120, 129};
  for (int scan : scans) {
    // The keys are built with no modifiers and no character, and the check is that the decoder's
    // key has the same scan and character 0.
    std::string bytes = terminalBytesForKey(Key{0, static_cast<uint8_t>(scan), 0});
    ASSERT_FALSE(bytes.empty()) << scan;
    auto keys = decode(bytes);
    ASSERT_EQ(keys.size(), 1u) << scan;
    EXPECT_EQ(keys[0].scan, scan);
    EXPECT_EQ(keys[0].ch, 0);
  }
}

TEST(KeyEncoder, PushedKeysBecomeTerminalBytes) {
  // Right, Right, Down x5, Enter: the manual's notes topic.
  std::string pushed = pushedKeyText(std::string("\0M\0M\0P\0P\0P\0P\0P\r", 15));
  EXPECT_EQ(terminalBytesForPushedKeys(pushed),
            "\x1b[C\x1b[C\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");
  // Characters, Backspace, a code page glyph, a 0x00 with nothing after it.
  EXPECT_EQ(terminalBytesForPushedKeys(std::string("a\x08\x82\0", 4)), "a\x7f\xc3\xa9");
}

}  // namespace
}  // namespace orvex
