#pragma once
// What the key page and the chat page of the main window have in common: the list of scheme names, the
// name box with its placeholder and character rule, the row of nine buttons, and creating, renaming,
// deleting, loading, saving and saving a scheme under another name. Each page adds the editing of its own
// rows (shortcut entries or chat lines) through the hooks below.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "settings/profile.h"
#include "settings/scheme_files.h"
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

class SchemeEditor {
 public:
  struct Links {
    platform::Dialogs* dialogs = nullptr;
    std::function<std::filesystem::path()> programDir;
    // A right click on either list whose selected row is above row 0: pop that list's menu up.
    std::function<void(int list)> showListMenu;
    // The shift state (1 Shift, 2 Ctrl, 4 Alt) while a list receives a key.
    std::function<int()> shiftState;
  };

  // What sets a page apart on the scheme side: its folder, the window's numbers of its controls, its texts.
  struct Page {
    SchemeKind kind;
    int schemeList;     // SettingList number of the scheme names; the rows are the next list
    int nameBox;        // SettingText number of the name box
    int firstCommand;   // SettingCommand number of "新建"/"重命名"; the other eight buttons follow it
    int firstItemRow;   // the first row of the row list that holds an entry or line (row 0 may be a header)
    std::string_view applyCaption;              // button 2 at the start
    std::string_view removeCaption, removeTip;  // button 7
    std::string_view deleteSchemeTitle;         // title of the question before a scheme file is deleted
    std::string_view saveAsFilter, saveAsTitle;
  };

  SchemeEditor(const SchemeEditor&) = delete;
  SchemeEditor& operator=(const SchemeEditor&) = delete;
  virtual ~SchemeEditor() = default;

  IniFile CurrentIniFile;  // the file Save writes

  // Opening the page: rebuilds the scheme list and keeps the loaded scheme while its name is still listed.
  void OpenPage();
  // Double-click: the scheme list loads the selected scheme, the row list opens the selected row.
  void SettingList_DblClick(int index);
  // A key on a list: Delete with no shift state deletes the selected scheme, or removes the selected row.
  void SettingList_KeyDown(int index, int key, int shift);
  void SettingCommand_Click(int index);
  // Loads the scheme of this name as a double-click on its row does; false when it is not listed.
  bool LoadSchemeNamed(const std::string& name);
  // The button states after a click on either list or any button.
  void RefreshButtons();
  // The enabling of "新建"/"重命名" from the name box, and of the apply button from the row's boxes.
  void ApplyTextRule();

 protected:
  SchemeEditor(const Page& page, Links links);

  // The shared controls, built in this order among the page's own: the two lists, the name box, then
  // (after the page's boxes) the buttons and the hint.
  void BuildLists(ui::Window& window, ui::Frame& page);
  void BuildNameBox(ui::Window& window, ui::Frame& page);
  void BuildButtons(ui::Window& window, ui::Frame& page);
  // The grey line of help below the buttons.
  ui::Label& BuildHint(ui::Window& window, ui::Frame& page, const char* name, std::string_view text);
  static constexpr ui::Colour kPageColour = ui::kPageColour;
  // A rectangle given in page coordinates.
  static ui::Rect At(const ui::Frame& page, int x, int y, int w, int h);
  // The window's name of a numbered control: "SettingText(3)".
  static std::string ControlName(const char* base, int index);

  ui::ListBox& SchemeList() const { return *schemes_; }
  ui::ListBox& RowList() const { return *rows_; }
  ui::TextBox& NameBox() const { return *nameBox_; }
  // Button 1 ... 9 of the page ("新建" ... "另存为").
  ui::Button& Command(int k) const { return *commands_[static_cast<std::size_t>(k)]; }

  // Where the boxes record which of them has the focus (0: the name box), so that key capture knows.
  void NoteFocus(int box) const;
  void SetFocusRecord(int* record) { focusRecord_ = record; }

  void ResetNameBox();
  // An information message titled "友情提示".
  void Tell(const std::string& text);
  // A Yes/No question; true only for Yes (never without dialogs).
  bool Ask(std::string_view question, std::string_view title);
  std::filesystem::path ProgramDir() const { return links_.programDir ? links_.programDir() : std::filesystem::path(); }

  // The page's own rows.
  virtual void LoadRows() = 0;  // fill the row list from CurrentIniFile
  virtual void OpenRow() = 0;   // open the selected row for editing
  virtual void ApplyRow() = 0;  // button 2
  virtual void MoveRow(int direction) = 0;
  virtual void ClearRows() = 0;  // button 5
  virtual void RemoveRow() = 0;  // button 7 and Delete on the row list
  // Writes the rows into CurrentIniFile; false when the file could not be written.
  virtual bool WriteRows(bool saveAs) = 0;
  // The rest of the button states and the row boxes, after buttons 3 ... 9 were enabled (rows) or disabled.
  virtual void RefreshRowEditor(bool hasRows) = 0;
  // Button 2 from the row boxes' texts.
  virtual void ApplyRowTextRule() = 0;
  // The loaded scheme is still listed after the page was opened again.
  virtual void KeptLoaded(const std::string& name) { (void)name; }
  // The row list may have changed: hand its rows to what reads them while the game runs.
  virtual void PublishRows() = 0;

  int loadedRow_ = 0;  // row of the loaded scheme in the scheme list; 0: none
  int editedRow_ = 0;  // row of the row list being edited

 private:
  void CreateOrRename();
  void DeleteScheme();
  void Save();
  void SaveAs();
  void Write(bool saveAs);

  Page page_;
  Links links_;
  ui::ListBox* schemes_ = nullptr;
  ui::ListBox* rows_ = nullptr;
  ui::TextBox* nameBox_ = nullptr;
  std::array<ui::Button*, 10> commands_{};
  int* focusRecord_ = nullptr;
};

}  // namespace velkhorn::settings
