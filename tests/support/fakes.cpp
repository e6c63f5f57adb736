/*
 * Supplies the scripted test doubles the program runs against, plus the parser that turns key
 * scripts into Key values. parseKeys reads literal characters and <Name> tokens through namedKey.
 * FakeKeyboard queues the parsed keys in a script and moves them one at a time into a waiting
 * queue during waits or polls. The keyboard advances the shared FakeClock when a wait times out.
 * FakeSerialPorts logs each port operation and hands out one-shot faults. FakePlatform ties these
 * fakes to real POSIX files in a temporary folder.
 */
#include "support/fakes.h"

#include <poll.h>

#include <cstdio>
#include <map>

namespace orvex::test {

namespace {

// Builds a key with character 0, which is how the other keys here mark an extended key.
Key ext(uint8_t scan, uint8_t mods = 0) { return Key{0, scan, mods}; }

bool namedKey(const std::string& name, Key& key) {
  static const std::map<std::string, Key> plain = {
      {"Enter", Key{13, 28}}, {"Esc", Key{27, 1}},    {"Tab", Key{9, 15}},
      {"BS", Key{8, 14}},     {"Space", Key{32, 57}}, {"BTab", ext(15, kModLeftShift)},
      {"Ins", ext(82)},       {"Del", ext(83)},       {"Home", ext(71)},
      {"End", ext(79)},       {"PgUp", ext(73)},      {"PgDn", ext(81)},
      {"Up", ext(72)},        {"Down", ext(80)},      {"Left", ext(75)},
      {"Right", ext(77)},     {"lt", Key{'<', 51}},   {"C-BS", Key{127, 14, kModCtrl}},
  };
  auto it = plain.find(name);
  if (it != plain.end()) {
    key = it->second;
    return true;
  }
  // "x" followed by two hex digits gives that byte with scan 0. For example, "x1B" gives 27.
  if (name.size() == 3 && name[0] == 'x') {
    key = Key{static_cast<uint8_t>(std::stoi(name.substr(1), nullptr, 16)), 0};
    return true;
  }
  uint8_t mods = 0;
  std::string base = name;
  // Strips prefixes such as "S-" and "C-", repeating for "S-C-Down". Any other prefix letter
  // rejects the whole name.
  while (base.size() > 2 && base[1] == '-') {
    if (base[0] == 'S') mods |= kModLeftShift;
    else if (base[0] == 'C') mods |= kModCtrl;
    else if (base[0] == 'A') mods |= kModAlt;
    else return false;
    base = base.substr(2);
  }
  // F-keys, with their modifier scan codes.
  if (base.size() >= 2 && base[0] == 'F') {
    // F-keys take scan 58+n, or 93+n with Ctrl, 103+n with Alt, and 83+n with Shift. For example,
    // F3 gives 61 and C-F3 gives 96. When several modifiers are set, Ctrl wins over Alt and Alt
    // over Shift.
    int n = std::stoi(base.substr(1));
    if (n < 1 || n > 10) return false;
    uint8_t scan = static_cast<uint8_t>(58 + n);
    if (mods & kModCtrl) scan = static_cast<uint8_t>(93 + n);
    else if (mods & kModAlt) scan = static_cast<uint8_t>(103 + n);
    else if (mods & kModLeftShift) scan = static_cast<uint8_t>(83 + n);
    key = ext(scan, mods);
    return true;
  }
  // Alt with one character is tested before Ctrl, so "A-C-x" takes this path: an extended key with
  // the lowercase letter's scan code.
  if (base.size() == 1 && (mods & kModAlt)) {
    key = ext(usScanCodeFor(static_cast<uint8_t>(std::tolower(base[0]))), mods);
    return true;
  }
  if (base.size() == 1 && (mods & kModCtrl)) {
    char c = static_cast<char>(std::toupper(base[0]));
    if (c < 'A' || c > 'Z') return false;
    // The character is the control code, so "C-q" gives 'Q'-'A'+1 = 17.
    key = Key{static_cast<uint8_t>(c - 'A' + 1), usScanCodeFor(static_cast<uint8_t>(c - 'A' + 1)), mods};
    return true;
  }
  Key k;
  // Recursing only when a prefix was stripped keeps an unknown plain name from looping forever.
  if (base == name || !namedKey(base, k)) return false;  // an unknown name, not a modifier
  if (k.extended() && (mods & kModCtrl)) {
    // Ctrl swaps certain extended scans. For example, "C-Home" turns scan 71 into 119.
    static const std::map<int, int> ctrlScan = {
        {71, 119}, {79, 117}, {75, 115}, {77, 116}, {73, 132}, {81, 118}};
    auto c = ctrlScan.find(k.scan);
    if (c != ctrlScan.end()) k.scan = static_cast<uint8_t>(c->second);
  }
  k.mods |= mods;
  key = k;
  return true;
}

}  // namespace

// '<' reads a name up to the next '>'. Every other character, '>' included, is typed as itself
// with its scan code. This is why "<lt>" is needed to type '<'.
std::vector<Key> parseKeys(const std::string& script) {
  std::vector<Key> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '<') {
      size_t close = script.find('>', i + 1);
      if (close == std::string::npos) throw std::invalid_argument("unclosed < in key script");
      std::string name = script.substr(i + 1, close - i - 1);
      Key k;
      if (!namedKey(name, k)) throw std::invalid_argument("unknown key <" + name + ">");
      keys.push_back(k);
      i = close;
    } else {
      uint8_t ch = static_cast<uint8_t>(c);
      keys.push_back(Key{ch, usScanCodeFor(ch)});
    }
  }
  return keys;
}

