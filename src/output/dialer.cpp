#include "output/dialer.h"

#include <algorithm>
#include <memory>

#include "dialogs/message_box.h"
#include "dialogs/windows.h"

namespace orvex {

namespace {

constexpr int kBitsPerSecond = 300;
constexpr int kSecondTicks = 18;
constexpr int kNumberFieldWidth = 14;
constexpr int kNumberFieldMask = 39;  // letters, digits, other printable characters, space

OpenBox showDialerBox(Run& run, const std::vector<std::string>& lines, const std::string& title) {
  return showMessageBox(run, lines,
                        {run.colours[Colour::LightRed], run.colours[Colour::Black], title});
}

std::string trimmedSpaces(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The number typed into the "Auto-Dialer" box; nothing when cancelled with Esc on an empty
// field.
std::optional<std::string> askForNumber(Run& run) {
  OpenBox box = showDialerBox(run, {"Enter a phone number:" + std::string(15, ' ')}, "Auto-Dialer");
  run.screen().locate(run.settings.screenRows / 2, 44);
  return inputField(
      run,
      {kNumberFieldMask, colourAttribute(run.colours[Colour::LightRed], run.colours[Colour::Black]),
       kNumberFieldWidth});
}

// Dials and hangs up; an error word for the first step that failed.
int dialAndHangUp(Run& run, const std::string& number, const std::string& method) {
  std::unique_ptr<SerialPort> modem;
  int err = run.serialPorts().open(run.settings.dialPort, kBitsPerSecond, modem);
  if (err != dosError::kOk) return err;

  OpenBox dialing = showDialerBox(run,
                                  {"Dialing " + number,
                                   "Wait until phone rings once. Pick up handset. Press any key.",
                                   "[If the modem isn't dialing, instead press R to Retry]"},
                                  "Dial A Number");

  const std::string command = dialString(method, number);
  for (;;) {
    err = modem->write(command);
    if (err != dosError::kOk) return err;
    // The keyboard is read directly: no clock, no mouse, nothing else runs meanwhile.
    Key key;
    while (!run.keyboard().poll(key)) run.keyboard().wait(std::nullopt);
    if (key.ch != 'R' && key.ch != 'r') break;
  }

  dialing.close();
  OpenBox hangingUp = showDialerBox(run, {"Hanging up modem..."}, "");
  err = modem->dropDtr();
  if (err != dosError::kOk) return err;
  run.clockService().waitTicks(kSecondTicks);
  err = modem->write("+++");
  if (err != dosError::kOk) return err;
  run.clockService().waitTicks(kSecondTicks);
  err = modem->write("ATH\r");
  if (err != dosError::kOk) return err;
  return dosError::kOk;
}

}  // namespace

std::string dialableNumber(const std::string& number) {
  std::string result;
  for (char c : number) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte > 126 || c == ';') continue;
    result += c;
  }
  return result;
}

std::string dialString(const std::string& dialMethod, const std::string& number) {
  return std::string("ATM1D") + (dialMethod == "P" ? "P" : "T") + dialableNumber(number) + "\r";
}

void autoDial(Run& run, const std::string& argument) {
  // The DOS design pointed the BIOS table of serial-port addresses at the port and put it
  // back afterwards; here each port is its own device file and there is no table to touch.
  const SettingsRecord& s = run.settings;
  const std::string settingsText = "[Current settings: COM port = " + numberText(s.dialPort) +
                                   ", " + (s.dialMethod == "P" ? "PULSE" : "TONE") +
                                   " dialing]";
  run.resultState = 0;

  std::string number = argument;
  bool ask = argument == "\x1b";
  if (argument.empty()) {
    VideoBuffer& screen = run.screen();
    const int row = screen.cursorRow();
    const int c = screen.cursorColumn();
    if (c > 66) return;
    const int n = std::min(72 - c, 13);
    std::string shown;
    for (int col = c; col <= c + n; ++col) shown += static_cast<char>(screen.charAt(row, col));
    number = trimmedSpaces(shown);
    ask = number.empty();
  }
  if (ask) {
    const std::optional<std::string> typed = askForNumber(run);
    if (!typed) return;
    number = *typed;
  }
  number = dialableNumber(number);

  // The dialer's boxes are gone when it returns, whatever step failed.
  if (dialAndHangUp(run, number, s.dialMethod) != dosError::kOk) {
    // A failed dial is no cancel for the host: its word stays as the dial began it.
    showNotice(run, {"This attempt to dial was unsuccessful.",
                     "Check comm port and tone/pulse settings.", settingsText});
    return;
  }

  OpenBox click = showDialerBox(run, {"CLICK"}, "");
  run.clockService().waitTicks(kSecondTicks);
}

}  // namespace orvex
