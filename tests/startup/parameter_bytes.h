// Parameter files made byte by byte, as the host writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orvex::test {

struct HostParameters {
  // screenRows, monochrome, mouseEnabled, fastVideo, shareMode, reservedA, printerPort,
  // dialPort, alertColour, notesAction, documentKind, startScreenSlot, reservedB, absences,
  // unauthorisedAbsences, lates, keepKeyboardRate.
  std::array<int16_t, 17> integers{25, 0, 0, 0, 0, -1, 1, 2, 4, 0, 4, 3, 0, 0, 0, 0, 0};
  std::array<std::string, 18> texts{};

  // The 34-byte header, little-endian.
  std::string header() const {
    std::string bytes;
    for (int16_t v : integers) {
      const auto u = static_cast<uint16_t>(v);
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    return bytes;
  }
  // The header and the eighteen lines, each ended by CR LF.
  std::string bytes() const {
    std::string all = header();
    for (const std::string& t : texts) all += t + "\r\n";
    return all;
  }
};

namespace field {
constexpr int kScreenRows = 0;
constexpr int kMonochrome = 1;
constexpr int kMouseEnabled = 2;
constexpr int kShareMode = 4;
constexpr int kPrinterPort = 6;
constexpr int kAlertColour = 8;
constexpr int kNotesAction = 9;
constexpr int kDocumentKind = 10;
constexpr int kStartScreenSlot = 11;
constexpr int kAbsences = 13;
}  // namespace field

}  // namespace orvex::test
