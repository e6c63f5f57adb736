#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvex {
namespace {

using std::chrono::milliseconds;
using TimePoint = KeyDecoder::TimePoint;

const TimePoint t0{};
constexpr uint8_t kS = kModLeftShift, kC = kModCtrl, kA = kModAlt;

Key ext(uint8_t scan, uint8_t mods = 0) { return Key{0, scan, mods}; }
Key chr(uint8_t ch, uint8_t scan, uint8_t mods = 0) { return Key{ch, scan, mods}; }

std::string describe(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys)
    s += "(" + std::to_string(k.ch) + "," + std::to_string(k.scan) + "," + std::to_string(k.mods) + ")";
  return s;
}

// Everything the bytes decode to, the deadline included.
std::vector<Key> decodeAll(const std::string& bytes, KeyDecoder& d) {
  d.feed(bytes, t0);
  d.expire(t0 + milliseconds(5000));
  std::vector<Key> out;
  Key k;
  while (d.next(k)) out.push_back(k);
  return out;
}

std::vector<Key> decodeAll(const std::string& bytes) {
  KeyDecoder d;
  return decodeAll(bytes, d);
}

struct Case {
  const char* name;
  std::string bytes;
  Key key;
};

// The forms measured under tmux, screen and xterm, and the rxvt and Linux console forms.
const std::vector<Case> kCases = {
    {"M-s", "\x1bs", ext(31, kA)},
    {"M-q", "\x1bq", ext(16, kA)},
    {"M-S", "\x1bS", ext(31, kA | kS)},
    {"M-m", "\x1bm", ext(50, kA)},
    {"M-u", "\x1bu", ext(22, kA)},
    {"M-x", "\x1bx", ext(45, kA)},
    {"M-1", "\x1b" "1", ext(120, kA)},
    {"S-Up", "\x1b[1;2A", ext(72, kS)},
    {"S-Down", "\x1b[1;2B", ext(80, kS)},
    {"Up", "\x1b[A", ext(72)},
    {"Down", "\x1b[B", ext(80)},
    {"Right", "\x1b[C", ext(77)},
    {"Left", "\x1b[D", ext(75)},
    {"Up app", "\x1bOA", ext(72)},
    {"Left app", "\x1bOD", ext(75)},
    {"C-Home", "\x1b[1;5H", ext(119, kC)},
    {"C-End", "\x1b[1;5F", ext(117, kC)},
    {"Home tmux", "\x1b[1~", ext(71)},
    {"End tmux", "\x1b[4~", ext(79)},
    {"Home xterm", "\x1b[H", ext(71)},
    {"End xterm", "\x1b[F", ext(79)},
    {"Home app", "\x1bOH", ext(71)},
    {"End app", "\x1bOF", ext(79)},
    {"Home rxvt", "\x1b[7~", ext(71)},
    {"End rxvt", "\x1b[8~", ext(79)},
    {"C-Home rxvt", "\x1b[7^", ext(119, kC)},
    {"C-End rxvt", "\x1b[8^", ext(117, kC)},
    {"C-Home tilde", "\x1b[1;5~", ext(119, kC)},
    {"F1", "\x1bOP", ext(59)},
    {"F3", "\x1bOR", ext(61)},
    {"F4", "\x1bOS", ext(62)},
    {"F1 tilde", "\x1b[11~", ext(59)},
    {"F4 tilde", "\x1b[14~", ext(62)},
    {"F1 linux", "\x1b[[A", ext(59)},
    {"F4 linux", "\x1b[[D", ext(62)},
    {"F5 linux", "\x1b[[E", ext(63)},
    {"F5", "\x1b[15~", ext(63)},
    {"F6", "\x1b[17~", ext(64)},
    {"F7", "\x1b[18~", ext(65)},
    {"F8", "\x1b[19~", ext(66)},
    {"F9", "\x1b[20~", ext(67)},
    {"F10", "\x1b[21~", ext(68)},
    {"C-F3", "\x1b[1;5R", ext(96, kC)},
    {"C-F3 rxvt", "\x1b[13^", ext(96, kC)},
    {"C-F3 ss3", "\x1bO5R", ext(96, kC)},
    {"C-F1", "\x1b[1;5P", ext(94, kC)},
    {"S-F1", "\x1b[1;2P", ext(84, kS)},
    {"A-F1", "\x1b[1;3P", ext(104, kA)},
    {"C-F10", "\x1b[21;5~", ext(103, kC)},
    {"S-F10", "\x1b[21;2~", ext(93, kS)},
    {"A-F10", "\x1b[21;3~", ext(113, kA)},
    {"S-F3 rxvt", "\x1b[25~", ext(86, kS)},
    {"S-F10 rxvt", "\x1b[34~", ext(93, kS)},
    {"Ins", "\x1b[2~", ext(82)},
    {"Del", "\x1b[3~", ext(83)},
    {"PgUp", "\x1b[5~", ext(73)},
    {"PgDn", "\x1b[6~", ext(81)},
    {"C-PgUp", "\x1b[5;5~", ext(132, kC)},
    {"C-PgDn", "\x1b[6;5~", ext(118, kC)},
    {"C-Left", "\x1b[1;5D", ext(115, kC)},
    {"C-Right", "\x1b[1;5C", ext(116, kC)},
    {"C-Left rxvt", "\x1bOd", ext(115, kC)},
    {"C-Right rxvt", "\x1bOc", ext(116, kC)},
    {"S-Left", "\x1b[1;2D", ext(75, kS)},
    {"S-Home", "\x1b[1;2H", ext(71, kS)},
    {"S-Up rxvt", "\x1b[a", ext(72, kS)},
    {"S-Home rxvt", "\x1b[7$", ext(71, kS)},
    {"C-S-Right", "\x1b[1;6C", ext(116, kC | kS)},
    {"A-Up", "\x1b[1;3A", ext(152, kA)},
    {"A-Up rxvt", "\x1b\x1b[A", ext(152, kA)},
    {"Tab", "\t", chr(9, 15)},
    {"Enter", "\r", chr(13, 28)},
    {"C-h", "\x08", chr(8, 14)},
    {"BSpace", "\x7f", chr(8, 14)},
    {"BTab", "\x1b[Z", ext(15, kS)},
    {"S-Tab CSI-u", "\x1b[9;2u", ext(15, kS)},
    {"C-BSpace CSI-u", "\x1b[127;5u", chr(127, 14, kC)},
    {"C-BSpace 27~", "\x1b[27;5;127~", chr(127, 14, kC)},
    {"A-s CSI-u", "\x1b[115;3u", ext(31, kA)},
    {"C-a CSI-u", "\x1b[97;5u", chr(1, 30, kC)},
    {"Esc CSI-u", "\x1b[27u", chr(27, 1)},
    {"C-a", "\x01", chr(1, 30, kC)},
    {"C-q", "\x11", chr(17, 16, kC)},
    {"C-y", "\x19", chr(25, 21, kC)},
    {"a", "a", chr('a', 30)},
    {"A", "A", chr('A', 30)},
    {"space", " ", chr(' ', 57)},
    {"e acute", "\xc3\xa9", chr(0x82, 0)},
    {"u umlaut", "\xc3\xbc", chr(0x81, 0)},
    {"N tilde", "\xc3\x91", chr(0xA5, 0)},
    {"box corner", "\xe2\x95\x94", chr(0xC9, 0)},
    {"keypad Enter", "\x1bOM", chr(13, 28)},
};

