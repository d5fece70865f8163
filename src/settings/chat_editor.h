#pragma once
// The chat page of the main window: chat schemes are created, renamed, deleted, loaded, edited and
// saved. SettingList(4) holds the ten lines "Alt＋1=..." ... "Alt＋0=..." and is at the same time the
// active chat scheme that the keyboard hook reads on Alt+digit.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "settings/profile.h"
#include "ui/controls.h"

namespace velkhorn::settings {

inline constexpr int kChatTextMax = 40;

class ChatEditor {
 public:
  struct Links {
    platform::Dialogs* dialogs = nullptr;
    std::function<std::filesystem::path()> programDir;
    // A right click on list 3 or 4 whose selected row is above row 0: pop that list's menu up.
    std::function<void(int list)> showListMenu;
    std::function<int()> shiftState;
    // Where the chat boxes record that they took the focus (shared with the key page's capture boxes).
    int* keyTextIndex = nullptr;
  };

  ChatEditor(ui::Window& window, ui::Frame& page, Links links);

  std::array<ui::ListBox*, 5> SettingList{};      // 3 scheme names, 4 the active chat scheme
  std::array<ui::TextBox*, 13> SettingText{};     // 10 name, 11 the line's key, 12 the line's text
  std::array<ui::Button*, 19> SettingCommand{};   // 10 ... 18

  int SettingList3Index = 0;  // row of the loaded scheme in SettingList(3); 0: none
  int SettingList4Index = 0;  // row of the line being edited
  IniFile CurrentIniFile;

  void OpenPage();
  void SettingList_DblClick(int index);             // 3: load the scheme, 4: open the line
  void SettingList_KeyDown(int index, int key, int shift);  // Delete: 3 deletes the scheme, 4 clears the line
  void SettingCommand_Click(int index);
  bool LoadSchemeNamed(const std::string& name);
  void RefreshButtons();
  void ApplyTextRule();

 private:
  void BuildControls(ui::Window& window, ui::Frame& page);
  void CreateOrRename();
  void OpenLine();
  void ApplyLine();
  void Move(int direction);
  void ClearAll();
  void ClearLine();
  void DeleteScheme();
  void Save();
  void SaveAs();
  void ResetNameBox();
  void CloseLine();
  std::vector<std::string> Rows() const { return SettingList[4]->texts(); }
  std::filesystem::path ProgramDir() const { return links_.programDir ? links_.programDir() : std::filesystem::path(); }
  void Tell(const std::string& text);

  Links links_;
};

}  // namespace velkhorn::settings
