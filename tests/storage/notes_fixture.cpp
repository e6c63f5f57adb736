/*
 * Builds notes-file images byte for byte for the tests, and sets up a host-mode run that records
 * its screens. A file starts with a 3864-byte directory of 161 records of 24 bytes: names in
 * records 1 to 160 and the page count in record 161. After it comes one block per entry, of pages
 * × 58 lines of 66 bytes. block enciphers the lines with a running XOR key taken from the teacher
 * name, and olderBlock writes the older masked form. sameBytes uses the same layout to report
 * where two images differ, and NotesRig keeps every screen shown while the keyboard waits, so
 * tests search them after edit returns.
 */
#include "storage/notes_fixture.h"

#include "editor/editor.h"
#include "startup/run_editor.h"
#include "support/screen_check.h"

namespace orvex::test {

namespace notesFixture {

std::string record(const std::string& text) {
  // Longer text is cut to 24 bytes and shorter text padded with blanks, so each record is exactly
  // 24 bytes.
  std::string r = text.substr(0, 24);
  r.resize(24, ' ');
  return r;
}

std::string directory(const std::vector<std::string>& names, int pages) {
  std::string bytes;
  // Names past the 160th are dropped, and missing ones become blank records.
  for (int r = 1; r <= 160; ++r) bytes += record(static_cast<size_t>(r) <= names.size() ? names[static_cast<size_t>(r - 1)] : "");
  bytes += record(std::to_string(pages));
  return bytes;
}

// The key and the running cipher as the format defines them, written out here independently
// of the code under test.
int teacherKey(const std::string& teacher) {
  // Bytes count as unsigned, and a sum divisible by 255 gives key 1, so the key is never 0: a byte
  // sum of 510 gives 1, and a sum of 300 gives 45.
  int sum = 0;
  for (unsigned char c : teacher) sum += c;
  return sum % 255 == 0 ? 1 : sum % 255;
}

std::string encipher(const std::string& text, int key) {
  std::string out;
  for (unsigned char c : text) {
    // The key advances before each byte and wraps from above 255 to 1: from key 253, the first
    // byte is XORed with 255, the second with 1 and the third with 3.
    key += 2;
    if (key > 255) key = 1;
    out += static_cast<char>(c ^ key);
  }
  return out;
}

namespace {

std::string lineRecord(std::string text) {
  text.resize(66, ' ');
  return text;
}

}  // namespace

std::string block(int pages, const std::vector<std::string>& lines, const std::string& teacher) {
  // The 26-underscore teacher means no cipher: lines are stored plain.
  const bool on = teacher != kNoTeacher;
  std::string bytes;
  for (int n = 1; n <= pages * 58; ++n) {
    std::string line = static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : "";
    if (on && n == 1) {
      line = encipher(line.substr(0, 63), teacherKey(teacher)) + "\xdb\xdb\xdb";
    } else if (on) {
      // A line whose last enciphered byte would be a blank gets one more blank first.
      std::string enciphered = encipher(line, teacherKey(teacher));
      // Only a line shorter than 66 has room for the extra blank. The key sequence restarts from
      // the same teacher key, so only the added last byte differs.
      if (!enciphered.empty() && enciphered.back() == ' ' && line.size() < 66) enciphered = encipher(line + " ", teacherKey(teacher));
      line = enciphered;
    }
    bytes += lineRecord(line);
  }
  return bytes;
}

std::string olderBlock(int pages, const std::vector<std::string>& lines, const std::string& teacher) {
  std::string bytes;
  for (int n = 1; n <= pages * 58; ++n) {
    std::string line = static_cast<size_t>(n) <= lines.size() ? lines[static_cast<size_t>(n - 1)] : "";
    for (size_t i = 0; i < line.size(); ++i)
      line[i] = static_cast<char>(line[i] ^ teacher[i % teacher.size()] ^ 0xAA);
    if (n == 1) line += '\xce';
    bytes += lineRecord(line);
  }
  return bytes;
}

std::string storedRecord(const std::string& file, int pages, int entry, int line) {
  const size_t at = 3864 + (static_cast<size_t>(entry - 1) * pages * 58 + static_cast<size_t>(line - 1)) * 66;
  return file.substr(at, 66);
}

}  // namespace notesFixture

namespace {
std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // Bytes outside printable ASCII are shown as \xHH, so a failure message stays readable.
    if (c >= 32 && c < 127) out += static_cast<char>(c);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}
}  // namespace

std::string parameterFile(SettingsRecord settings) {
  std::string bytes;
  for (int i = 0; i < SettingsRecord::kIntegerCount; ++i) {
    // Each integer is written low byte first: 0x0102 gives 02, then 01.
    const auto v = static_cast<uint16_t>(settings.integer(i));
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  }
  for (int i = 0; i < SettingsRecord::kTextCount; ++i) bytes += settings.text(i) + "\r\n";
  return bytes;
}

::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected, int pages) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto result = ::testing::AssertionFailure();
  result << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
  // Inside the directory, the report shows the 24-byte record holding the first difference.
  size_t recordStart = at < 3864 ? at / 24 * 24 : at;
  size_t recordSize = 24;
  if (at >= 3864 && pages > 0) {
    const size_t lineIndex = (at - 3864) / 66;
    const size_t perEntry = static_cast<size_t>(pages) * 58;
    result << " (entry " << lineIndex / perEntry + 1 << ", line " << lineIndex % perEntry + 1 << ")";
    recordStart = 3864 + lineIndex * 66;
    recordSize = 66;
  }
  // The starts are clamped, so a shorter image shows an empty or partial record instead of
  // throwing.
  result << "\n  actual:   [" << printable(actual.substr(std::min(recordStart, actual.size()), recordSize)) << "]"
         << "\n  expected: [" << printable(expected.substr(std::min(recordStart, expected.size()), recordSize)) << "]";
  return result;
}

NotesRig::NotesRig(int rows) : fp(rows) {
  run.standaloneMode = false;
  SettingsRecord& s = run.settings;
  s.screenRows = static_cast<int16_t>(rows);
  s.documentKind = 1;
  s.shareMode = 0;
  s.dataDrive = "C:";
  s.dataFolder = "C:\\";
  s.todayDate = "12-12-2026";
  s.className = "MATH7";
  s.studentName = "Ann Lee";
  s.teacherName = "Ms Smith";
  run.screenStore.resize(rows);
  // Each time the program waits for a key, the current screen text is appended to seen; saw reads
  // only these snapshots.
  fp.keyboard.onWait = [this] { seen.push_back(screenText(fp.screen)); };
}

bool NotesRig::saw(const std::string& text) const {
  for (const auto& screen : seen)
    if (screen.find(text) != std::string::npos) return true;
  return false;
}

void NotesRig::edit(int kind, int16_t notesAction) {
  int16_t documentKind = static_cast<int16_t>(kind);
  // The kind and the action go into the settings as well as into the call.
  run.settings.documentKind = documentKind;
  run.settings.notesAction = notesAction;
  runEditor(run, notesAction, documentKind);
}

}  // namespace orvex::test
