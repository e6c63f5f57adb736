// The document behind the editor when it edits a lesson plan (host mode) or a document
// (standalone mode): its title, the save command, the quit dialog and Alt-E's notice.
#pragma once

#include "editor/editor.h"
#include "storage/lesson_plans.h"

namespace orvex {

class PlanStore : public DocumentStore {
 public:
  PlanStore(Run& run, PlanSession session) : run_(run), session_(std::move(session)) {}

  // "Lesson Plan: " or "Text Editor: " + planFileName.
  std::string title() const override;
  // saveTextFile; in host mode the lesson index is then rebuilt.
  void save(Editor& editor) override;
  // Asks to save changes (or to quit); true when the editor is to close.
  bool quit(Editor& editor) override;
  // After a quit: the pick list is to be shown again (nothing was saved in this visit).
  bool openAgain() const override { return openAgain_; }
  // Export exists only for notes: a notice for about two seconds.
  void exportCommand(Editor& editor) override;
  // "<planFileName>.SAV" in the data folder: the text as a save would write it.
  std::string keepUnsavedText(const EditBuffer& buffer) override;

  const PlanSession& session() const { return session_; }

  // The same commands on a buffer (the editor's), for callers without an Editor.
  void save(EditBuffer& buffer);
  bool quit(EditBuffer& buffer);
  void exportNotice();

 private:
  // After a save that did not end with Esc: the index the host program reads.
  void afterSave();

  Run& run_;
  PlanSession session_;
  bool openAgain_ = false;
};

}  // namespace orvex
