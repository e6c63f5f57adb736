// Reading a whole notes file from outside the editor (orvex --read-notes): every named entry
// with its lines, deciphered with a teacher's key where it is enciphered, and what was wrong
// with the parts that could not be read. Works on the file's bytes only; nothing here opens,
// changes or writes a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvex {

struct NotesReadEntry {
  enum class Status {
    read,          // lines hold the entry's text (deciphered when it was enciphered)
    empty,         // the directory names it but its block holds only spaces (never saved)
    noTeacher,     // enciphered, and no teacher name was given
    otherTeacher,  // enciphered under another teacher's name: no text
    damaged,       // its block is missing or cut short (lines hold what could be read)
  };
  int record = 0;       // directory record, 1-160
  std::string name;     // code page 437
  bool enciphered = false;
  Status status = Status::read;
  int pagesUsed = 0;    // pages its lines fill (58 lines each)
  std::vector<std::string> lines;  // code page 437, lines 1..last, trailing spaces removed
  std::string problem;  // why it is damaged, for the message
};

struct NotesReading {
  bool directoryRead = false;  // the 3864-byte directory is there
  int pagesPerEntry = 0;       // 1-8, or 0 when record 161 holds no page count
  std::vector<NotesReadEntry> entries;
  // One message for each damaged part (the file, or an entry); empty for a sound file.
  std::vector<std::string> problems;
};

// Reads the bytes of a notes file. teacherName: the name whose key deciphers enciphered
// entries (code page 437), or nothing when no name is given. A plain entry is shown as it is
// stored, whatever name is given.
NotesReading readNotesBytes(const std::string& bytes, const std::optional<std::string>& teacherName);

// The reading as UTF-8 text for a person: a title line for the file, then each entry's title
// line and its lines.
std::string notesReadingText(const NotesReading& reading, const std::string& fileName);
// The reading as one JSON object: file, pagesPerEntry, entries[] (record, name, pages,
// enciphered, status, lines[], and problem where there is one), problems[].
std::string notesReadingJson(const NotesReading& reading, const std::string& fileName);

// Code page 437 text as UTF-8 through the screen's glyph table (0x00 becomes a blank, the
// control bytes their picture glyphs), so that no byte of a file can act on a terminal.
std::string cp437TextToUtf8(const std::string& text);
// UTF-8 text (a teacher's name typed in a terminal) in code page 437: each character that
// has a code page 437 byte becomes that byte; bytes that are not UTF-8, and characters
// without a byte, are kept as they are.
std::string utf8TextToCp437(const std::string& text);

}  // namespace orvex
