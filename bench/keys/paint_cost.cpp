// What the editor's window painter spends per key, apart from the renderer and the terminal:
// a 300-line document in an 80x25 window, painted after each change of one keystroke.
//   build-rel/bench/bench_paint_cost [paints]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/window_painter.h"

namespace {

using orvex::EditBuffer;
using orvex::EditView;
using orvex::VideoBuffer;
using orvex::WindowColours;
using orvex::WindowPainter;

constexpr WindowColours kColours{0x1B, 0x4F};

template <typename Change>
double nsPerPaint(int paints, Change change) {
  VideoBuffer screen(25);
  EditBuffer buffer;
  for (int i = 1; i <= 300; ++i) {
    buffer.appendEmptyLine();
    buffer.line(i) = "Line " + std::to_string(i) + ": alpha bravo charlie delta";
  }
  EditView view;
  view.topLine = 100;
  WindowPainter painter;
  painter.paint(screen, buffer, view, kColours);
  // Processor time of this thread, so that time spent waiting for a busy processor is left out.
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (int i = 0; i < paints; ++i) {
    change(buffer, view, i);
    painter.paint(screen, buffer, view, kColours);
    screen.takeScrolls();
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return ((end.tv_sec - start.tv_sec) * 1e9 + (end.tv_nsec - start.tv_nsec)) / paints;
}

}  // namespace

int main(int argc, char** argv) {
  int paints = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (paints <= 0) paints = 100000;
  const double same = nsPerPaint(paints, [](EditBuffer&, EditView&, int) {});
  const double typed = nsPerPaint(paints, [](EditBuffer& b, EditView&, int i) {
    std::string& line = b.line(110);
    if (line.size() >= 66) line.resize(30);
    line.push_back(static_cast<char>('a' + i % 26));
  });
  const double scrolled =
      nsPerPaint(paints, [](EditBuffer&, EditView& v, int i) { v.topLine = 100 + (i % 150); });
  std::printf("WindowPainter::paint of a 23-row window, %d paints each:\n", paints);
  std::printf("  %-36s %7.2f us/paint\n", "nothing changed", same / 1000.0);
  std::printf("  %-36s %7.2f us/paint\n", "one typed character", typed / 1000.0);
  std::printf("  %-36s %7.2f us/paint\n", "the window scrolled by one line", scrolled / 1000.0);
  return 0;
}
