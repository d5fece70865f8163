#pragma once
// The key page of the main window: key schemes are created, renamed, deleted, loaded, edited and saved.
// SettingList(2) is at the same time the active key scheme that the keyboard hook reads, so an edit
// takes effect at once, before and independently of saving.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/key_capture.h"
#include "platform/dialogs.h"
#include "settings/profile.h"
#include "ui/controls.h"

namespace velkhorn::settings {

// The name box's placeholder, also its tip: the forbidden characters of a scheme name.
inline constexpr std::string_view kSchemeNamePlaceholder = "不能包含非法字符/ : * ? \" < > |";
inline constexpr std::string_view kSchemeListTooltip = "[双击修改选中行，Delete删除选中行]";
inline constexpr int kSchemeNameMax = 25;
inline constexpr int kDeleteKey = 46;

// Whether a typed name may become a scheme: not empty, none of / : * ? " < > |.
bool SchemeNameTyped(std::string_view name);
// "该配置文件(" + name + ")已经存在".
std::string SchemeExistsMessage(std::string_view name);
// The chosen file of a save dialog as a scheme file: ".ini" added when it has another ending; nullopt
// (the user told why) when its name cannot be a scheme's.
std::optional<std::filesystem::path> SaveAsTarget(const std::string& chosen, platform::Dialogs& dialogs);

class KeyEditor {
 public:
  struct Links {
    platform::Dialogs* dialogs = nullptr;
    std::function<std::filesystem::path()> programDir;
    // A right click in capture box 2 (trigger) or 3 ... 9 (operations): pop that box's menu up.
    std::function<void(int box)> showCaptureMenu;
    // A right click on list 1 or 2 whose selected row is an entry: pop that list's menu up.
    std::function<void(int list)> showListMenu;
    // The shift state (1 Shift, 2 Ctrl, 4 Alt) while a list receives a key.
    std::function<int()> shiftState;
  };

  // Creates the page's controls in `window`, inside `page`, at page coordinates.
  KeyEditor(ui::Window& window, ui::Frame& page, Links links);

  // The controls, indexed as the main window names them.
  std::array<ui::ListBox*, 3> SettingList{};     // 1 scheme names, 2 the active key scheme
  std::array<ui::TextBox*, 10> SettingText{};    // 1 name, 2 trigger, 3 ... 9 operations
  std::array<ui::Button*, 10> SettingCommand{};  // 1 ... 9
  ui::Label* Hint = nullptr;

  int SettingList1Index = 0;  // row of the loaded scheme in SettingList(1); 0: none
  int SettingList2Index = 0;  // row of the entry being edited; 0: a new entry
  IniFile CurrentIniFile;     // the file Save writes
  input::KeyCapture& capture() { return *capture_; }

  // Opening the page: rebuilds the scheme list and keeps the loaded scheme while its name is still listed.
  void OpenPage();
  // Double-click: list 1 loads the selected scheme, list 2 opens the selected entry.
  void SettingList_DblClick(int index);
  // A key on a list: Delete with no shift state deletes the selected scheme (1) or entry (2).
  void SettingList_KeyDown(int index, int key, int shift);
  void SettingCommand_Click(int index);
  // Loads the scheme of this name as a double-click on its row does; false when it is not listed.
  bool LoadSchemeNamed(const std::string& name);
  // The button states after a click on either list or any button.
  void RefreshButtons();
  // The enabling of "新建"/"重命名" and "添加"/"修改" from the boxes' texts.
  void ApplyTextRule();

 private:
  void BuildControls(ui::Window& window, ui::Frame& page);
  void CreateOrRename();
  void AddOrModify();
  void OpenEntry();
  void Move(int direction);
  void ClearList();
  void DeleteEntry();
  void DeleteScheme();
  void Save();
  void SaveAs();
  void ResetNameBox();
  void EmptyKeyBoxes(bool enable);
  int EntryCount() const;
  bool RowInUse(int row) const;
  std::filesystem::path ProgramDir() const { return links_.programDir ? links_.programDir() : std::filesystem::path(); }
  void Tell(const std::string& text);

  Links links_;
  std::unique_ptr<input::KeyCapture> capture_;
};

}  // namespace velkhorn::settings
