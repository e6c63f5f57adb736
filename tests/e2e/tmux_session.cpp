/*
 * Wraps the tmux command line for the end-to-end tests. Every TmuxSession call goes through
 * tmux(), which runs tmux against the session's own socket via popen and returns its output. The
 * constructor starts that server with one detached window and the destructor kills it. waitFor
 * polls capture() until a predicate holds and leaves each capture in lastCapture. hostCommand and
 * beginNewDocument build on these to start the program and walk it into its editor.
 */
#include "e2e/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace orvex::test {

std::string shellOutput(const std::string& command) {
  std::string out;
  // Reads the whole output in 4096-byte chunks; popen failing gives an empty string, and the exit
  // status is dropped.
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string shellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    // Each quote closes the quoted text, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

bool tmuxAvailable() { return system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, int rows, int columns) {
  static std::atomic<int> counter{0};
  // Process id plus a per-process counter give each session its own tmux server, so sessions in
  // one test or in parallel test processes never share windows.
  socket_ = "orvex-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  // -f /dev/null keeps any user tmux configuration out; -d leaves the session detached at the
  // given size.
  tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + shellQuote(command));
}

// Killing the server also ends the window's command, including its sleep 60.
TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) {
  return shellOutput("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

// keys is left unquoted so the shell splits it into separate key names: "0 0 1 Enter" sends four
// keys.
void TmuxSession::sendKeys(const std::string& keys) { tmux("send-keys -t 0 " + keys); }

void TmuxSession::paste(const std::string& text) {
  tmux("set-buffer -b orvex-paste -- " + shellQuote(text));
  // -p pastes bracketed only if the program asked for it; -d deletes the buffer afterwards.
  tmux("paste-buffer -p -d -b orvex-paste -t 0");
}

void TmuxSession::sendBytes(const std::string& bytes) {
  std::string hex;
  char buf[4];
  for (unsigned char c : bytes) {
    // Two hex digits and a space per byte, which -H makes send-keys type as raw bytes; buf holds
    // those three characters and the terminator.
    std::snprintf(buf, sizeof buf, "%02x ", c);
    hex += buf;
  }
  tmux("send-keys -t 0 -H " + hex);
}

std::string TmuxSession::capture(bool withColours) {
  return tmux(std::string("capture-pane -p -t 0") + (withColours ? " -e" : ""));
}

std::string TmuxSession::display(const std::string& format) {
  std::string out = tmux("display -p -t 0 " + shellQuote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::resize(int rows, int columns) {
  tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::waitFor(const std::function<bool(const std::string&)>& pred,
                          std::chrono::milliseconds limit, bool withColours) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The predicate is checked at least once, even with a zero limit, then every 15 ms until the
  // deadline.
  for (;;) {
    lastCapture = capture(withColours);
    if (pred(lastCapture)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds limit) {
  return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
}

std::string hostCommand(const std::string& home, const std::string& data) {
  return "cd " + shellQuote(home) + " && env TERM=xterm-256color ORVEX_DRIVE_C=" + shellQuote(home) +
         " ORVEX_DRIVE_D=" + shellQuote(data) + " " + shellQuote(ORVEX_BINARY) +
         " \"$(printf '\\352')\"; echo FINISHED status=$?; sleep 60";
}

bool beginNewDocument(TmuxSession& t, const std::string& description) {
  if (!t.waitForText("Pick/Begin Editor Note")) return false;
  t.sendKeys("Enter");
  if (!t.waitForText("Enter a number between")) return false;
  t.sendKeys("0 0 1 Enter");
  if (!t.waitForText("Enter a document description")) return false;
  std::string spelled;
  // Each character becomes its own unquoted send-keys argument, so the description should be plain
  // letters and digits.
  for (char c : description) spelled += std::string(1, c) + " ";
  t.sendKeys(spelled + "Enter");
  if (!t.waitForText("Text Editor: EDITNOTE.001")) return false;
  // Gives the editor time after its title appears before the caller sends more keys.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return true;
}

}  // namespace orvex::test
