// Memory of the undo history: a full 8-page entry (464 lines) edited for 10,000 keys through
// the editor's own key handling, with the history's own count of its bytes and the heap the
// process holds for it (allocator overhead included).
//
//   bench_undo [keys]
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/fakes.h"

using namespace orvex;

namespace {

constexpr int kAltD = 32, kHome = 71, kUp = 72, kPgUp = 73, kEnd = 79, kDown = 80, kPgDn = 81,
              kDel = 83;
constexpr int kBackspace = 8, kTab = 9, kEnter = 13;

KeyResult ext(int code) { return {code, 0, 0}; }
KeyResult ch(int c) { return {0, c, 0}; }

size_t heapInUse() { return mallinfo2().uordblks; }

// A teacher at work: moves about the entry, types words and phrases, corrects with Backspace,
// splits and joins lines, cuts line ends. Deterministic (fixed seed).
std::vector<KeyResult> sessionKeys(int count) {
  std::mt19937 random(20261213);
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const std::string words[] = {"homework", "late", "good", "test", "parents", "called", "quiz",
                               "improving", "absent", "talk", "needs", "reading", "math"};
  std::vector<KeyResult> keys;
  while (static_cast<int>(keys.size()) < count) {
    const int what = static_cast<int>(random() % 100);
    if (what < 30) {  // a few words
      for (int w = 1 + static_cast<int>(random() % 4); w > 0; --w) {
        for (char c : words[random() % std::size(words)]) keys.push_back(ch(c));
        keys.push_back(ch(' '));
      }
      if (chance(30))  // a typing slip put right
        for (int b = 1 + static_cast<int>(random() % 3); b > 0; --b) keys.push_back(ch(kBackspace));
    } else if (what < 55) {
      for (int d = 1 + static_cast<int>(random() % 6); d > 0; --d) keys.push_back(ext(chance(70) ? kDown : kUp));
      keys.push_back(ext(chance(50) ? kEnd : kHome));
    } else if (what < 62) {
      keys.push_back(ext(chance(50) ? kPgDn : kPgUp));
    } else if (what < 72) {
      keys.push_back(ch(kEnter));
    } else if (what < 80) {
      keys.push_back(ext(kHome));
      keys.push_back(ch(kBackspace));  // joins when the two lines fit
    } else if (what < 88) {
      keys.push_back(ext(kDel));
    } else if (what < 94) {
      keys.push_back(ext(kAltD));
    } else {
      keys.push_back(ch(kTab));
    }
  }
  keys.resize(static_cast<size_t>(count));
  return keys;
}

// Every key a step of its own: a line end added and joined again, over and over.
std::vector<KeyResult> worstKeys(int count) {
  std::vector<KeyResult> keys;
  while (static_cast<int>(keys.size()) < count) {
    keys.push_back(ch(kEnter));
    keys.push_back(ch(kBackspace));
  }
  keys.resize(static_cast<size_t>(count));
  return keys;
}

struct Result {
  size_t counted, heldBySteps, copyOfText;
  size_t undoSteps, redoSteps;
  int lastLine;
};

Result measure(const std::vector<KeyResult>& keys, int filledLines, int startLine) {
  test::FakePlatform fp;
  Run run(fp.platform);
  run.screenStore.resize(25);
  run.standaloneMode = true;
  run.editLockOverride = false;  // a notes entry: header lines locked
  Editor editor(run, documentKind::kStudentNotes);
  EditBuffer& b = editor.buffer;
  b.setPages(8);
  b.line(1) = "Class: MATH7      Student: Ann Lee";
  b.line(2) = "Teacher: Ms Smith";
  for (int n = 3; n <= filledLines; ++n)
    b.line(n) = "Notes line " + std::to_string(n) + ": reading, homework and a word or two more.";
  b.lastLine = filledLines;
  editor.startScreen(startLine);
  for (const KeyResult& k : keys) editor.handleKey(k);
  const size_t afterKeys = heapInUse();
  Result r{editor.history.memoryBytes(), 0, 0, editor.history.undoSteps(), editor.history.redoSteps(),
           b.lastLine};
  // What the steps held is what letting them go gives back (the copy of the text is made
  // afresh at the same size).
  editor.history.reset(b);
  r.heldBySteps = afterKeys > heapInUse() ? afterKeys - heapInUse() : 0;
  // The copy of the text alone: a history on an empty buffer against this one.
  const size_t before = heapInUse();
  UndoHistory other;
  other.reset(b);
  r.copyOfText = heapInUse() - before;
  return r;
}

void report(const char* what, const Result& r) {
  std::printf("%-44s %7zu steps  counted %8.1f KB  heap for the steps %8.1f KB  copy of the text %6.1f KB\n",
              what, r.undoSteps, r.counted / 1024.0, r.heldBySteps / 1024.0, r.copyOfText / 1024.0);
  std::printf("%-44s total (steps + copy) %.3f MB %s\n", "",
              (r.heldBySteps + r.copyOfText) / (1024.0 * 1024.0),
              r.heldBySteps + r.copyOfText < 1024 * 1024 ? "(under 1 MB)" : "(OVER 1 MB)");
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::printf("Undo history after %d keys on a full 8-page entry (464 lines):\n", count);
  report("teacher's session (mixed keys)", measure(sessionKeys(count), 464, 200));
  // One line free, so that Enter splits; every key is then a step.
  report("every key a step: Enter, Backspace, ...", measure(worstKeys(count), 463, 200));
  return 0;
}
