/*
 * Tests the auto-dialer against a pseudo-terminal that stands in for the modem. DialRun points the
 * COM2 variable at that terminal, and each key wait and timer wait logs what the modem has
 * received since the last wait, so one log shows the order of dial command, hang-up escape and
 * ATH. The screens captured at those waits check the dialog texts, and most tests check that the
 * screen is restored. Further cases cover the fake platform's serial ports with a failing call,
 * Alt-K in the editor, the dial-string filter and the line settings of the POSIX port.
 */
#include "output/dialer.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "editor/editor.h"
#include "output/editor_commands.h"
#include "output/output_fixture.h"
#include "output/test_env.h"
#include "platform/devices/posix_serial_port.h"

namespace orvex {
namespace {

using test::OutputRun;
using test::screenText;

// A modem stand-in: a pseudo-terminal whose other end the test reads.
struct FakeModem {
  // openpty writes the slave's device name into name, and path carries it to the dialer through
  // ORVEX_COM2. The master is made non-blocking so take() returns when nothing is pending instead
  // of blocking.
  FakeModem() {
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    path = name;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~FakeModem() {
    ::close(master);
    ::close(slave);
  }
  // Reads until read returns 0 or fails with nothing pending, so each call drains the master and
  // returns only the bytes written since the previous call.
  std::string take() {
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }
  int master = -1;
  int slave = -1;  // kept open so that the modem's end never sees a hang-up
  std::string path;
};

// Records what reached the modem at each key wait and each timer wait, with the ticks then.
class RecordingClock : public test::FakeClock {
 public:
  explicit RecordingClock(FakeModem& modem, std::vector<std::string>& log, VideoBuffer& screen)
      : modem_(modem), log_(log), screen_(screen) {}
  void waitTicks(int n) override {
    // ticksWaited is read before the base wait adds n, so each entry carries the ticks elapsed
    // before this wait: two 18-tick waits give "@0:", "@18:" and then "@36:".
    log_.push_back("@" + std::to_string(ticksWaited) + ":" + modem_.take());
    // Kept in step with the log, so screens[i] is the screen at the i-th timer wait.
    screens.push_back(screenText(screen_));
    FakeClock::waitTicks(n);
  }
  std::vector<std::string> screens;

 private:
  FakeModem& modem_;
  std::vector<std::string>& log_;
  VideoBuffer& screen_;
};

struct DialRun : OutputRun {
  // Members are built in declaration order, so modem and log exist before clock, serialPorts
  // before platform, and platform before dialRun. com2 points the COM2 variable at the
  // pseudo-terminal for the life of the run.
  DialRun()
      : clock(modem, log, fp.screen),
        platform{fp.screen, fp.keyboard, clock, *fp.files, fp.machine, serialPorts},
        dialRun(platform),
        com2("ORVEX_COM2", modem.path) {
    dialRun.settings.screenRows = 25;
    // Port 2 is the one that com2 redirects to the pseudo-terminal.
    dialRun.settings.dialPort = 2;
    dialRun.settings.dialMethod = "T";
    dialRun.screenStore.resize(25);
    // Replaces the fixture's key-wait hook: each key wait now also logs, with a "key:" prefix,
    // what the modem received since the last wait, and still records the screen.
    fp.keyboard.onWait = [this] {
      log.push_back("key:" + modem.take());
      waitScreens.push_back(screenText(fp.screen));
    };
  }
  // Shows text at row 5 from column col and puts the cursor at (5, cursorColumn).
  void showAt(int col, const std::string& text, int cursorColumn) {
    fp.screen.writeText(5, col, text, 0x1b);
    fp.screen.locate(5, cursorColumn);
  }
  // Bytes that reached the modem after the last recorded wait; empty means nothing followed ATH.
  std::string rest() { return modem.take(); }

