// What inserting a paste costs in the editor's buffer alone: a 1 MB text into an empty entry
// of 8 pages (most of it refused past the capacity), and a text that fits.
#include <chrono>
#include <cstdio>
#include <string>

#include "editor/edit_buffer.h"

using namespace orvex;

namespace {

std::string paragraphs(size_t size) {
  const std::string sentence = "The class read \"The Hobbit\" - chapter one... each copy costs 5 EUR. ";
  std::string text;
  for (size_t k = 0; text.size() < size; ++k) {
    text += sentence;
    if (k % 5 == 4) text += "\n";
  }
  text.resize(size);
  return text;
}

double insertMs(const std::string& text, int rounds, size_t& notInserted, int& lastLine) {
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    EditBuffer b;
    b.setPages(8);
    for (int i = 0; i < 3; ++i) b.appendEmptyLine();
    b.line(3) = "Fractions week two: END";
    auto t0 = std::chrono::steady_clock::now();
    TextInsertion done = insertText(b, 3, 19, text, 3);
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    notInserted = done.notInserted;
    lastLine = b.lastLine;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  std::printf("insertText into an 8-page entry (464 lines), best of %d:\n", rounds);
  for (size_t size : {size_t{20000}, size_t{1} << 20, size_t{10} << 20}) {
    std::string text = paragraphs(size);
    size_t notInserted = 0;
    int lastLine = 0;
    double ms = insertMs(text, rounds, notInserted, lastLine);
    std::printf("  %8zu bytes  %8.2f ms  lines %3d  not inserted %zu\n", size, ms, lastLine,
                notInserted);
  }
}
