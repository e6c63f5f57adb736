/*
 * Checks the notes cipher from its parts up: the key taken from a teacher name, the running-key
 * and legacy byte ciphers, how the end of line one tells the three entry forms apart, and whole
 * entries. Whole entries are written with entryBlockBytes and read back with blockToLines and
 * recogniseAndDecipher. The helpers storeAndReadBack and entryLines build line vectors indexed
 * from 1, with a spare slot at each end, so index 0 and maxLines+1 stay unused. Results are
 * compared with notesFixture's own encipher and teacherKey. The three flags of DecipherOutcome are
 * checked for each form: current entries open unchanged, older ones come back marked changed, and
 * plain ones ask to be enciphered.
 */
#include "storage/notes_cipher.h"

#include <gtest/gtest.h>

#include "state/run.h"
#include "storage/notes_file.h"
#include "storage/notes_fixture.h"

namespace orvex {
namespace {

// The key is the sum of the name's bytes mod 255, with 0 replaced by 1: "UUU" gives 3 x 85 = 255,
// which is 0 and so becomes 1, while "A" alone gives 65. Of these names, only the 26-underscore
// blank turns the cipher off; 25 underscores and the empty name keep it on.
TEST(NotesCipherKey, FollowsTheTeacherName) {
  EXPECT_EQ(teacherKeyFor(""), 1);
  EXPECT_EQ(teacherKeyFor("UUU"), 1);  // 3 x 85 = 255
  EXPECT_EQ(teacherKeyFor(std::string(2, '\xff')), 255 % 255 + 1);  // 510 mod 255 = 0
  EXPECT_EQ(teacherKeyFor("A"), 65);
  EXPECT_EQ(teacherKeyFor("Ms Smith"), test::notesFixture::teacherKey("Ms Smith"));
  EXPECT_TRUE(cipherOnFor(""));
  EXPECT_TRUE(cipherOnFor("Ms Smith"));
  EXPECT_FALSE(cipherOnFor(std::string(26, '_')));
  EXPECT_TRUE(cipherOnFor(std::string(25, '_')));
}

// The cases show each byte XORed with a key that starts two above the teacher key and rises by two
// per byte, going back to 1 once it would pass 255. Key 253 gives 255, then 1, then 3.
TEST(NotesCipherRunningKey, XorsWithARisingKeyThatWrapsToOne) {
  EXPECT_EQ(runningKeyCipher(std::string(3, '\0'), 1), std::string("\x03\x05\x07", 3));
  EXPECT_EQ(runningKeyCipher(std::string(3, '\0'), 254), std::string("\x01\x03\x05", 3));
  EXPECT_EQ(runningKeyCipher(std::string(3, '\0'), 253), std::string("\xff\x01\x03", 3));
  EXPECT_EQ(runningKeyCipher("", 77), "");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // Every byte value, under several keys including the two that wrap at once, must match the
  // fixture and be undone when the cipher is applied twice.
  for (int key : {1, 2, 100, 253, 254}) {
    EXPECT_EQ(runningKeyCipher(all, key), test::notesFixture::encipher(all, key));
    EXPECT_EQ(runningKeyCipher(runningKeyCipher(all, key), key), all) << key;
  }
}

// Each byte is XORed with the name byte at i mod the name's length and with legacyCipherMask. The
// expected loop uses i % 2 because the name has two bytes, and an empty name leaves the text as it
// is.
TEST(NotesCipherLegacy, XorsWithTheNameAndTheMask) {
  const std::string name = "Ab";
  const std::string text = "xyz";
  std::string expected;
  for (size_t i = 0; i < text.size(); ++i)
    expected += static_cast<char>(text[i] ^ name[i % 2] ^ legacyCipherMask);
  EXPECT_EQ(legacyCipher(text, name), expected);
  EXPECT_EQ(legacyCipher(legacyCipher("Notes of 1994", name), name), "Notes of 1994");
  EXPECT_EQ(legacyCipher("unchanged", ""), "unchanged");
}

// Three trailing mark bytes make the current form, even with nothing before them. Two of them, or
// none, read as plain, and the single other end byte marks the older form.
TEST(NotesCipherForms, TellsTheThreeFormsByTheEndOfLineOne) {
  EXPECT_EQ(recogniseEntryForm("abc\xdb\xdb\xdb"), EntryForm::current);
  EXPECT_EQ(recogniseEntryForm("\xdb\xdb\xdb"), EntryForm::current);
  EXPECT_EQ(recogniseEntryForm("abc\xce"), EntryForm::older);
  EXPECT_EQ(recogniseEntryForm("abc\xdb\xdb"), EntryForm::plain);
  EXPECT_EQ(recogniseEntryForm("Class: MATH7"), EntryForm::plain);
  EXPECT_EQ(recogniseEntryForm(""), EntryForm::plain);
}

// lines[1..maxLines] of an entry as the reader sees them: the stored record text with the
// record's filling spaces removed.
std::vector<std::string> storeAndReadBack(const std::vector<std::string>& lines, int maxLines,
                                          const NotesCipher& cipher) {
  // Each of the maxLines lines fills a fixed 66-byte record, so 58 lines make 3828 bytes.
  const std::string block = entryBlockBytes(lines, maxLines, cipher);
  EXPECT_EQ(block.size(), static_cast<size_t>(maxLines) * 66);
  // Two spare slots, so that lines can be indexed 1..maxLines.
  std::vector<std::string> back(static_cast<size_t>(maxLines) + 2);
  blockToLines(block, maxLines, back);
  return back;
}

std::vector<std::string> entryLines(int maxLines, std::initializer_list<std::string> text) {
  std::vector<std::string> lines(static_cast<size_t>(maxLines) + 2);
  // Fills from index 1; lines that are not given stay empty.
  size_t n = 1;
  for (const auto& t : text) lines[n++] = t;
  return lines;
}

TEST(NotesCipherEntry, CurrentFormRoundTripAndMark) {
  const NotesCipher cipher = NotesCipher::forTeacher("Ms Smith");
  auto lines = entryLines(58, {"Class: MATH7     Student: Ann Lee", "Teacher: Ms Smith", "", "",
                               "12-12-2026    9:00am", "Same text", "Same text"});
  auto stored = storeAndReadBack(lines, 58, cipher);
  // Line one is stored as its enciphered text followed by the three-byte mark of the current form.
  EXPECT_EQ(stored[1], test::notesFixture::encipher(lines[1], cipher.teacherKey) + "\xdb\xdb\xdb");
  EXPECT_EQ(stored[6], stored[7]);  // the key restarts on every line
  // An empty line stays empty when stored, since the cipher of "" is "".
  EXPECT_EQ(stored[3], "");
  // Deciphering in place restores every line. A current-form entry opened by its own teacher
  // reports no change and no first encipher.
  const DecipherOutcome out = recogniseAndDecipher(stored, 58, cipher);
  EXPECT_FALSE(out.accessDenied);
  EXPECT_FALSE(out.changed);
  EXPECT_FALSE(out.firstEncipher);
  for (int n = 1; n <= 58; ++n) EXPECT_EQ(stored[static_cast<size_t>(n)], lines[static_cast<size_t>(n)]) << n;
}

TEST(NotesCipherEntry, RefusesAnotherTeacherAndNoTeacher) {
  auto lines = entryLines(58, {"Class: MATH7", "Teacher: Ms Smith", "", "secret"});
  const auto stored = storeAndReadBack(lines, 58, NotesCipher::forTeacher("Ms Smith"));
  // A trailing blank or one missing letter in the name is enough to be refused, and so is the
  // blank name.
  for (const std::string& other : {std::string("Mr Jones"), std::string(26, '_'), std::string("Ms Smith "),
                                   std::string("Ms Smit")}) {
    auto copy = stored;
    EXPECT_TRUE(recogniseAndDecipher(copy, 58, NotesCipher::forTeacher(other)).accessDenied) << other;
  }
}

TEST(NotesCipherEntry, OlderFormIsReadAndMarkedChanged) {
  const std::string teacher = "Mr Jones";
  auto lines = entryLines(58, {"Class: HIST", "Teacher: Mr Jones", "", "Old notes", "", "more"});
  // The older form is built by hand: each line is legacy-enciphered with the name, the end byte
  // goes on line one only, and trailing spaces are trimmed as the reader trims the record's
  // filling.
  std::vector<std::string> stored(60);
  for (int n = 1; n <= 58; ++n) {
    std::string s = legacyCipher(lines[static_cast<size_t>(n)], teacher);
    if (n == 1) s += '\xce';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    stored[static_cast<size_t>(n)] = s;
  }
  auto again = stored;
  const DecipherOutcome out = recogniseAndDecipher(stored, 58, NotesCipher::forTeacher(teacher));
  EXPECT_FALSE(out.accessDenied);
  EXPECT_TRUE(out.changed);
  for (int n = 1; n <= 58; ++n) EXPECT_EQ(stored[static_cast<size_t>(n)], lines[static_cast<size_t>(n)]) << n;
  // The blank name cannot open an older-form entry either.
  EXPECT_TRUE(recogniseAndDecipher(again, 58, NotesCipher::forTeacher(std::string(26, '_'))).accessDenied);
}

// An entry stored under the blank name is plain. Opening it under a real name asks for first
// encipher and rewrites line two to name the opener, while the text stays. Opened under the blank
// name again, it asks for nothing and line two is kept.
TEST(NotesCipherEntry, PlainEntryWrittenWithoutTeacherAsksForFirstEncipher) {
  const std::string blank(26, '_');
  auto lines = entryLines(58, {"Class: MATH7", "Teacher: " + blank, "", "plain notes"});
  auto stored = storeAndReadBack(lines, 58, NotesCipher::forTeacher(blank));
  EXPECT_EQ(stored[4], "plain notes");
  const DecipherOutcome out = recogniseAndDecipher(stored, 58, NotesCipher::forTeacher("Ms Smith"));
  EXPECT_FALSE(out.accessDenied);
  EXPECT_TRUE(out.firstEncipher);
  EXPECT_EQ(stored[2], "Teacher: Ms Smith");
  EXPECT_EQ(stored[4], "plain notes");

  auto underBlank = storeAndReadBack(lines, 58, NotesCipher::forTeacher(blank));
  EXPECT_FALSE(recogniseAndDecipher(underBlank, 58, NotesCipher::forTeacher(blank)).firstEncipher);
  EXPECT_EQ(underBlank[2], "Teacher: " + blank);
}

// The plain entry names Mr Jones, yet opening it as Ms Smith rewrites line two to her name. Saved
// under her cipher, it then opens again.
TEST(NotesCipherEntry, PlainEntryNamingAnotherTeacherIsClaimedBeforeItIsEnciphered) {
  const NotesCipher smith = NotesCipher::forTeacher("Ms Smith");
  auto lines = entryLines(58, {"Class: MATH7", "Teacher: Mr Jones", "", "notes"});
  auto stored = storeAndReadBack(lines, 58, NotesCipher::forTeacher(std::string(26, '_')));
  const DecipherOutcome out = recogniseAndDecipher(stored, 58, smith);
  EXPECT_TRUE(out.firstEncipher);
  EXPECT_EQ(stored[2], "Teacher: Ms Smith");
  // Saved enciphered, it opens again under the same name.
  auto again = storeAndReadBack(stored, 58, smith);
  EXPECT_FALSE(recogniseAndDecipher(again, 58, smith).accessDenied);
  EXPECT_EQ(again[4], "notes");
}

// Lines whose enciphered text ends in the byte 0x20 under these teacher names: the reader
// cannot tell that byte from the record's filling spaces, so the writer enciphers one more
// trailing blank (whose byte is never 0x20) and the line comes back whole.
TEST(NotesCipherEntry, LinesWhoseLastEncipheredByteIsABlankComeBackWhole) {
  struct Case {
    std::string teacher;
    std::string line;
  };
  const Case cases[] = {
      {"Ms Smith", "Good work today'"},
      {"Ms Smith", "Needs help with fractions;"},
      {"Mr Jones", "Good work today!"},
      {"Mr Jones", "Needs help with fractions5"},
      {"Dr Patel", "Needs help with fractions#"},
  };
  for (const Case& c : cases) {
    const NotesCipher cipher = NotesCipher::forTeacher(c.teacher);
    // Guards the case: if the cipher's output changed, the line would no longer end in 0x20 and
    // the test would prove nothing.
    ASSERT_EQ(runningKeyCipher(c.line, cipher.teacherKey).back(), ' ') << "case no longer hits: " << c.line;
    // Line five adds inner blanks and a letter, which must come back unchanged.
    auto lines = entryLines(58, {"Class: MATH7", "Teacher: " + c.teacher, "", c.line, c.line + "  x"});
    auto stored = storeAndReadBack(lines, 58, cipher);
    ASSERT_FALSE(recogniseAndDecipher(stored, 58, cipher).accessDenied);
    EXPECT_EQ(stored[4], c.line + " ") << c.teacher;
    EXPECT_EQ(stored[5], c.line + "  x");
    // Saved again, the line keeps its one trailing blank: it does not grow.
    auto again = storeAndReadBack(stored, 58, cipher);
    ASSERT_FALSE(recogniseAndDecipher(again, 58, cipher).accessDenied);
    EXPECT_EQ(again[4], c.line + " ");
  }
}

// 66 characters plus the 3-byte mark would overflow the 66-byte record, so line one keeps 63
// characters (63 + 3 = 66) and the mark still ends it.
TEST(NotesCipherEntry, LongLineOneKeepsRoomForTheMark) {
  const NotesCipher cipher = NotesCipher::forTeacher("Ms Smith");
  const std::string line1 = "Class: " + std::string(59, 'C');  // 66 characters
  auto lines = entryLines(58, {line1, "Teacher: Ms Smith", "", "text"});
  auto stored = storeAndReadBack(lines, 58, cipher);
  EXPECT_EQ(recogniseEntryForm(stored[1]), EntryForm::current);
  ASSERT_FALSE(recogniseAndDecipher(stored, 58, cipher).accessDenied);
  EXPECT_EQ(stored[1], line1.substr(0, 63));
  EXPECT_EQ(stored[4], "text");
}

// A 70-character name does not fit in line two, which is cut to 66 characters, yet the entry still
// opens under the full name.
TEST(NotesCipherEntry, TeacherNameLongerThanLineTwoStillOpens) {
  const std::string teacher(70, 'T');
  const NotesCipher cipher = NotesCipher::forTeacher(teacher);
  auto lines = entryLines(58, {"Class: X", ("Teacher: " + teacher).substr(0, 66), "", "text"});
  auto stored = storeAndReadBack(lines, 58, cipher);
  ASSERT_FALSE(recogniseAndDecipher(stored, 58, cipher).accessDenied);
  EXPECT_EQ(stored[4], "text");
}

}  // namespace
}  // namespace orvex
