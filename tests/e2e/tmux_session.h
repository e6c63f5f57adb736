// A real terminal for end-to-end tests: a detached tmux server of its own (a unique socket,
// so tests run in parallel) with one window running a command.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace orvex::test {

// Runs a command through /bin/sh and returns its standard output.
std::string shellOutput(const std::string& command);
// The text quoted for /bin/sh.
std::string shellQuote(const std::string& text);
bool tmuxAvailable();

// The program started by a host: C: is `home` (the parameter file), D: the shared data; the
// window then shows "FINISHED status=N" and stays open a minute.
std::string hostCommand(const std::string& home, const std::string& data);

class TmuxSession;
// From the list of documents, a new EDITNOTE.001 with this one-word description, opened in
// the editor. Keys go one step at a time, since each wait for a key discards keys typed ahead.
bool beginNewDocument(TmuxSession& t, const std::string& description);

class TmuxSession {
 public:
  // Starts `command` (a /bin/sh command line) in a rows x columns window.
  TmuxSession(const std::string& command, int rows = 25, int columns = 80);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys with key names ("M-s", "C-Home", "Escape"...).
  void sendKeys(const std::string& keys);
  // Raw bytes typed into the window.
  void sendBytes(const std::string& bytes);
  // Pastes text (UTF-8) into the window as tmux does: a bracketed paste when the program
  // asked for one, line ends sent as CR.
  void paste(const std::string& text);
  // The window's text (-e: with colour sequences).
  std::string capture(bool withColours = false);
  // A tmux format for the window ("#{cursor_x}", "#{alternate_on}").
  std::string display(const std::string& format);
  void resize(int rows, int columns);
  // Polls the window until pred(capture) holds or the time is up; the last capture stays
  // in lastCapture.
  bool waitFor(const std::function<bool(const std::string&)>& pred,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000),
               bool withColours = false);
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  std::string lastCapture;

 private:
  std::string tmux(const std::string& args);
  std::string socket_;
};

}  // namespace orvex::test