TEST(KeyDecoder, DecodesEveryKnownFormOfEveryKey) {
  for (const Case& c : kCases) {
    auto keys = decodeAll(c.bytes);
    EXPECT_EQ(describe(keys), describe({c.key})) << c.name;
  }
}

TEST(KeyDecoder, DecodesKeysArrivingTogetherAndByteByByte) {
  std::string all;
  std::vector<Key> expected;
  for (const Case& c : kCases) {
    all += c.bytes;
    expected.push_back(c.key);
  }
  EXPECT_EQ(describe(decodeAll(all)), describe(expected));

  // One byte per read, each well within the Esc delay of the one before.
  KeyDecoder d;
  TimePoint now = t0;
  for (char b : all) {
    d.feed(std::string(1, b), now);
    now += milliseconds(1);
  }
  d.expire(now + milliseconds(100));
  std::vector<Key> got;
  Key k;
  while (d.next(k)) got.push_back(k);
  EXPECT_EQ(describe(got), describe(expected));
}

TEST(KeyDecoder, LoneEscComesOnlyAtTheDeadline) {
  KeyDecoder d(milliseconds(30));
  Key k;
  d.feed("\x1b", t0);
  EXPECT_FALSE(d.next(k));
  ASSERT_TRUE(d.deadline().has_value());
  EXPECT_EQ(*d.deadline(), t0 + milliseconds(30));
  d.expire(t0 + milliseconds(29));
  EXPECT_FALSE(d.next(k));
  d.expire(t0 + milliseconds(30));
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k, chr(27, 1));
  EXPECT_FALSE(d.deadline().has_value());
}

