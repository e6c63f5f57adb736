/*
 * Turns the raw bytes of a notes file into a NotesReading, then renders that reading as text or
 * JSON. readNotesBytes checks that the directory is there and parses it and its page count with
 * the editor's own parseDirectory and pageCountFrom. It hands each named record's block to
 * readEntryBlock, which pads a cut block, recognises and deciphers it, and keeps lines up to the
 * last non-empty one. The two renderers only walk the result, passing names and lines through
 * cp437TextToUtf8; utf8TextToCp437 goes the other way for a typed teacher name.
 */
#include "storage/notes_reader.h"

#include <cstdio>

#include "editor/edit_buffer.h"
#include "platform/terminal/glyphs.h"
#include "state/run.h"
#include "storage/notes_cipher.h"
#include "storage/notes_file.h"

namespace orvex {

namespace {

std::string withoutTrailingSpaces(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Lines 1..last of lines[1..maxLines]: the last non-empty one from 3 on, or 2 (as the editor
// counts them), trailing spaces removed.
std::vector<std::string> shownLines(const std::vector<std::string>& lines, int maxLines) {
  int last = 2;
  for (int n = maxLines; n >= 3; --n)
    if (!withoutTrailingSpaces(lines[static_cast<size_t>(n)]).empty()) {
      last = n;
      break;
    }
  std::vector<std::string> shown;
  for (int n = 1; n <= last; ++n) shown.push_back(withoutTrailingSpaces(lines[static_cast<size_t>(n)]));
  return shown;
}

std::string describe(const NotesReadEntry& e) {
  return "entry " + std::to_string(e.record) + " (" + cp437TextToUtf8(e.name) + ")";
}

// Reads the block of one entry; `available` is how many of its bytes the file holds.
void readEntryBlock(const std::string& block, size_t blockBytes, int maxLines, const NotesCipher& cipher,
                    bool teacherGiven, NotesReadEntry& entry) {
  // Only complete 66-byte records count. Example: a 200-byte block gives 3 whole lines (198
  // bytes), and its last 2 bytes are dropped.
  const size_t wholeLines = block.size() / notesLineRecordSize;
  if (block.size() < blockBytes) {
    entry.status = NotesReadEntry::Status::damaged;
    entry.problem = describe(entry) + ": the file ends inside its block, after " + std::to_string(wholeLines) +
                    " of its " + std::to_string(maxLines) + " lines";
    // With under two whole lines the entry keeps status damaged and an empty lines list, since its
    // form cannot be recognised.
    if (wholeLines < 2) return;  // not even its header lines
  }
  std::string padded = block.substr(0, wholeLines * notesLineRecordSize);
  padded.resize(blockBytes, ' ');
  // Only a whole block can be empty. A cut block of spaces falls through and is reported damaged,
  // with its blank header lines.
  if (block.size() == blockBytes && padded.find_first_not_of(' ') == std::string::npos) {
    entry.status = NotesReadEntry::Status::empty;
    return;
  }
  std::vector<std::string> lines;
  blockToLines(padded, maxLines, lines);
  const EntryForm form = recogniseEntryForm(lines[1]);
  entry.enciphered = form != EntryForm::plain;
  if (entry.enciphered) {
    // The editor's own recognition: the key, the entry check, the older form.
    const DecipherOutcome outcome = recogniseAndDecipher(lines, maxLines, cipher);
    // A damaged entry keeps its damaged status and problem message even when deciphering is
    // refused; its lines stay empty either way.
    if (outcome.accessDenied) {
      if (entry.status != NotesReadEntry::Status::damaged)
        entry.status = teacherGiven ? NotesReadEntry::Status::otherTeacher : NotesReadEntry::Status::noTeacher;
      return;
    }
  }
  entry.lines = shownLines(lines, maxLines);
  // Lines past the file's end are padding, so the shown list is cut back to the lines the file
  // actually held.
  if (entry.status == NotesReadEntry::Status::damaged && entry.lines.size() > wholeLines)
    entry.lines.resize(wholeLines);
  // Rounds up to whole 58-line pages. Example: 59 shown lines give 2 pages, and 58 give 1.
  entry.pagesUsed = static_cast<int>((entry.lines.size() + linesPerPage - 1) / linesPerPage);
}

bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. A stray continuation byte or 0xF8 and above give 0 and fail.
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// A JSON string of UTF-8 text.
std::string jsonUtf8(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string jsonString(const std::string& cp437) { return jsonUtf8(cp437TextToUtf8(cp437)); }

const char* statusWord(NotesReadEntry::Status s) {
  switch (s) {
    case NotesReadEntry::Status::read: return "read";
    case NotesReadEntry::Status::empty: return "empty";
    case NotesReadEntry::Status::noTeacher: return "no teacher given";
    case NotesReadEntry::Status::otherTeacher: return "another teacher";
    case NotesReadEntry::Status::damaged: return "damaged";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

}  // namespace

NotesReading readNotesBytes(const std::string& bytes, const std::optional<std::string>& teacherName) {
  NotesReading reading;
  // A shorter file leaves directoryRead false and no entries, and the renderers then call it not a
  // notes file.
  if (bytes.size() < static_cast<size_t>(notesDirectoryBytes)) {
    reading.problems.push_back("the file is " + std::to_string(bytes.size()) +
                               " bytes long, too short for the 3864-byte directory of a notes file");
    return reading;
  }
  reading.directoryRead = true;
  NotesDirectory directory;
  // Parsed as student notes with no class name, so the outline renaming that parseDirectory
  // applies for kind 3 never happens and names appear as stored.
  const int entryCount = parseDirectory(bytes.substr(0, notesDirectoryBytes), documentKind::kStudentNotes, "", directory);
  reading.pagesPerEntry = pageCountFrom(directory[notesDirectoryRecords]);
  if (reading.pagesPerEntry == 0)
    reading.problems.push_back("record 161 of the directory holds no page count from 1 to 8, so no entry's text can be found");

  // Without a name the blank-teacher key is used. Enciphered entries it cannot open are then
  // reported as noTeacher rather than otherTeacher.
  const NotesCipher cipher = NotesCipher::forTeacher(teacherName.value_or(texts::kBlankTeacher));
  const int maxLines = reading.pagesPerEntry * linesPerPage;
  const size_t blockBytes = static_cast<size_t>(maxLines) * notesLineRecordSize;
  // entryCount is the highest used record, so free records below it are skipped one by one.
  for (int r = 1; r <= entryCount; ++r) {
    if (directory[r].empty()) continue;  // a free record
    NotesReadEntry entry;
    entry.record = r;
    entry.name = directory[r];
    // With no page count no block can be located. Each named entry is marked damaged with no lines
    // and no problem of its own, since the file-level problem already says why.
    if (reading.pagesPerEntry == 0) {
      entry.status = NotesReadEntry::Status::damaged;
    } else {
      const auto offset = static_cast<size_t>(entryBlockOffset(r, maxLines));
      // Missing only when the block starts at or past the end. A block the file holds in part goes
      // to readEntryBlock.
      if (offset >= bytes.size()) {
        entry.status = NotesReadEntry::Status::damaged;
        entry.problem = describe(entry) + ": its block is missing (the file ends at byte " +
                        std::to_string(bytes.size()) + ")";
      } else {
        // substr stops at the file's end, so a cut block arrives shorter than blockBytes, and that
        // shortness is how readEntryBlock detects it.
        readEntryBlock(bytes.substr(offset, blockBytes), blockBytes, maxLines, cipher, teacherName.has_value(), entry);
      }
    }
    if (!entry.problem.empty()) reading.problems.push_back(entry.problem);
    reading.entries.push_back(std::move(entry));
  }
  return reading;
}

std::string notesReadingText(const NotesReading& reading, const std::string& fileName) {
  std::string out = fileName + ": ";
  if (!reading.directoryRead) return out + "not a notes file\n";
  out += reading.pagesPerEntry ? std::to_string(reading.pagesPerEntry) + (reading.pagesPerEntry == 1 ? " page" : " pages") + " per entry, "
                               : std::string("no page count, ");
  out += std::to_string(reading.entries.size()) + (reading.entries.size() == 1 ? " entry\n" : " entries\n");
  for (const NotesReadEntry& e : reading.entries) {
    // The title shows the record number and the name converted to UTF-8, followed by a status
    // detail in parentheses.
    out += "\n--- " + std::to_string(e.record) + ": " + cp437TextToUtf8(e.name) + " (";
    switch (e.status) {
      case NotesReadEntry::Status::noTeacher: out += "enciphered; give the teacher's name with --teacher"; break;
      case NotesReadEntry::Status::otherTeacher: out += "enciphered under another teacher's name"; break;
      case NotesReadEntry::Status::empty: out += "empty, never saved"; break;
      // Covers both read and damaged entries, which carry whatever lines could be read.
      default:
        out += std::to_string(e.pagesUsed) + (e.pagesUsed == 1 ? " page, " : " pages, ") +
               std::to_string(e.lines.size()) + " lines" + (e.enciphered ? ", enciphered" : "");
        if (e.status == NotesReadEntry::Status::damaged) out += ", damaged";
    }
    out += ")\n";
    for (const std::string& line : e.lines) out += cp437TextToUtf8(line) + "\n";
  }
  return out;
}

std::string notesReadingJson(const NotesReading& reading, const std::string& fileName) {
  // A file name that is already valid UTF-8 is used as it is; any other name is taken as code page
  // 437.
  std::string out = "{\n  \"file\": " + jsonUtf8(validUtf8(fileName) ? fileName : cp437TextToUtf8(fileName)) +
                    ",\n  \"pagesPerEntry\": " + std::to_string(reading.pagesPerEntry) + ",\n  \"entries\": [";
  bool firstEntry = true;
  for (const NotesReadEntry& e : reading.entries) {
    out += firstEntry ? "\n" : ",\n";
    firstEntry = false;
    out += "    {\"record\": " + std::to_string(e.record) + ", \"name\": " + jsonString(e.name) +
           ", \"pages\": " + std::to_string(e.pagesUsed) + ", \"enciphered\": " + (e.enciphered ? "true" : "false") +
           ", \"status\": \"" + statusWord(e.status) + "\"";
    if (!e.problem.empty()) out += ", \"problem\": " + jsonUtf8(e.problem);
    out += ", \"lines\": [";
    for (size_t i = 0; i < e.lines.size(); ++i) out += (i ? ", " : "") + jsonString(e.lines[i]);
    out += "]}";
  }
  // With no entries the array closes as "[]" on the same line.
  out += firstEntry ? "],\n" : "\n  ],\n";
  out += "  \"problems\": [";
  for (size_t i = 0; i < reading.problems.size(); ++i) out += (i ? ", " : "") + jsonUtf8(reading.problems[i]);
  return out + "]\n}\n";
}

std::string cp437TextToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

std::string utf8TextToCp437(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // c starts with the lead byte's payload bits, and each continuation byte shifts in 6 more.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      valid = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    // An invalid byte is copied alone, and decoding resumes at the next byte.
    if (!valid) {
      out += text[i++];
      continue;
    }
    // ASCII passes through unchanged. A negative result means there is no code page 437 byte, so
    // the original UTF-8 bytes are kept.
    const int byte = length == 1 ? b : unicodeToCp437(c);
    if (byte >= 0)
      out += static_cast<char>(byte);
    else
      out += text.substr(i, length);
    i += length;
  }
  return out;
}

}  // namespace orvex
