#pragma once
// The chat page of the main window: chat schemes are created, renamed, deleted, loaded, edited and
// saved. SettingList(4) holds the ten lines "Alt＋1=..." ... "Alt＋0=..." and is at the same time the
// active chat scheme that the keyboard hook reads on Alt+digit.
#include <array>
#include <string>
#include <vector>

#include "input/active_scheme.h"
#include "settings/scheme_editor.h"
#include "ui/controls.h"

namespace velkhorn::settings {

inline constexpr int kChatTextMax = 40;

class ChatEditor final : public SchemeEditor {
 public:
  struct Links : SchemeEditor::Links {
    // Where the chat boxes record that they took the focus (shared with the key page's capture boxes).
    int* keyTextIndex = nullptr;
    // The active chat scheme the hooks read; rebuilt from SettingList(4) whenever it changes.
    input::ActiveChatScheme* activeScheme = nullptr;
  };

  ChatEditor(ui::Window& window, ui::Frame& page, Links links);

  std::array<ui::ListBox*, 5> SettingList{};      // 3 scheme names, 4 the active chat scheme
  std::array<ui::TextBox*, 13> SettingText{};     // 10 name, 11 the line's key, 12 the line's text
  std::array<ui::Button*, 19> SettingCommand{};   // 10 ... 18

  int& SettingList3Index = loadedRow_;  // row of the loaded scheme in SettingList(3); 0: none
  int& SettingList4Index = editedRow_;  // row of the line being edited

 private:
  void BuildControls(ui::Window& window, ui::Frame& page);
  void BuildLineBoxes(ui::Window& window, ui::Frame& page);

  // The ten lines of SettingList(4), rows 0 ... 9.
  void LoadRows() override;
  void OpenRow() override;   // the selected line into boxes 11 and 12
  void ApplyRow() override;  // box 12's text into the line named by box 11
  void MoveRow(int direction) override;
  void ClearRows() override;
  void RemoveRow() override;  // clears the selected line's text
  bool WriteRows(bool saveAs) override;
  void RefreshRowEditor(bool hasRows) override;
  void ApplyRowTextRule() override;
  void PublishRows() override;

  void CloseLine();
  std::vector<std::string> Rows() const { return SettingList[4]->texts(); }

  input::ActiveChatScheme* activeScheme_;
};

}  // namespace velkhorn::settings