TEST(KeyDecoder, EscThenLetterAfterTheDeadlineAreTwoKeys) {
  KeyDecoder d(milliseconds(30));
  d.feed("\x1b", t0);
  // The caller missed the deadline; the next input settles the Esc first.
  d.feed("q", t0 + milliseconds(200));
  Key a, b;
  ASSERT_TRUE(d.next(a));
  ASSERT_TRUE(d.next(b));
  EXPECT_EQ(a, chr(27, 1));
  EXPECT_EQ(b, chr('q', 16));
}

TEST(KeyDecoder, EscapePrefixesSettledAtTheDeadline) {
  // Esc twice, Alt-O (the start of SS3 alone), Alt-[ (the start of CSI alone: dropped).
  EXPECT_EQ(describe(decodeAll("\x1b\x1b")), describe({chr(27, 1), chr(27, 1)}));
  EXPECT_EQ(describe(decodeAll("\x1bO")), describe({ext(24, kA)}));
  EXPECT_TRUE(decodeAll("\x1b[").empty());
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWithinTheDeadlineIsOneKey) {
  KeyDecoder d(milliseconds(30));
  Key k;
  d.feed("\x1b[1;", t0);
  EXPECT_FALSE(d.next(k));
  d.feed("5H", t0 + milliseconds(10));
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k, ext(119, kC));
  EXPECT_FALSE(d.next(k));
}

TEST(KeyDecoder, PartialSequenceIsDroppedAtTheDeadline) {
  KeyDecoder d(milliseconds(30));
  Key k;
  d.feed("\x1b[1;5", t0);
  d.expire(t0 + milliseconds(30));
  EXPECT_FALSE(d.next(k));
  EXPECT_FALSE(d.deadline().has_value());
  d.feed("x", t0 + milliseconds(40));  // the rest of nothing: plain typing again
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k, chr('x', 45));
}

TEST(KeyDecoder, EscDelayComesFromTheEnvironmentValue) {
  EXPECT_EQ(KeyDecoder::escDelayFrom(nullptr), milliseconds(30));
  EXPECT_EQ(KeyDecoder::escDelayFrom("100"), milliseconds(100));
  EXPECT_EQ(KeyDecoder::escDelayFrom("0"), milliseconds(0));
  EXPECT_EQ(KeyDecoder::escDelayFrom("fast"), milliseconds(30));
  EXPECT_EQ(KeyDecoder::escDelayFrom("-5"), milliseconds(30));
}

TEST(KeyDecoder, UnknownAndBrokenSequencesLeaveNoTrace) {
  // Unknown final, focus report, cursor report, DA reply, a cut sequence then a key.
  EXPECT_EQ(describe(decodeAll("\x1b[99~" "\x1b[I" "\x1b[12;40R" "\x1b[?62;c" "\x1b[1\x1b[A" "z")),
            describe({ext(72), chr('z', 44)}));
  // Stray UTF-8 bytes, a broken sequence, the two bytes of an overlong "/" and a character
  // the code page lacks with no plain equivalent (CJK) each give one "?" and a beep; Ctrl-@
  // gives nothing.
  {
    KeyDecoder d;
    EXPECT_EQ(describe(decodeAll(std::string("\x80\xff" "\xc3(" "\xc0\xaf" "\xe4\xb8\xad" "\x00" "b", 12), d)),
              describe({chr('?', 53), chr('?', 53), chr('?', 53), chr('(', 10), chr('?', 53),
                        chr('?', 53), chr('?', 53), chr('b', 48)}));
    EXPECT_EQ(d.takeBeeps(), 6u);
    EXPECT_EQ(d.takeBeeps(), 0u);
  }
  // Ctrl-@ reported by its code (CSI-u, and xterm's CSI 27;5;64~) is no key either: the
  // fuzzer found it coming out as a key with neither a character nor a scan code.
  EXPECT_EQ(describe(decodeAll("\x1b[64;5u" "\x1b[27;5;64~" "d")), describe({chr('d', 32)}));
  // A runaway parameter string is dropped, not typed.
  EXPECT_EQ(describe(decodeAll("\x1b[" + std::string(200, '1') + "~" + "c")), describe({chr('c', 46)}));
}

