// An editor on the fake platform, with a store that records the commands it receives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/fakes.h"
#include "support/screen_check.h"

namespace orvex::test {

struct RecordingStore : DocumentStore {
  std::string titleText = "Text Editor: EDITNOTE.001";
  int saves = 0;
  int quits = 0;
  int exports = 0;
  bool closeOnQuit = true;
  std::string title() const override { return titleText; }
  void save(Editor& editor) override {
    ++saves;
    editor.buffer.changed = false;
  }
  bool quit(Editor&) override {
    ++quits;
    return closeOnQuit;
  }
  void exportCommand(Editor&) override { ++exports; }
};

struct EditorSetup {
  int rows = 25;
  int kind = documentKind::kLessonPlan;
  bool standalone = true;
  bool lockOverride = true;  // the document editor starts with every line editable
};

// Text attributes of the editor in the default colours.
constexpr uint8_t kTextAttr = 0x1B;   // 11 on 1
constexpr uint8_t kBlockAttr = 0x4F;  // 15 on red

// A keyboard without the enhanced (101/102-key) layout.
class PlainKeyboard : public FakeKeyboard {
 public:
  using FakeKeyboard::FakeKeyboard;
  int enhancedKeyboard() const override { return 0; }
};

// A clock that lets a test look at the screen during a timed pause.
class SpyClock : public FakeClock {
 public:
  std::function<void(int)> onTicks;
  void waitTicks(int n) override {
    if (onTicks) onTicks(n);
    FakeClock::waitTicks(n);
  }
};

class EditorHarness {
 public:
  explicit EditorHarness(EditorSetup setup = {}, FakeKeyboard* custom = nullptr)
      : fake(setup.rows),
        keyboard(custom ? *custom : fake.keyboard),
        platform{fake.screen, keyboard, clock, *fake.files, fake.machine, fake.serialPorts},
        run(platform) {
    run.settings.screenRows = static_cast<int16_t>(setup.rows);
    run.screenStore.resize(setup.rows);
    run.standaloneMode = setup.standalone;
    run.editLockOverride = setup.lockOverride;
    run.settings.documentKind = static_cast<int16_t>(setup.kind);
    run.settings.todayDate = "12-12-2026";
    // An exhausted script ends the key loop at once, without letting the clock run on.
    keyboard.idleWaitLimit = 0;
    // The screen as it was at each wait for a key (dialogs included).
    keyboard.onWait = [this] { waitScreens.push_back(screenText(fake.screen)); };
    editor = std::make_unique<Editor>(run, setup.kind);
    auto s = std::make_unique<RecordingStore>();
    store = s.get();
    editor->store = std::move(s);
  }

  // Fills the buffer with the given lines.
  void load(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
      editor->buffer.appendEmptyLine();
      editor->buffer.line(editor->buffer.lastLine) = l;
    }
  }
  // Lines "line 1" .. "line n".
  void loadNumbered(int n) {
    for (int i = 1; i <= n; ++i) load({"line " + std::to_string(i)});
  }
  void open(int cursorLine = 0) { editor->startScreen(cursorLine); }

  // Types the keys into the running key loop; true when the editor closed.
  bool keys(const std::string& script) {
    keyboard.type(script);
    try {
      editor->runKeyLoop();
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  VideoBuffer& screen() { return fake.screen; }
  EditView& view() { return editor->view; }
  EditBuffer& buffer() { return editor->buffer; }
  // The line shown on a window row (columns 7-72, trailing blanks removed).
  std::string shown(int row) {
    std::string s = rowText(fake.screen, row, 7, 72);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Where the cursor is: line, row, column.
  std::vector<int> cursor() { return {view().cursorLine, view().cursorRow, view().cursorColumn}; }

  // The first recorded screen holding text, or "" when none did.
  std::string screenWith(const std::string& text) const {
    for (const auto& shot : waitScreens)
      if (shot.find(text) != std::string::npos) return shot;
    return "";
  }
  // Row (1-based) of a recorded screen.
  static std::string rowOf(const std::string& shot, int row) {
    return shot.substr(static_cast<size_t>(row - 1) * 81, 80);
  }

  FakePlatform fake;
  SpyClock clock;
  FakeKeyboard& keyboard;
  Platform platform;
  Run run;
  std::vector<std::string> waitScreens;
  std::unique_ptr<Editor> editor;
  RecordingStore* store = nullptr;
};

}  // namespace orvex::test
