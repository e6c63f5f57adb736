#include "support/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "startup/parameter_file.h"
#include "startup/program.h"
#include "storage/notes_cipher.h"
#include "storage/notes_reader.h"
#include "storage/notes_store.h"
#include "support/fakes.h"

namespace orvex::test {

namespace {

FakePlatform& platform() {
  static FakePlatform p;
  return p;
}

#define check(condition) checkAt(condition, __LINE__)
void checkAt(bool condition, int line) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_entries.cpp:%d: check failed\n", line);
    std::abort();
  }
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Opens the entry named by the first directory record, reads it, saves it and reads it again.
void openSaveReopen(const std::string& bytes) {
  FakePlatform& p = platform();
  writeFileBytes(p.path("MATH7.STU"), bytes);
  // Every box is answered with Esc (a new-file dialog with Esc too).
  FakeKeyboard keyboard(p.clock);
  keyboard.type("<Esc><Esc><Esc><Esc>");
  Platform withKeys{p.screen, keyboard, p.clock, *p.files, p.machine, p.serialPorts};
  Run run(withKeys);
  run.standaloneMode = false;
  run.screenStore.resize(25);
  SettingsRecord& s = run.settings;
  s.dataDrive = "C:";
  s.dataFolder = "C:\\";
  s.className = "MATH7";
  s.teacherName = "Ms Smith";
  s.studentName = bytes.substr(0, std::min<size_t>(bytes.size(), 24));
  NotesSession session = makeNotesSession(s, 1, 0);
  EditBuffer buffer;
  try {
    openNotesFile(run, session);
    if (session.editorCancelled || session.newEntry) return closeNotesFile(run, session);
    check(session.pagesPerEntry >= 1 && session.pagesPerEntry <= 8);
    buffer.setPages(session.pagesPerEntry);
    readEntry(run, session, buffer);
    if (session.editorCancelled || session.blockMissing) return closeNotesFile(run, session);
    check(buffer.lastLine >= 2 && buffer.lastLine <= buffer.maxLines);
    const EditBuffer written = buffer;
    check(saveDirectory(run, session) && writeEntry(run, session, buffer));
    EditBuffer again;
    again.setPages(session.pagesPerEntry);
    readEntry(run, session, again);
    check(!session.editorCancelled && !session.blockMissing);
    for (int n = 1; n <= buffer.maxLines; ++n) {
      std::string expected = written.line(n);
      if (n == 1) expected = expected.substr(0, 63);  // room for the mark
      // The save command refuses such a line; stored anyway, it comes back one short.
      if (lastCharacterWouldBeLost(expected, n, session.cipher)) expected.pop_back();
      if (withoutTrailingBlanks(again.line(n)) != withoutTrailingBlanks(expected)) {
        std::fprintf(stderr, "line %d written [%s] read back [%s]\n", n, expected.c_str(), again.line(n).c_str());
        check(false);
      }
    }
  } catch (const ScriptExhausted&) {
    // More boxes than answers: a file that keeps failing; nothing to check.
  }
  closeNotesFile(run, session);
}

}  // namespace

int fuzzNotesFile(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int kind : {1, 3}) {
    for (const std::string& teacher : {std::string("Ms Smith"), std::string(26, '_'), std::string()}) {
      const NotesImageSummary summary = readNotesImage(bytes, kind, "MATH7", NotesCipher::forTeacher(teacher));
      if (!summary.readable) continue;
      check(summary.pagesPerEntry >= 1 && summary.pagesPerEntry <= 8);
      check(summary.entriesRead + summary.entriesDenied + summary.entriesMissing + summary.entriesCut ==
            summary.entryCount);
    }
  }
  // The reader of orvex --read-notes: a problem for every damaged part and only then, never
  // more lines than an entry holds, and text and JSON for whatever it read.
  for (const std::optional<std::string>& teacher : {std::optional<std::string>(), std::optional<std::string>("Ms Smith")}) {
    const NotesReading reading = readNotesBytes(bytes, teacher);
    size_t damaged = 0;
    for (const NotesReadEntry& e : reading.entries) {
      damaged += e.status == NotesReadEntry::Status::damaged && !e.problem.empty();
      check(e.lines.size() <= static_cast<size_t>(reading.pagesPerEntry) * 58);
      check(e.status == NotesReadEntry::Status::read || e.status == NotesReadEntry::Status::damaged || e.lines.empty());
    }
    const size_t fileProblems = (reading.directoryRead ? 0 : 1) + (reading.directoryRead && reading.pagesPerEntry == 0);
    check(reading.problems.size() == damaged + fileProblems);
    check(!notesReadingText(reading, "F").empty() && notesReadingJson(reading, "F").back() == '\n');
  }
  openSaveReopen(bytes);
  return 0;
}

int fuzzParameterFile(const uint8_t* data, size_t size) {
  FakePlatform& p = platform();
  writeFileBytes(p.path("ORVEX.DAT"), std::string(reinterpret_cast<const char*>(data), size));
  SettingsRecord settings;
  loadParameterFile(*p.files, settings);
  for (int i = 0; i < SettingsRecord::kTextCount; ++i) check(settings.text(i).size() <= 80);
  hostSettingsUsable(settings);
  return 0;
}

}  // namespace orvex::test