TEST(KeyDecoder, TypedGlyphsNeverBecomeControlCodes) {
  // U+2022 is the glyph of byte 7 (Ctrl-G) but must not act as one: it is typed as "*".
  EXPECT_EQ(describe(decodeAll("\xe2\x80\xa2")), describe({chr('*', 9)}));
  EXPECT_EQ(describe(decodeAll("\xe2\x88\x99")), describe({chr(0xF9, 0)}));
}

TEST(KeyDecoder, TypedCharactersTheCodePageLacksComeAsTheirPlainEquivalent) {
  KeyDecoder d;
  // "€" typed, a curly quote reported by its code (CSI-u), a soft hyphen.
  EXPECT_EQ(describe(decodeAll("\xe2\x82\xac" "\x1b[8217u" "\xc2\xad", d)),
            describe({chr('E', 18), chr('U', 22), chr('R', 19), chr('\'', 40)}));
  // The soft hyphen leaves nothing to see: its beep is the sign that it came.
  EXPECT_EQ(d.takeBeeps(), 1u);
}

// The one paste key among what came, or a failure.
std::shared_ptr<const PastedText> pasteOf(const std::vector<Key>& keys) {
  for (const Key& k : keys)
    if (k.paste) return k.paste;
  ADD_FAILURE() << "no paste among " << describe(keys);
  return std::make_shared<const PastedText>();
}

TEST(KeyDecoder, PasteIsOneKeyCarryingItsText) {
  // Line ends in every convention; an Esc, Ctrl-A, a colour sequence, a title (OSC) and a
  // C1 control inside are left out and counted; curly quotes, "…" and "€" come as their
  // plain equivalents, CJK and a broken byte as "?"; é is the code page's own.
  std::vector<Key> keys = decodeAll(
      "\x1b[200~a\r\x1b" "b\nc\r\n\x01\x1b[31md\x1b]0;title\x07\tx\xc2\x85"
      "\xe2\x80\x9cq\xe2\x80\x9d \xe2\x80\xa6\xe2\x82\xac \xe4\xb8\xad\xff\xc3\xa9"
      "\x1b[201~\r");
  ASSERT_EQ(keys.size(), 2u) << describe(keys);
  ASSERT_TRUE(keys[0].paste);
  EXPECT_TRUE(keys[0].none() == false);
  const PastedText& p = *keys[0].paste;
  EXPECT_EQ(p.text, "a\nb\nc\nd\tx\"q\" ...EUR ??\x82");
  EXPECT_EQ(p.replaced, 6u);  // two quotes, "…", "€", CJK, the broken byte
  EXPECT_EQ(p.unknown, 2u);
  EXPECT_EQ(p.leftOut, 5u);   // Esc, Ctrl-A, the colour sequence, the title, the C1 control
  // The Enter after the end marker is a typed key again.
  EXPECT_EQ(keys[1], chr(13, 28));
  EXPECT_FALSE(keys[1].paste);
}

TEST(KeyDecoder, PasteSplitAcrossReadsStaysWholeAndDiscardKeepsIt) {
  KeyDecoder d;
  // The end marker and a UTF-8 character cut between reads.
  d.feed("x\x1b[200~hi\xe2\x80", t0);
  d.feed("\x99s\x1b[20", t0 + milliseconds(5));
  EXPECT_TRUE(d.pasting());
  d.feed("1~y", t0 + milliseconds(10));
  d.discardTyped();
  Key k;
  std::vector<Key> keys;
  while (d.next(k)) keys.push_back(k);
  ASSERT_EQ(keys.size(), 1u) << describe(keys);
  EXPECT_EQ(pasteOf(keys)->text, "hi's");
}

TEST(KeyDecoder, PasteWithoutEndMarkerEndsWhenInputGoesQuiet) {
  KeyDecoder d;
  d.feed("\x1b[200~ab", t0);
  EXPECT_TRUE(d.pasting());
  Key k;
  EXPECT_FALSE(d.next(k));
  d.expire(t0 + KeyDecoder::kPasteIdleLimit);
  EXPECT_FALSE(d.pasting());
  ASSERT_TRUE(d.next(k));
  ASSERT_TRUE(k.paste);
  EXPECT_EQ(k.paste->text, "ab");
  d.feed("\x1b", t0 + milliseconds(2000));
  d.expire(t0 + milliseconds(2100));
  ASSERT_TRUE(d.next(k));
  EXPECT_EQ(k, chr(27, 1));
}

