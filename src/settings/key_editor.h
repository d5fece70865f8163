#pragma once
// The key page of the main window: key schemes are created, renamed, deleted, loaded, edited and saved.
// SettingList(2) is at the same time the active key scheme that the keyboard hook reads, so an edit
// takes effect at once, before and independently of saving.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "input/active_scheme.h"
#include "input/key_capture.h"
#include "settings/scheme_editor.h"
#include "ui/controls.h"

namespace velkhorn::settings {

class KeyEditor final : public SchemeEditor {
 public:
  struct Links : SchemeEditor::Links {
    // A right click in capture box 2 (trigger) or 3 ... 9 (operations): pop that box's menu up.
    std::function<void(int box)> showCaptureMenu;
    // The active key scheme the hooks read; rebuilt from SettingList(2) whenever it changes.
    input::ActiveKeyScheme* activeScheme = nullptr;
  };

  // Creates the page's controls in `window`, inside `page`, at page coordinates.
  KeyEditor(ui::Window& window, ui::Frame& page, Links links);

  // The controls, indexed as the main window names them.
  std::array<ui::ListBox*, 3> SettingList{};     // 1 scheme names, 2 the active key scheme
  std::array<ui::TextBox*, 10> SettingText{};    // 1 name, 2 trigger, 3 ... 9 operations
  std::array<ui::Button*, 10> SettingCommand{};  // 1 ... 9
  ui::Label* Hint = nullptr;

  int& SettingList1Index = loadedRow_;  // row of the loaded scheme in SettingList(1); 0: none
  int& SettingList2Index = editedRow_;  // row of the entry being edited; 0: a new entry
  input::KeyCapture& capture() { return *capture_; }

 private:
  void BuildControls(ui::Window& window, ui::Frame& page);
  void BuildKeyBoxes(ui::Window& window, ui::Frame& page);

  // The entries of SettingList(2): row 0 "新建快捷键", rows 1 ... 20 the shortcuts.
  void LoadRows() override;
  void OpenRow() override;   // an entry into the key boxes, or row 0 for a new entry
  void ApplyRow() override;  // "添加" / "修改"
  void MoveRow(int direction) override;
  void ClearRows() override;
  void RemoveRow() override;  // deletes the selected entry
  bool WriteRows(bool saveAs) override;
  void RefreshRowEditor(bool hasRows) override;
  void ApplyRowTextRule() override;
  // UserTemp is written by the custom page behind the editor's back: show what it wrote.
  void KeptLoaded(const std::string& name) override;
  void PublishRows() override;

  void EmptyKeyBoxes(bool enable);
  int EntryCount() const;
  bool RowInUse(int row) const;

  std::function<void(int box)> showCaptureMenu_;
  input::ActiveKeyScheme* activeScheme_;
  std::unique_ptr<input::KeyCapture> capture_;
};

}  // namespace velkhorn::settings
