#include "storage/notes_cipher.h"

#include "editor/edit_buffer.h"
#include "platform/plain_text.h"
#include "state/run.h"

namespace orvex {

namespace {

const std::string kTeacherLabel = "Teacher: ";

// Room for the teacher's name on line 2 after "Teacher: ".
constexpr size_t kTeacherRoom = lineWidth - 9;

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool cipherOnFor(const std::string& teacherName) { return teacherName != texts::kBlankTeacher; }

int teacherKeyFor(const std::string& teacherName) {
  unsigned sum = 0;
  for (unsigned char c : teacherName) sum += c;
  int key = static_cast<int>(sum % 255);
  return key == 0 ? 1 : key;
}

std::string runningKeyCipher(const std::string& text, int teacherKey) {
  std::string out(text);
  int k = teacherKey;
  for (auto& c : out) {
    k += 2;
    if (k > 255) k = 1;
    c = static_cast<char>(static_cast<unsigned char>(c) ^ k);
  }
  return out;
}

std::string legacyCipher(const std::string& text, const std::string& teacherName) {
  if (teacherName.empty() || text.empty()) return text;
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char k = static_cast<unsigned char>(teacherName[i % teacherName.size()]);
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ k ^ legacyCipherMask);
  }
  return out;
}

EntryForm recogniseEntryForm(const std::string& storedLine1) {
  if (endsWith(storedLine1, cipherMark)) return EntryForm::current;
  if (!storedLine1.empty() && static_cast<unsigned char>(storedLine1.back()) == legacyCipherMark)
    return EntryForm::older;
  return EntryForm::plain;
}

NotesCipher NotesCipher::forTeacher(const std::string& teacherName) {
  NotesCipher c;
  c.teacherName = teacherName;
  c.cipherOn = cipherOnFor(teacherName);
  c.teacherKey = teacherKeyFor(teacherName);
  return c;
}

DecipherOutcome recogniseAndDecipher(std::vector<std::string>& lines, int maxLines,
                                     const NotesCipher& cipher) {
  DecipherOutcome out;
  // Line 2 of an enciphered entry is "Teacher: " + the name; bytes of it that enciphered to
  // 0x20 went with the record's filling spaces, so put them back before the check. A name
  // longer than line 2 can hold was stored cut, and is compared cut.
  const std::string name = cipher.teacherName.substr(0, kTeacherRoom);
  std::string& line2 = lines.at(2);
  if (line2.size() < kTeacherLabel.size() + name.size())
    line2.resize(kTeacherLabel.size() + name.size(), ' ');
  out.firstEncipher = cipher.cipherOn && endsWith(line2, texts::kBlankTeacher);

  const EntryForm form = recogniseEntryForm(lines.at(1));
  if (form != EntryForm::plain) {
    if (!cipher.cipherOn) {
      out.accessDenied = true;
      return out;
    }
    auto transform = [&](const std::string& text) {
      return form == EntryForm::current ? runningKeyCipher(text, cipher.teacherKey)
                                        : legacyCipher(text, cipher.teacherName);
    };
    std::string& line1 = lines.at(1);
    line1.resize(line1.size() - (form == EntryForm::current ? cipherMark.size() : 1));
    out.changed = form == EntryForm::older;
    line1 = transform(line1);
    line2 = transform(line2);
    if (withoutTrailingBlanks(line2.substr(kTeacherLabel.size())) != name) {
      out.accessDenied = true;
      return out;
    }
    for (int n = maxLines; n >= 3; --n) {
      std::string& line = lines.at(static_cast<size_t>(n));
      if (!line.empty()) line = transform(line);
    }
  }
  // A plain entry about to be enciphered must name this teacher on line 2, or the entry check
  // would refuse it for ever once it is saved: one naming anybody else is treated like one
  // written without a teacher name.
  if (form == EntryForm::plain && cipher.cipherOn &&
      withoutTrailingBlanks(line2.substr(kTeacherLabel.size())) != name)
    out.firstEncipher = true;
  if (out.firstEncipher) line2 = (kTeacherLabel + cipher.teacherName).substr(0, lineWidth);
  return out;
}

bool lastCharacterWouldBeLost(const std::string& line, int n, const NotesCipher& cipher) {
  if (!cipher.cipherOn || n == 1 || line.size() < static_cast<size_t>(lineWidth)) return false;
  const std::string stored = storedLineText(line, n, cipher);
  return stored.back() == ' ';
}

std::string storedLineText(const std::string& line, int n, const NotesCipher& cipher) {
  const std::string text = line.substr(0, lineWidth);
  if (!cipher.cipherOn) return text;
  if (n == 1)
    return runningKeyCipher(text.substr(0, lineWidth - cipherMark.size()), cipher.teacherKey) +
           cipherMark;
  std::string stored = runningKeyCipher(text, cipher.teacherKey);
  if (!stored.empty() && stored.back() == ' ' && text.size() < static_cast<size_t>(lineWidth))
    stored = runningKeyCipher(text + ' ', cipher.teacherKey);
  return stored;
}

}  // namespace orvex