TEST(KeyDecoder, SgrMouseReportsMoveThePointerAndButtonsOnlyWhenEnabled) {
  KeyDecoder d;
  Key k;
  d.feed("\x1b[<0;41;16M", t0);
  EXPECT_FALSE(d.next(k));
  EXPECT_FALSE(d.mouse().left);
  d.setMouseEnabled(true);
  d.feed("\x1b[<35;41;13M", t0);
  EXPECT_EQ(d.mouse().row, 13);
  EXPECT_EQ(d.mouse().col, 41);
  EXPECT_FALSE(d.mouse().left);
  d.feed("\x1b[<0;41;16M", t0);
  EXPECT_TRUE(d.mouse().left);
  EXPECT_EQ(d.mouse().row, 16);
  d.feed("\x1b[<32;42;16M", t0);  // drag with the left button held
  EXPECT_TRUE(d.mouse().left);
  EXPECT_EQ(d.mouse().col, 42);
  d.feed("\x1b[<0;42;16m", t0);
  EXPECT_FALSE(d.mouse().left);
  d.feed("\x1b[<2;10;5M", t0);
  EXPECT_TRUE(d.mouse().right);
  d.feed("\x1b[<2;10;5m", t0);
  EXPECT_FALSE(d.mouse().right);
  d.feed("\x1b[M !!", t0);  // an old-style report: left button at (1, 1)
  EXPECT_TRUE(d.mouse().left);
  EXPECT_EQ(d.mouse().row, 1);
  EXPECT_FALSE(d.next(k));
  // Reports from outside the largest screen (80 x 50) change nothing and make no key.
  d.feed("\x1b[M#!!", t0);  // release: both buttons up at (1, 1)
  for (const char* report : {"\x1b[<0;81;5M", "\x1b[<0;10;51M", "\x1b[<2;99999;5M",
                             "\x1b[<35;200;300M"}) {
    d.feed(report, t0);
    EXPECT_FALSE(d.mouse().left) << report + 1;
    EXPECT_FALSE(d.mouse().right) << report + 1;
    EXPECT_EQ(d.mouse().row, 1) << report + 1;
    EXPECT_EQ(d.mouse().col, 1) << report + 1;
    EXPECT_FALSE(d.next(k)) << report + 1;
  }
}

TEST(KeyDecoder, RandomInputNeverCrashesAndAlwaysSettles) {
  std::mt19937 rng(12345);
  static const char kAlphabet[] = "\x1b[O;~0123456789<>ABCDHFPQRSMmu^$@az\r\n\t\x7f\x08\xc3\xa9\xe2\x95";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  for (int round = 0; round < 3000; ++round) {
    KeyDecoder d(milliseconds(30));
    d.setMouseEnabled(round % 2 == 0);
    TimePoint now = t0;
    int reads = 1 + static_cast<int>(rng() % 5);
    for (int r = 0; r < reads; ++r) {
      std::string bytes;
      int n = static_cast<int>(rng() % 24);
      for (int i = 0; i < n; ++i)
        bytes.push_back(rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()]);
      d.feed(bytes, now);
      now += milliseconds(rng() % 50);
      d.expire(now);
      Key k;
      while (d.next(k)) EXPECT_FALSE(k.none());
    }
    d.expire(now + milliseconds(5000));
    Key k;
    while (d.next(k)) {
    }
    EXPECT_FALSE(d.deadline().has_value());
  }
}

// The key loop over queued input: before each key the program drops the keys typed while it
// worked (none here), then takes the key. What the decoder does for that must grow with the
// input, not with its square (a 1 MB paste once took minutes).
TEST(KeyDecoder, WorkGrowsInProportionToTheInput) {
  auto loopWork = [](size_t n, bool bracketed) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += (i % 40 == 39) ? '\r' : static_cast<char>('a' + i % 26);
    KeyDecoder d;
    d.feed(bracketed ? "\x1b[200~" + text + "\x1b[201~" : text, t0);
    Key k;
    size_t taken = 0;
    do {
      d.discardTyped(d.keyCount());
    } while (d.next(k) && ++taken);
    EXPECT_GT(taken, 0u);
    return d.work();
  };
  for (bool bracketed : {false, true}) {
    size_t small = loopWork(1000, bracketed), large = loopWork(4000, bracketed);
    EXPECT_LE(large, 5 * small) << (bracketed ? "pasted" : "typed") << ": " << small << " -> " << large;
  }
}

}  // namespace
}  // namespace orvex
