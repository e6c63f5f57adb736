#include "storage/file_errors.h"

#include "dialogs/message_box.h"

namespace orvex {

void showFileError(Run& run, int openHandle) {
  if (openHandle != kNoHandle) run.files().close(openHandle);
  BoxGeometry geometry;
  showMessageBox(run, run.colours.dialogFg, run.colours.dialogBg, boxMode::kAlert, geometry, "");
}

void showFileError(Run& run, std::initializer_list<std::string> lines, int openHandle) {
  size_t i = 1;
  for (const auto& line : lines) {
    if (i >= run.messageLines.size()) break;
    run.messageLines[i++] = line;
  }
  for (; i < run.messageLines.size(); ++i) run.messageLines[i].clear();
  showFileError(run, openHandle);
}

}  // namespace orvex
