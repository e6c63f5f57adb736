// The notes cipher: every line of a notes entry is stored enciphered with a key taken from
// the teacher's name, and a mark at the end of stored line 1 says in which form the entry is
// kept (current cipher, the older cipher that is only read, or plain).
#pragma once

#include <string>
#include <vector>

namespace orvex {

// Ends stored line 1 of an entry in the current form; never enciphered itself.
inline const std::string cipherMark = "\xdb\xdb\xdb";
// Ends stored line 1 of an entry in the older form.
constexpr unsigned char legacyCipherMark = 0xCE;
// The one-byte constant of the older form, combined with every byte it enciphered.
constexpr unsigned char legacyCipherMask = 0xAA;

// True when a teacher name is set (anything but the 26 underscores; "" counts as set).
bool cipherOnFor(const std::string& teacherName);
// Sum of the name's bytes modulo 255, 0 made 1: always 1 to 254.
int teacherKeyFor(const std::string& teacherName);

// The running-key transform: byte i XOR (teacherKey + 2i, wrapping from above 255 to 1).
// Applying it twice gives the text back; the key restarts for every line.
std::string runningKeyCipher(const std::string& text, int teacherKey);
// The older transform (reading only): byte i XOR teacherName[i mod len] XOR the mask.
std::string legacyCipher(const std::string& text, const std::string& teacherName);

enum class EntryForm { plain, current, older };
// The form of an entry, from its stored line 1 with the record's filling spaces removed.
EntryForm recogniseEntryForm(const std::string& storedLine1);

// What the cipher needs to know about the run: fixed while the editor is open.
struct NotesCipher {
  bool cipherOn = false;
  int teacherKey = 1;
  std::string teacherName;
  static NotesCipher forTeacher(const std::string& teacherName);
};

struct DecipherOutcome {
  bool accessDenied = false;
  bool changed = false;        // an older-form entry: to be stored again in the current form
  // A plain entry written without a teacher name (or naming another one), now read with one:
  // line 2 is rewritten to name this teacher, and the save asks before enciphering.
  bool firstEncipher = false;
};

// Recognises and deciphers an entry just read: lines[1..maxLines] hold the stored lines
// with the filling spaces removed (index 0 unused). On access denied the lines are left
// in an undefined (partly deciphered) state and must not be shown.
DecipherOutcome recogniseAndDecipher(std::vector<std::string>& lines, int maxLines,
                                     const NotesCipher& cipher);

// The stored bytes of line n (1-based) as they go into the 66-byte record, before filling.
// With the cipher on, line 1 carries the mark (it is cut to 63 characters so that the mark
// always fits), and any other line whose enciphered text would end in a 0x20 byte gets one
// more trailing blank when the record has room, since the reader cannot tell such a byte
// from the record's filling spaces.
std::string storedLineText(const std::string& line, int n, const NotesCipher& cipher);

// Whether line n (2 on) would come back one character short: a line filling its whole record
// whose last enciphered byte is 0x20 leaves no room for the extra blank, and the reader takes
// that byte for filling. Only one character for each teacher name does this, and only in the
// last column.
bool lastCharacterWouldBeLost(const std::string& line, int n, const NotesCipher& cipher);

}  // namespace orvex
