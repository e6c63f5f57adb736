#include "output/printing.h"

#include <algorithm>

#include "dialogs/key_wait.h"
#include "dialogs/message_box.h"
#include "dialogs/windows.h"
#include "editor/edit_buffer.h"

namespace orvex {

namespace {

const std::string kMargin(7, ' ');
const std::string kLineEnd = "\r\n";
// Written at every page end and at the end of a printout: nothing, so no form feed is sent.
const std::string kPageEnd;

// Opens the destination: a printer device for output, anything else for appending (created
// when it does not exist yet). Whether a name is a printer is decided by the file services'
// own rule, so that no file is ever written over from its start (a file named
// "LPTNOTES.RPT" or "AB:LPT1", or any file while printerPort is outside 1-4). Error word.
int openDestination(Run& run, int& handle) {
  Files& files = run.files();
  const std::string& name = run.printerName;
  if (printerPortOf(deviceNameOf(name)) != 0) {
    return files.open(name, access::kWrite, sharing::kCompatibility, handle);
  }
  int err = files.open(name, access::kWrite, sharing::kDenyWrite, handle);
  if (err == dosError::kFileNotFound) err = files.create(name, fileAttr::kNormal, handle);
  if (err != dosError::kOk) return err;
  files.endPosition(handle);
  return dosError::kOk;
}

// Closes the channel; the error word a printer device reports at the end of the printout.
int closeChannel(Run& run, PrintChannel& channel) {
  if (!channel.open()) return dosError::kOk;
  int err = run.files().closeReporting(channel.handle);
  channel.handle = -1;
  return err;
}

// Ends the channel at once: the user stopped the printout, or it cannot go on. A print
// command is stopped rather than waited for.
void stopChannel(Run& run, PrintChannel& channel) {
  if (!channel.open()) return;
  run.files().closeStopping(channel.handle);
  channel.handle = -1;
}

// A printer port that was waiting for its printer ends the wait with a short transfer when
// a key comes: that key stops the printout and is taken. (For a file it is a full disk.)
bool stoppedByKey(Run& run, int err) {
  Key key;
  return err == dosError::kShort && printerPortOf(deviceNameOf(run.printerName)) > 0 && run.keyboard().poll(key);
}

// The line under "ERROR PRINTING TO:" that says why.
std::string failureReason(int err) {
  switch (err) {
    case dosError::kNotReady:
      return "The printer stopped responding; printing was ended.";
    case dosError::kWriteFault:
      return "The printer reported a failure.";
    case dosError::kShort:
    case dosError::kDiskFull:
      return "The disk is full.";
    default:
      return "The printout could not be written.";
  }
}

int send(Run& run, PrintChannel& channel, const std::string& text) {
  int actual = 0;
  return run.files().writeText(channel.handle, text, actual);
}

void whiteOnBlue(Run& run) {
  run.screen().setColours(run.colours[Colour::White], run.colours[Colour::Blue]);
}

}  // namespace

bool printRedirected(const Run& run) {
  int port = run.settings.printerPort;
  if (port < 1 || port > 4) return false;
  return run.printerName != "LPT" + std::to_string(port);
}

std::string pageHeader(int page, int pageCount) {
  std::string text = "Page " + numberText(page) + " of " + numberText(pageCount);
  if (text.size() < lineWidth) text.insert(0, lineWidth - text.size(), ' ');
  return kMargin + text;
}

std::optional<Nlq> askNearLetterQuality(Run& run) {
  if (run.settings.printerNlq.empty()) return Nlq::NoCode;
  const Answer answer =
      askYesNo(run, {"Print in Near Letter Quality?  Yes  No"}, Answer::Yes, texts::kBoxTitle);
  if (answer == Answer::Cancel) return std::nullopt;
  run.nlqChosen = answer == Answer::Yes;
  return run.nlqChosen ? Nlq::Yes : Nlq::No;
}

void prepareToPrint(Run& run, int& key, Nlq nlqChoice, PrintChannel& channel) {
  const SettingsRecord& s = run.settings;
  const bool redirected = printRedirected(run);
  for (;;) {
    std::string readiness;
    if (redirected) {
      readiness = "This report will print to " + run.printerName.substr(0, 46);
    } else if (s.printerInit.find("(s10H") != std::string::npos) {
      readiness = "Be sure paper tray is stocked with letter size paper.";
    } else {
      readiness = "Turn printer on, with print head at perforation.";
    }
    Key pressed;
    {
      OpenBox ready =
          showMessageBox(run, {readiness, "Press Enter when ready or Esc to cancel."},
                         {run.colours[Colour::Black], run.colours[Colour::Cyan], "Ready To Print"});
      do {
        pressed = waitKey(run, false, MouseMode::YesNo);
      } while (pressed.ch == 0);
    }
    whiteOnBlue(run);
    key = pressed.ch;
    if (key == keys::kEsc) return;

    int err = openDestination(run, channel.handle);
    if (err != dosError::kOk) {
      channel.handle = -1;
    } else {
      channel.printingBox.emplace(
          showMessageBox(run, {"Printing...", "Press any key to abort."},
                         {run.colours[Colour::LightMagenta], run.colours[Colour::Black], ""}));
      whiteOnBlue(run);
      err = send(run, channel, s.printerInit + kLineEnd + kLineEnd + kLineEnd);
      if (err == dosError::kOk && nlqChoice == Nlq::Yes) err = send(run, channel, s.printerNlq);
    }
    if (err == dosError::kOk) return;
    stopChannel(run, channel);
    channel.printingBox.reset();
    if (stoppedByKey(run, err)) {
      key = keys::kEsc;
      return;
    }
    showAlert(run, {"CANNOT PRINT TO: " + run.printerName});
  }
}

void printDocument(Run& run, PrintChannel& channel, const std::vector<std::string>& lines,
                   bool blockMarked, int blockStart, int blockEnd, int lastLine) {
  run.resultState = 0;
  const bool wholeDocument = !blockMarked;
  const int first = blockMarked ? blockStart : 1;
  const int last = blockMarked ? blockEnd : lastLine;
  const int count = std::max(0, last - first + 1);
  const int pageCount = std::max(1, (count + linesPerPage - 1) / linesPerPage);
  int page = 1;

  int err = dosError::kOk;
  bool stopped = false;  // by a key: the printout ends without a message
  auto write = [&](const std::string& text) {
    if (err == dosError::kOk) err = send(run, channel, text);
  };

  if (channel.open()) {
    write(wholeDocument ? pageHeader(page, pageCount) + kLineEnd + kLineEnd : kLineEnd + kLineEnd);
    for (int n = first, k = 1; n <= last && err == dosError::kOk; ++n, ++k) {
      const std::string empty;
      const std::string& text =
          (n >= 0 && static_cast<size_t>(n) < lines.size()) ? lines[static_cast<size_t>(n)] : empty;
      if (n == 1 && run.skipFirstLine) write(kLineEnd);
      else if (!text.empty()) write(kMargin + text + kLineEnd);
      else write(kLineEnd);
      if (k % linesPerPage == 0) {
        if (n == last) break;
        write(kPageEnd);
        write(wholeDocument ? kLineEnd + kLineEnd : kLineEnd + kLineEnd + kLineEnd);
        ++page;
        write(wholeDocument ? pageHeader(page, pageCount) + kLineEnd : kLineEnd);
        write(kLineEnd);
      }
      Key key;
      if (err == dosError::kOk && run.keyboard().poll(key)) {
        stopped = true;  // abort: no message
        break;
      }
    }
    if (!stopped) write(kPageEnd);
  }

  if (!stopped && stoppedByKey(run, err)) stopped = true;
  if (stopped || err != dosError::kOk) {
    stopChannel(run, channel);
  } else {
    err = closeChannel(run, channel);
    if (stoppedByKey(run, err)) stopped = true;
  }
  channel.printingBox.reset();
  if (!stopped && err != dosError::kOk) {
    showAlert(run, {"ERROR PRINTING TO: " + run.printerName, failureReason(err)});
  }
  run.clock.clockRedraw = true;
  run.resultState = 0;
}

}  // namespace orvex
