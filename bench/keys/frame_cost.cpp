// What one frame costs the renderer, apart from the terminal: an editor-like screen (a
// double-line box, text on blue, a status row), then many frames that each change what one
// keystroke changes, the buffer edits included. Prints the processor time and the bytes per
// frame.
//   build-rel/bench/bench_frame_cost [frames]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/renderer.h"
#include "platform/terminal/video.h"

namespace {

using orvex::Renderer;
using orvex::TerminalCaps;
using orvex::VideoBuffer;

constexpr uint8_t kBorder = 0x13;  // cyan on blue
constexpr uint8_t kText = 0x1B;    // bright cyan on blue
constexpr uint8_t kStatus = 0x30;  // black on cyan

void drawEditor(VideoBuffer& v, int firstLine) {
  for (int r = 1; r <= 25; ++r) {
    uint8_t left = r == 1 ? 0xC9 : r == 25 ? 0xC8 : 0xBA;
    uint8_t right = r == 1 ? 0xBB : r == 25 ? 0xBC : 0xBA;
    v.writeText(r, 1, std::string(1, static_cast<char>(left)), kBorder);
    v.writeText(r, 80, std::string(1, static_cast<char>(right)), kBorder);
    std::string middle(78, (r == 1 || r == 25) ? '\xCD' : ' ');
    v.writeText(r, 2, middle, (r == 1 || r == 25) ? kBorder : kText);
  }
  for (int r = 2; r <= 24; ++r) {
    std::string line = "     Line " + std::to_string(firstLine + r - 2) + ": alpha bravo charlie";
    v.writeText(r, 2, line, kText);
  }
  v.writeText(25, 70, " 1,1   ", kStatus);
}

struct Result {
  double nsPerFrame;
  double bytesPerFrame;
};

template <typename Change>
Result measure(int frames, Change change) {
  VideoBuffer v(25);
  Renderer renderer;
  TerminalCaps caps;
  drawEditor(v, 1);
  v.setCursorVisible(true);
  v.locate(2, 7);
  renderer.frame(v, v.takeScrolls(), caps);
  size_t bytes = 0;
  // Processor time of this thread, so that time spent waiting for a busy processor is left out.
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  for (int i = 0; i < frames; ++i) {
    change(v, i);
    bytes += renderer.frame(v, v.takeScrolls(), caps).size();
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  double ns = (end.tv_sec - start.tv_sec) * 1e9 + (end.tv_nsec - start.tv_nsec);
  return {ns / frames, static_cast<double>(bytes) / frames};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 200000;
  if (frames <= 0) frames = 200000;
  struct Case {
    const char* name;
    Result result;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing changed", measure(frames, [](VideoBuffer&, int) {})});
  cases.push_back({"one typed character and the column", measure(frames, [](VideoBuffer& v, int i) {
                     int col = 7 + i % 60;
                     v.writeText(5, col, std::string(1, static_cast<char>('a' + i % 26)), kText);
                     v.writeText(25, 73, std::to_string(col - 5) + " ", kStatus);
                     v.locate(5, col + 1);
                   })});
  cases.push_back({"the window scrolled by one line", measure(frames, [](VideoBuffer& v, int i) {
                     v.scrollUp(2, 1, 24, 80, 1);
                     v.writeText(24, 1, "\xBA", kBorder);
                     v.writeText(24, 80, "\xBA", kBorder);
                     std::string line = "     Line " + std::to_string(24 + i) + ": alpha bravo charlie";
                     line.resize(78, ' ');
                     v.writeText(24, 2, line, kText);
                     v.writeText(25, 72, std::to_string(24 + i % 100) + " ", kStatus);
                     v.locate(24, 7);
                   })});
  std::printf("Renderer::frame on an 80x25 editor-like screen, %d frames each:\n", frames);
  for (const Case& c : cases)
    std::printf("  %-36s %7.2f us/frame  %6.1f bytes/frame\n", c.name, c.result.nsPerFrame / 1000.0,
                c.result.bytesPerFrame);
  return 0;
}