  FakeModem modem;
  std::vector<std::string> log;
  RecordingClock clock;
  PosixSerialPorts serialPorts;  // the pseudo-terminal above is the modem
  Platform platform;
  orvex::Run dialRun;
  test::ScopedEnv com2;
};

TEST(Dialer, NumberOnScreenDialedAndHungUp) {
  DialRun d;
  d.showAt(20, "555-1234" + std::string(20, ' '), 20);
  const std::string before = screenText(d.fp.screen);
  d.fp.keyboard.type("x");
  // With an empty number the dialer takes it from the screen at the cursor; the "x" answers the
  // pick-up-the-handset wait.
  autoDial(d.dialRun, "");
  // The dial command arrives before the only key wait; nothing has arrived by the first timer
  // wait, the hang-up escape by the second and ATH by the third.
  EXPECT_EQ(d.log, (std::vector<std::string>{"key:ATM1DT555-1234\r", "@0:", "@18:+++", "@36:ATH\r"}));
  EXPECT_EQ(d.rest(), "");
  ASSERT_EQ(d.waitScreens.size(), 1u);
  EXPECT_NE(d.waitScreens[0].find("Dialing 555-1234"), std::string::npos);
  EXPECT_NE(d.waitScreens[0].find("Wait until phone rings once. Pick up handset. Press any key."),
            std::string::npos);
  EXPECT_NE(d.waitScreens[0].find("[If the modem isn't dialing, instead press R to Retry]"),
            std::string::npos);
  EXPECT_NE(d.waitScreens[0].find("Dial A Number"), std::string::npos);
  // One screen per timer wait: the second shows the hang-up notice and the third the click.
  ASSERT_EQ(d.clock.screens.size(), 3u);
  EXPECT_NE(d.clock.screens[1].find("Hanging up modem..."), std::string::npos);
  EXPECT_NE(d.clock.screens[2].find("CLICK"), std::string::npos);
  EXPECT_EQ(screenText(d.fp.screen), before);
  EXPECT_EQ(d.dialRun.openBox, nullptr);
}

TEST(Dialer, PulseDialingAndRedials) {
  DialRun d;
  d.dialRun.settings.dialMethod = "P";
  d.showAt(10, "  (555) 867-5309 ext 12", 10);  // columns 10 .. 23, trimmed
  d.fp.keyboard.type("Rr<Enter>");
  autoDial(d.dialRun, "");
  // The 14 columns from the cursor hold "  (555) 867-53"; trimmed of the leading blanks that
  // leaves the 12 characters dialed. R and r each resend the same command at a key wait, and Enter
  // answers the third wait.
  const std::string dial = "ATM1DP(555) 867-53\r";
  EXPECT_EQ(d.log, (std::vector<std::string>{"key:" + dial, "key:" + dial, "key:" + dial, "@0:",
                                             "@18:+++", "@36:ATH\r"}));
}

TEST(Dialer, NothingAtTheRightEdge) {
  DialRun d;
  test::ScopedEnv noDevice("ORVEX_COM2", "/nonexistent/modem");
  d.showAt(67, "5551234", 67);
  d.fp.keyboard.type("x");
  autoDial(d.dialRun, "");
  // No key wait and nothing sent: the typed key stays unread, and no alert appears even though the
  // device path does not exist.
  EXPECT_TRUE(d.waitScreens.empty());
  EXPECT_TRUE(d.log.empty());
  EXPECT_EQ(d.fp.keyboard.remaining(), 1u);
}

TEST(Dialer, AskedForTheNumberOnBlanks) {
  {
    DialRun d;
    test::ScopedEnv noDevice("ORVEX_COM2", "/nonexistent/modem");
    // Only blanks at the cursor, so the number box is shown; Esc closes it.
    d.showAt(20, std::string(30, ' '), 30);
    const std::string before = screenText(d.fp.screen);
    d.fp.keyboard.type("<Esc>");
    autoDial(d.dialRun, "");
    ASSERT_EQ(d.waitScreens.size(), 1u);  // the number box; no alert: no device was touched
    EXPECT_NE(d.waitScreens[0].find("Auto-Dialer"), std::string::npos);
    EXPECT_NE(d.waitScreens[0].find("Enter a phone number:"), std::string::npos);
    EXPECT_EQ(screenText(d.fp.screen), before);
  }
  {
    // Esc on a typed number starts the field again; a ";" cannot end the dial command.
    DialRun d;
    // Esc clears "123", the ";" is dropped from "555;ATH", Enter dials and x answers the wait.
    d.fp.keyboard.type("123<Esc>555;ATH<Enter>x");
    autoDial(d.dialRun, "\x1b");
    // The three timer-wait entries follow the dial entry, so it is fourth from the end.
    EXPECT_EQ(d.log.at(d.log.size() - 4), "key:ATM1DT555ATH\r");
  }
}

TEST(Dialer, FailureAlertNamesTheSettings) {
  DialRun d;
  test::ScopedEnv noDevice("ORVEX_COM2", "/nonexistent/modem");
  d.showAt(20, "555-1234", 20);
  const std::string before = screenText(d.fp.screen);
  d.fp.keyboard.type("x");
  autoDial(d.dialRun, "");
  ASSERT_EQ(d.waitScreens.size(), 1u);
  const std::string& alert = d.waitScreens[0];
  EXPECT_NE(alert.find("This attempt to dial was unsuccessful."), std::string::npos);
  EXPECT_NE(alert.find("Check comm port and tone/pulse settings."), std::string::npos);
  EXPECT_NE(alert.find("[Current settings: COM port = 2, TONE dialing]"), std::string::npos);
  EXPECT_EQ(d.dialRun.resultState, 0);
  EXPECT_EQ(screenText(d.fp.screen), before);
  EXPECT_EQ(d.dialRun.openBox, nullptr);
}

// The dialer speaks through the platform's serial ports: the whole exchange in order, and a
// port that fails at any step is closed again and ends in the one alert.
TEST(Dialer, ThroughThePlatformsSerialPorts) {
  // The fake ports log each call by name with its arguments, so the dial command appears as a
  // write.
  const std::string dial = "write ATM1DT555-1234\r";
  const struct Case {
    std::string failing;
    std::vector<std::string> log;
  } cases[] = {
      {"", {"open 2 300", dial, "dropDtr", "write +++", "write ATH\r", "close"}},
      {"open", {"open 2 300"}},
      {"write", {"open 2 300", dial, "close"}},
      {"dropDtr", {"open 2 300", dial, "dropDtr", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    OutputRun r;
    r.run.settings.dialPort = 2;
    r.run.settings.dialMethod = "T";
    // The named call fails once. After a successful open every later call, even a failing one, is
    // followed by close; a failed open logs nothing more.
    if (!c.failing.empty()) r.fp.serialPorts.failNext[c.failing] = dosError::kWriteFault;
    const std::string before = screenText(r.fp.screen);
    r.fp.keyboard.type(c.failing == "dropDtr" ? "xx" : "x");  // the wait after dialing, the alert
    autoDial(r.run, "555-1234");
    EXPECT_EQ(r.fp.serialPorts.log, c.log);
    EXPECT_EQ(r.shown("This attempt to dial was unsuccessful."), !c.failing.empty());
    EXPECT_EQ(r.fp.keyboard.remaining(), 0u);
    EXPECT_EQ(screenText(r.fp.screen), before);
  }
}

// Alt-K in the editor dials the number at the cursor.
TEST(Dialer, AltKInTheEditor) {
  DialRun d;
  Editor editor(d.dialRun, documentKind::kLessonPlan);
  editor.buffer.setPages(1);
  editor.buffer.line(1) = "Parents";
  editor.buffer.line(2) = "";
  editor.buffer.line(3) = "Call 555-0199 after six";
  editor.buffer.lastLine = 3;
  installOutputCommands(editor.commands);
  editor.startScreen(3);
  // Home then five Right puts the cursor on column 6 of "Call 555-0199 after six", the first 5;
  // the 14 columns from there are "555-0199 after". The x answers the dial wait.
  d.fp.keyboard.type("<Home><Right><Right><Right><Right><Right><A-k>x<A-q>");
  editor.runKeyLoop();
  EXPECT_NE(std::find(d.log.begin(), d.log.end(), "key:ATM1DT555-0199 after\r"), d.log.end());
}

TEST(Dialer, DialStringKeepsOnlyWhatTheFieldAllows) {
  const std::pair<std::string, std::string> cases[] = {
      {"555-1234", "ATM1DT555-1234\r"},
      {"555;ATZ", "ATM1DT555ATZ\r"},
      {"555\rATZ\r", "ATM1DT555ATZ\r"},
      {"5\x08\x7f\x1b" "5\xff", "ATM1DT55\r"},
      {"", "ATM1DT\r"},
  };
  // Semicolons, carriage returns, backspace, delete, Esc and 0xFF bytes are dropped. The literal
  // is split after "\x1b" so the next 5 is not read into that hex escape.
  for (const auto& [number, command] : cases) EXPECT_EQ(dialString("T", number), command);
  EXPECT_EQ(dialString("P", "1"), "ATM1DP1\r");
  EXPECT_EQ(dialString("T\rATZ", "1"), "ATM1DT1\r");  // any other method text is tone
}

TEST(SerialPort, OpensAt300BitsEightNoneOne) {
  FakeModem modem;
  test::ScopedEnv com3("ORVEX_COM3", modem.path);
  // An ORVEX_COMn variable overrides the device path; with ORVEX_COM4 unset, port 4 maps to
  // /dev/ttyS3.
  EXPECT_EQ(serialDevicePath(3), modem.path);
  {
    test::ScopedEnv unset("ORVEX_COM4", std::nullopt);
    EXPECT_EQ(serialDevicePath(4), "/dev/ttyS3");
  }
  PosixSerialPorts ports;
  std::unique_ptr<SerialPort> port;
  ASSERT_EQ(ports.open(3, 300, port), 0);
  termios tio {};
  // The port was opened by the slave's path, so the slave descriptor shows the settings it
  // applied: 300 baud, eight data bits, no parity, one stop bit, no hardware flow control, modem
  // lines ignored.
  ASSERT_EQ(::tcgetattr(modem.slave, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B300));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(port->dropDtr(), 0);  // a pseudo-terminal has no modem lines: no error
  EXPECT_EQ(port->write("AT\r"), 0);
  EXPECT_EQ(modem.take(), "AT\r");
  EXPECT_EQ(ports.open(5, 300, port), dosError::kNotReady);
}

}  // namespace
}  // namespace orvex
