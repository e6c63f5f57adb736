/*
 * Reports a file error by closing any open handle first, then mapping the alert's key to give up
 * or retry.
 */
#include "storage/file_errors.h"

#include "dialogs/message_box.h"

namespace orvex {

FileErrorAnswer showFileError(Run& run, const std::vector<std::string>& lines, int openHandle) {
  if (openHandle != kNoHandle) run.files().close(openHandle);
  const Key key = showAlert(run, lines);
  return key.isChar(keys::kEsc) ? FileErrorAnswer::GiveUp : FileErrorAnswer::Retry;
}

}  // namespace orvex
