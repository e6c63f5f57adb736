// Notes files built byte by byte for the tests, from the published layout and cipher and
// independently of the code under test, plus a run set up for notes on a temporary C:.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/run.h"
#include "support/fakes.h"
#include "support/faulty_files.h"

namespace orvex::test {

namespace notesFixture {
// A 24-byte directory record.
std::string record(const std::string& text);
// The teacher key and the running cipher, written out independently of the code under test.
int teacherKey(const std::string& teacher);
std::string encipher(const std::string& text, int key);
// The 3864-byte directory: names[0] is record 1; record 161 holds pages.
std::string directory(const std::vector<std::string>& names, int pages);
// One entry block of pages * 58 records: lines[0] is line 1. With a teacher (anything but
// the 26 underscores) every line is enciphered with the running key and line 1 marked.
std::string block(int pages, const std::vector<std::string>& lines, const std::string& teacher);
// The same in the older form (legacy cipher, mask 0xAA, mark 0xCE).
std::string olderBlock(int pages, const std::vector<std::string>& lines, const std::string& teacher);
// Line n (1-based) of entry e as stored: the 66-byte record.
std::string storedRecord(const std::string& file, int pages, int entry, int line);
}  // namespace notesFixture

// The parameter file the host writes: 34 bytes of little-endian integers, 18 CR LF lines.
std::string parameterFile(SettingsRecord settings);

// Compares two file images; on a difference says where (byte, and entry/line for blocks of
// the given pages) and shows both records there.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected, int pages = 0);

inline const std::string kNoTeacher(26, '_');

// A host-mode run for notes on a temporary C:, with a fault-injecting file service.
struct NotesRig {
  explicit NotesRig(int rows = 25);
  FakePlatform fp;
  FaultyFiles files{*fp.files};
  Platform platform{fp.screen, fp.keyboard, fp.clock, files, fp.machine, fp.serialPorts};
  Run run{platform};

  std::string bytes(const std::string& name) const { return readFileBytes(fp.path(name)); }
  void put(const std::string& name, const std::string& bytes) const { writeFileBytes(fp.path(name), bytes); }
  bool has(const std::string& name) const { return fileExists(fp.path(name)); }

  // Keys for the run (the fake keyboard's script notation).
  void type(const std::string& keys) { fp.keyboard.type(keys); }
  // Every screen shown while the program waited for a key, in order.
  std::vector<std::string> seen;
  // True when some screen shown while waiting held text.
  bool saw(const std::string& text) const;
  // Opens the editor as the run loop does (kind 1-3) and runs it until it closes.
  void edit(int kind, int16_t notesAction = 0);
};

}  // namespace orvex::test