std::string FakeClock::timeOfDay() {
  // The value wraps at a day. The default now, 9*3600*1000, gives "09:00:00".
  long long s = (now / 1000) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
  return buf;
}

void FakeClock::waitTicks(int n) {
  if (n <= 0) return;
  ticksWaited += n;
  // Integer division per call: 1 tick adds 54 ms and 182 ticks add 10000 ms.
  now += static_cast<long long>(n) * 10000 / 182;
}

std::chrono::milliseconds FakeClock::untilNextMinute() {
  // For example, now = 90500 gives 29500. Exactly on a minute it gives 60000, not 0.
  return std::chrono::milliseconds(60000 - now % 60000);
}

void FakeKeyboard::type(const std::string& script) {
  for (const Key& k : parseKeys(script)) script_.push_back(k);
}

void FakeKeyboard::typeAhead(const std::string& script) {
  for (const Key& k : parseKeys(script)) waiting_.push_back(k);
}

void FakeKeyboard::typePaste(const PastedText& pasted) {
  Key key;
  key.paste = std::make_shared<const PastedText>(pasted);
  script_.push_back(key);
}

bool FakeKeyboard::poll(Key& key) {
  // Only one script key is released per poll, and only when nothing is waiting.
  if (waiting_.empty() && releaseOnPoll && !script_.empty()) {
    waiting_.push_back(script_.front());
    script_.pop_front();
  }
  if (waiting_.empty()) return false;
  key = waiting_.front();
  waiting_.pop_front();
  // An Ins key (scan 82, character 0) flips the insert toggle as a real keyboard would.
  if (key.scan == 82 && key.ch == 0) toggles_.insert = !toggles_.insert;
  // shiftKeys reads its modifiers from this key, so a key not yet polled does not count.
  last_ = key;
  return true;
}

Wake FakeKeyboard::wait(std::optional<std::chrono::milliseconds> timeout) {
  ++waits;
  // A key already waiting returns at once without calling onWait.
  if (!waiting_.empty()) return Wake::Key;
  if (onWait) onWait();
  if (!script_.empty()) {
    idleWaits_ = 0;
    waiting_.push_back(script_.front());
    script_.pop_front();
    return Wake::Key;
  }
  if (timeout) {
    // Each idle wait moves the clock by the whole timeout. A delivered key resets the count.
    if (++idleWaits_ > idleWaitLimit) throw ScriptExhausted();
    clock_.advance(timeout->count());
    return Wake::Timeout;
  }
  // Waiting forever on an empty script would hang, so the wait throws instead.
  throw ScriptExhausted();
}

bool FakeKeyboard::waitForKeyOr(int fd, short events, std::chrono::milliseconds timeout) {
  if (!waiting_.empty()) return true;
  if (releaseOnPoll && !script_.empty()) {
    waiting_.push_back(script_.front());
    script_.pop_front();
    return true;
  }
  pollfd one{fd, events, 0};
  ::poll(&one, 1, static_cast<int>(timeout.count()));
  return false;
}

// Drops typed-ahead keys but keeps pastes. The script itself is untouched.
void FakeKeyboard::discard() {
  ++discards;
  std::deque<Key> kept;
  for (const Key& k : waiting_)
    if (k.paste) kept.push_back(k);
  waiting_.swap(kept);
}

ShiftKeys FakeKeyboard::shiftKeys() const {
  ShiftKeys s;
  s.leftShift = (last_.mods & kModLeftShift) != 0;
  s.rightShift = (last_.mods & kModRightShift) != 0;
  s.ctrl = (last_.mods & kModCtrl) != 0;
  s.alt = (last_.mods & kModAlt) != 0;
  return s;
}

namespace {
std::unique_ptr<Files> filesFor(const TempDir& dir) {
  DriveMap drives;
  // Slot 2 is the drive that the error below calls C:.
  drives.roots[2] = dir.path();
  bool ok = false;
  auto files = makePosixFiles(drives, dir.path(), ok);
  if (!ok) throw std::runtime_error("cannot map the temporary folder as C:");
  return files;
}

class FakeSerialPort : public SerialPort {
 public:
  explicit FakeSerialPort(FakeSerialPorts& ports) : ports_(ports) {}
  ~FakeSerialPort() override { ports_.log.push_back("close"); }
  int write(const std::string& text) override {
    ports_.log.push_back("write " + text);
    // The call is logged before any fault is taken, so failed writes still appear in the log.
    return ports_.take("write");
  }
  int dropDtr() override {
    ports_.log.push_back("dropDtr");
    return ports_.take("dropDtr");
  }

 private:
  FakeSerialPorts& ports_;
};

}  // namespace

int FakeSerialPorts::take(const std::string& operation) {
  auto fault = failNext.find(operation);
  if (fault == failNext.end()) return 0;
  const int error = fault->second;
  // Erasing makes each fault one-shot.
  failNext.erase(fault);
  return error;
}

int FakeSerialPorts::open(int port, int bitsPerSecond, std::unique_ptr<SerialPort>& opened) {
  log.push_back("open " + std::to_string(port) + " " + std::to_string(bitsPerSecond));
  const int error = take("open");
  // On failure, opened is left as it was.
  if (error == 0) opened = std::make_unique<FakeSerialPort>(*this);
  return error;
}

// Members are built in declaration order, so dir exists before filesFor uses it, and platform,
// built last, refers to members that are already built.
FakePlatform::FakePlatform(int rows)
    : screen(rows),
      files(filesFor(dir)),
      platform{screen, keyboard, clock, *files, machine, serialPorts} {}

}  // namespace orvex::test
