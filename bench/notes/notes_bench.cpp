// Opening and saving one notes entry costs one directory read and one block transfer, whatever
// the number of entries: this times open + read + save of the last entry of a 160-entry,
// 8-page file (about 4.9 MB) against the only entry of a 1-entry file, and counts the file
// operations of one round through the fault injector's call log.
//
//   bench_notes [rounds]          both files, the ratio of their times and the operations
//   bench_notes --once big|small  one round only (for `strace -c -f bench_notes --once big`)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "storage/notes_store.h"
#include "support/fakes.h"
#include "support/faulty_files.h"

using namespace orvex;

namespace {

constexpr int kPages = 8;

// A notes file of `entries` entries, each with some text, written by the program itself.
void makeFile(Run& run, int entries) {
  NotesSession s = makeNotesSession(run.settings, 1, 0);
  s.pagesPerEntry = kPages;
  s.maxLines = kPages * linesPerPage;
  std::string bytes;
  for (int r = 1; r <= 160; ++r) s.directory[r] = r <= entries ? "Student " + std::to_string(r) : "";
  bytes = directoryBytes(s.directory, kPages);
  std::vector<std::string> lines(static_cast<size_t>(s.maxLines) + 2);
  lines[1] = "Class: BENCH     Student: x";
  lines[2] = "Teacher: Ms Smith";
  for (int n = 3; n <= s.maxLines; ++n) lines[static_cast<size_t>(n)] = "A line of notes number " + std::to_string(n);
  const std::string block = entryBlockBytes(lines, s.maxLines, s.cipher);
  for (int e = 1; e <= entries; ++e) bytes += block;
  int handle = -1;
  run.files().create("BENCH.STU", fileAttr::kNormal, handle);
  int actual = 0;
  run.files().writeBlock(handle, bytes.data(), static_cast<int>(bytes.size()), actual);
  run.files().close(handle);
}

struct Rig {
  test::FakePlatform fp;
  FaultyFiles files{*fp.files};
  Platform platform{fp.screen, fp.keyboard, fp.clock, files, fp.machine, fp.serialPorts};
  Run run{platform};
  explicit Rig(int entries) {
    run.standaloneMode = false;
    run.screenStore.resize(25);
    SettingsRecord& s = run.settings;
    s.dataDrive = "C:";
    s.dataFolder = "C:\\";
    s.className = "BENCH";
    s.teacherName = "Ms Smith";
    s.studentName = "Student " + std::to_string(entries);
    makeFile(run, entries);
  }
};

// One open + read + change + save of the rig's entry; false if anything failed.
bool openAndSave(Rig& rig) {
  Run& run = rig.run;
  NotesSession s = makeNotesSession(run.settings, 1, 0);
  EditBuffer buffer;
  openNotesFile(run, s);
  if (s.editorCancelled || s.newEntry) return false;
  buffer.setPages(s.pagesPerEntry);
  readEntry(run, s, buffer);
  if (s.editorCancelled) return false;
  buffer.line(3) = "changed";
  buffer.changed = true;
  const bool ok = saveDirectory(run, s) && writeEntry(run, s, buffer);
  closeNotesFile(run, s);
  return ok;
}

double secondsPerRound(Rig& rig, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i)
    if (!openAndSave(rig)) {
      std::fprintf(stderr, "bench_notes: a round failed\n");
      std::exit(1);
    }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

std::string callSummary(Rig& rig) {
  rig.files.calls.clear();
  openAndSave(rig);
  std::map<std::string, int> counts;
  for (const auto& c : rig.files.calls) ++counts[c];
  std::string out;
  for (const auto& [name, n] : counts) out += name + "=" + std::to_string(n) + " ";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
    Rig rig(std::strcmp(argv[2], "big") == 0 ? 160 : 1);
    return openAndSave(rig) ? 0 : 1;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  Rig big(160);
  Rig small(1);
  secondsPerRound(big, 5);  // warm the page cache
  secondsPerRound(small, 5);
  const double tBig = secondsPerRound(big, rounds);
  const double tSmall = secondsPerRound(small, rounds);
  std::printf("file sizes: 160 entries %lld bytes, 1 entry %lld bytes\n",
              static_cast<long long>(3864 + 160LL * kPages * 58 * 66), static_cast<long long>(3864 + kPages * 58 * 66));
  std::printf("open+save, 160-entry file: %.1f us per round\n", tBig * 1e6);
  std::printf("open+save,   1-entry file: %.1f us per round\n", tSmall * 1e6);
  std::printf("ratio big/small: %.2f\n", tBig / tSmall);
  std::printf("file calls, 160-entry file: %s\n", callSummary(big).c_str());
  std::printf("file calls,   1-entry file: %s\n", callSummary(small).c_str());
  return 0;
}
