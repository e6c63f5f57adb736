// Printing the document or its marked block, 58 lines to a page, to the printer or appended
// to a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/message_box.h"
#include "state/run.h"

namespace orvex {

// The one output opened by prepareToPrint and closed by printDocument, and the "Printing..."
// box that shows while it is open.
struct PrintChannel {
  int handle = -1;
  std::optional<OpenBox> printingBox;
  bool open() const { return handle >= 0; }
};

// The answer to the near-letter-quality question.
enum class Nlq {
  NoCode,  // the printer has no near-letter-quality code: nothing was asked
  No,
  Yes,
};

// True when printerPort is 1-4 and printerName is not "LPT" + printerPort: the ready box
// names the destination, and a destination that is no printer device is appended to.
bool printRedirected(const Run& run);

// The page header: the margin, then "Page p of m" right-aligned in 66 columns.
std::string pageHeader(int page, int pageCount);

// The ready box, then opens printerName ("Printing..." box on the screen) and sends the
// set-up codes (printerInit, a line end, two empty lines; printerNlq when nlqChoice is
// Nlq::Yes). key receives the key that ended the ready box: 27 means nothing was opened
// and nothing is to be printed (also when a key stopped a printer that was being waited
// for). An open or write failure shows "CANNOT PRINT TO: " + printerName and the ready box
// again.
void prepareToPrint(Run& run, int& key, Nlq nlqChoice, PrintChannel& channel);

// Prints lines blockStart..blockEnd when blockMarked, else 1..lastLine (lines[0] unused),
// then closes the channel and takes the "Printing..." box away. A key stops the printout
// after the current line, or at once while a printer is being waited for (a print command
// is stopped; no message). A write failure, a printer that takes nothing for a long while,
// or one that reports a failure when the printout ends, shows "ERROR PRINTING TO: " +
// printerName and the reason.
void printDocument(Run& run, PrintChannel& channel, const std::vector<std::string>& lines,
                   bool blockMarked, int blockStart, int blockEnd, int lastLine);

// The near-letter-quality question ("Print in Near Letter Quality?  Yes  No"), asked only when
// printerNlq is not empty: Nlq::Yes / Nlq::No, Nlq::NoCode without a code, nothing on Esc.
std::optional<Nlq> askNearLetterQuality(Run& run);

}  // namespace orvex
