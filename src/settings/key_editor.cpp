#include "settings/key_editor.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "input/entries.h"
#include "input/key_names.h"
#include "settings/paths.h"
#include "settings/scheme_files.h"

namespace velkhorn::settings {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

constexpr ui::Colour kPageColour = ui::Colour::Rgb(206, 230, 247);
constexpr std::string_view kNoticeTitle = "友情提示";
constexpr std::string_view kCreate = "新建";
constexpr std::string_view kRename = "重命名";
constexpr std::string_view kAdd = "添加";
constexpr std::string_view kModify = "修改";
constexpr std::string_view kMyComputer = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

std::string Name(const char* base, int index) { return std::string(base) + "(" + std::to_string(index) + ")"; }

// The codes of a stored entry in order, trigger first ("" pieces and the framing commas skipped).
std::vector<int> StoredCodes(std::string_view stored) {
  std::vector<int> codes;
  std::size_t start = stored.empty() || stored.front() != ',' ? 0 : 1;
  while (start < stored.size()) {
    std::size_t comma = stored.find(',', start);
    if (comma == std::string_view::npos) comma = stored.size();
    std::string_view piece = stored.substr(start, comma - start);
    if (!piece.empty()) codes.push_back(input::ClampNumber(piece, 0));
    start = comma + 1;
  }
  return codes;
}

int TriggerCodeOfShown(std::string_view shown) {
  std::vector<int> codes = StoredCodes(input::ShownToStored(shown));
  return codes.empty() ? 0 : codes.front();
}

}  // namespace

bool SchemeNameTyped(std::string_view name) {
  return !name.empty() && name.find_first_of("/:*?\"<>|") == std::string_view::npos;
}

std::string SchemeExistsMessage(std::string_view name) { return "该配置文件(" + std::string(name) + ")已经存在"; }

std::optional<std::filesystem::path> SaveAsTarget(const std::string& chosen, platform::Dialogs& dialogs) {
  std::filesystem::path target = PathFromUtf8(chosen);
  std::string file = Utf8FromPath(target.filename());
  if (!(file.size() >= 4 && SameFileName(file.substr(file.size() - 4), ".ini"))) {
    // A name typed without the ending would be written but never listed.
    file += ".ini";
    target = target.parent_path() / PathFromUtf8(file);
  }
  if (auto problem = CheckSchemeName(std::string_view(file).substr(0, file.size() - 4))) {
    dialogs.ShowMessage(*problem, kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
    return std::nullopt;
  }
  return target;
}

KeyEditor::KeyEditor(ui::Window& window, ui::Frame& page, Links links) : links_(std::move(links)) {
  BuildControls(window, page);
  input::KeyCapture::Boxes boxes{};
  for (int i = input::kTriggerBox; i <= input::kLastCaptureBox; ++i) boxes[static_cast<std::size_t>(i)] = SettingText[static_cast<std::size_t>(i)];
  capture_ = std::make_unique<input::KeyCapture>(boxes, [this] { ApplyTextRule(); });
  ResetNameBox();
  EmptyKeyBoxes(false);
  for (int i = 1; i <= 9; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
}

void KeyEditor::BuildControls(ui::Window& window, ui::Frame& page) {
  const int ox = page.bounds().left, oy = page.bounds().top;
  auto at = [ox, oy](int x, int y, int w, int h) { return ui::Rect{ox + x, oy + y, ox + x + w, oy + y + h}; };

  for (int i = 1; i <= 2; ++i) {
    auto& list = window.Add<ui::ListBox>(Name("SettingList", i), &page);
    list.SetBounds(i == 1 ? at(6, 4, 150, 302) : at(162, 4, 446, 232));
    list.SetTooltip(std::string(kSchemeListTooltip));
    list.SetColours({}, kPageColour);
    list.onClick = [this] {
      RefreshButtons();
      ApplyTextRule();
    };
    list.onDoubleClick = [this, i] { SettingList_DblClick(i); };
    list.onKeyDown = [this, i](int vk) {
      SettingList_KeyDown(i, vk, links_.shiftState ? links_.shiftState() : 0);
      return vk == kDeleteKey;
    };
    list.onRightClick = [this, i] {
      // The press selects the row under the cursor as a left click would.
      RefreshButtons();
      ApplyTextRule();
      if (SettingList[static_cast<std::size_t>(i)]->selected() > 0 && links_.showListMenu) links_.showListMenu(i);
    };
    SettingList[static_cast<std::size_t>(i)] = &list;
  }

  auto& name = window.Add<ui::TextBox>("SettingText(1)", &page);
  name.SetBounds(at(6, 312, 96, 22));
  name.SetMaxLength(kSchemeNameMax);
  name.SetTooltip(std::string(kSchemeNamePlaceholder));
  name.SetColours({}, kPageColour);
  name.onFocus = [this] {
    if (SettingText[1]->text() == kSchemeNamePlaceholder) SettingText[1]->SetText("");
    SettingCommand[1]->SetDefault(true);
    capture_->KeyTextIndex = 0;
    ApplyTextRule();
  };
  name.onFocusLost = [this] {
    if (SettingText[1]->text().empty()) SettingText[1]->SetText(std::string(kSchemeNamePlaceholder));
    SettingCommand[1]->SetDefault(false);
    ApplyTextRule();
  };
  name.onChange = [this] { ApplyTextRule(); };
  name.onKeyDown = [this](int vk) {
    if (vk != input::kEnterKey) return false;
    // Enter presses the default button.
    if (SettingCommand[1]->enabled()) SettingCommand_Click(1);
    return true;
  };
  SettingText[1] = &name;

  for (int box = input::kTriggerBox; box <= input::kLastCaptureBox; ++box) {
    auto& b = window.Add<ui::TextBox>(Name("SettingText", box), &page);
    const int x = box == input::kTriggerBox ? 162 : 226 + (box - input::kFirstOperationBox) * 54;
    b.SetBounds(at(x, 244, 50, 22));
    b.SetMaxLength(5);
    b.SetReadOnly(true);
    b.SetTooltip(box == input::kTriggerBox ? "触发键：按下按键，或右键选择" : "操作：按下按键，或右键选择");
    b.SetColours({}, kPageColour);
    b.onFocus = [this, box] {
      SettingCommand[2]->SetDefault(true);
      capture_->KeyTextIndex = box;
    };
    b.onFocusLost = [this] { SettingCommand[2]->SetDefault(false); };
    b.onKeyDown = [this, box](int vk) { return capture_->KeyDown(box, vk); };
    b.onChange = [this] { ApplyTextRule(); };
    b.onRightClick = [this, box] {
      SettingText[static_cast<std::size_t>(box)]->Focus();
      if (links_.showCaptureMenu) links_.showCaptureMenu(box);
    };
    SettingText[static_cast<std::size_t>(box)] = &b;
  }
  auto& equals = window.Add<ui::Label>("LabelKeyEquals", &page);
  equals.SetText("＝");
  equals.SetBounds(at(212, 247, 14, 18));
  equals.SetColours({}, kPageColour);

  struct ButtonLayout {
    int index;
    const char* caption;
    const char* tip;
    ui::Rect bounds;
  };
  const ButtonLayout buttons[] = {
      {1, "新建", "", at(106, 312, 50, 22)},
      {2, "添加", "", at(162, 276, 58, 24)},
      {3, "↑", "向上挪动该项", at(226, 276, 32, 24)},
      {4, "↓", "向下挪动该项", at(262, 276, 32, 24)},
      {5, "清空", "清空该设置列表", at(298, 276, 50, 24)},
      {6, "修改", "修改选中行", at(352, 276, 50, 24)},
      {7, "删除", "删除选中行", at(406, 276, 50, 24)},
      {8, "保存", "保存该设置列表", at(460, 276, 50, 24)},
      {9, "另存为", "列表另存为", at(514, 276, 62, 24)},
  };
  for (const auto& button : buttons) {
    auto& b = window.Add<ui::Button>(Name("SettingCommand", button.index), &page);
    b.SetText(button.caption);
    if (*button.tip != '\0') b.SetTooltip(button.tip);
    b.SetBounds(button.bounds);
    const int index = button.index;
    b.onClick = [this, index] { SettingCommand_Click(index); };
    SettingCommand[static_cast<std::size_t>(index)] = &b;
  }

  Hint = &window.Add<ui::Label>("LabelKeyHint", &page);
  Hint->SetText("在左边框中按下触发键，在右边框中按下要执行的按键；右键点击按键框可选择鼠标、技能、延时等");
  Hint->SetBounds(at(162, 310, 446, 30));
  Hint->SetColours(ui::Colour::Rgb(90, 90, 90), kPageColour);
}

void KeyEditor::Tell(const std::string& text) {
  if (links_.dialogs != nullptr) {
    links_.dialogs->ShowMessage(text, kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
  }
}

bool KeyEditor::RowInUse(int row) const {
  const ui::ListBox& list = *SettingList[2];
  return row >= 0 && row < list.count() && !list.item(row).empty();
}

int KeyEditor::EntryCount() const {
  int n = 0;
  for (int row = 1; row <= kKeySlots; ++row) n += RowInUse(row) ? 1 : 0;
  return n;
}

void KeyEditor::ResetNameBox() {
  SettingText[1]->SetText(std::string(kSchemeNamePlaceholder));
  SettingCommand[1]->SetText(std::string(kCreate));
}

void KeyEditor::EmptyKeyBoxes(bool enable) {
  for (int box = input::kTriggerBox; box <= input::kLastCaptureBox; ++box) {
    SettingText[static_cast<std::size_t>(box)]->SetText("");
    SettingText[static_cast<std::size_t>(box)]->SetEnabled(enable);
  }
}

void KeyEditor::OpenPage() {
  ui::ListBox& schemes = *SettingList[1];
  std::string remembered;
  if (SettingList1Index > 0 && SettingList1Index < schemes.count()) remembered = schemes.item(SettingList1Index);

  const std::filesystem::path programDir = ProgramDir();
  schemes.Clear();
  for (auto& row : ListSchemes(programDir, SchemeKind::Key)) schemes.AddItem(std::move(row));
  std::error_code ec;
  if (std::filesystem::is_directory(SchemeFolder(programDir, SchemeKind::Key), ec)) ResetNameBox();

  // The loaded scheme stays loaded while its name is still listed; only its row may have moved
  // (another scheme was created or deleted), and its unsaved edits must survive that.
  int found = 0;
  if (SettingList1Index >= 1 && !remembered.empty()) {
    for (int row = 1; row < schemes.count(); ++row) {
      if (schemes.item(row) == remembered) {
        found = row;
        break;
      }
    }
  }
  if (found > 0) {
    SettingList1Index = found;
    schemes.Select(found);
    SettingText[1]->SetText(remembered);
    SettingCommand[1]->SetText(std::string(kRename));
    // The custom page writes UserTemp behind the editor's back: show what it wrote.
    if (remembered == kUserTempName) SettingList_DblClick(1);
  } else {
    SettingList[2]->Clear();
    SettingList1Index = 0;
    SettingList2Index = 0;
  }
  RefreshButtons();
  ApplyTextRule();
}

void KeyEditor::SettingList_DblClick(int index) {
  if (index == 2) {
    OpenEntry();
    RefreshButtons();
    ApplyTextRule();
    return;
  }
  if (index != 1) return;
  ui::ListBox& schemes = *SettingList[1];
  const int row = schemes.selected();
  if (row < 0) return;  // a double-click beside the rows
  SettingList1Index = row;
  SettingList2Index = 0;
  SettingList[2]->Clear();
  if (row == 0) {
    ResetNameBox();
  } else {
    const std::string name = schemes.item(row);
    CurrentIniFile.Set(SchemeFile(ProgramDir(), SchemeKind::Key, name));
    KeySchemeLoad load = LoadKeyScheme(CurrentIniFile);
    SettingList[2]->AddItem(std::string(kKeyEntriesHeader));
    for (auto& entry : load.rows) SettingList[2]->AddItem(std::move(entry));
    EmptyKeyBoxes(EntryCount() < kKeySlots);
    SettingText[1]->SetText(name);
    SettingCommand[1]->SetText(std::string(kRename));
  }
  RefreshButtons();
  ApplyTextRule();
}

bool KeyEditor::LoadSchemeNamed(const std::string& name) {
  OpenPage();
  ui::ListBox& schemes = *SettingList[1];
  int found = 0;
  for (int row = 1; row < schemes.count() && found == 0; ++row) {
    if (schemes.item(row) == name) found = row;
  }
  for (int row = 1; row < schemes.count() && found == 0; ++row) {
    if (SameFileName(schemes.item(row), name)) found = row;
  }
  if (found == 0) return false;
  schemes.Select(found);
  SettingList_DblClick(1);
  return true;
}

void KeyEditor::SettingList_KeyDown(int index, int key, int shift) {
  if (key != kDeleteKey || shift != 0) return;
  if (index == 1) DeleteScheme();
  else if (index == 2) DeleteEntry();
  RefreshButtons();
  ApplyTextRule();
}

void KeyEditor::RefreshButtons() {
  const ui::ListBox& entries = *SettingList[2];
  if (entries.count() == 0) {
    for (int i = 3; i <= 9; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
    EmptyKeyBoxes(false);
    SettingCommand[2]->SetText(std::string(kAdd));
    return;
  }
  for (int i = 3; i <= 9; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(true);
  const int selected = entries.selected();
  const bool onEntry = selected >= 1;
  if (!onEntry) {
    SettingCommand[6]->SetEnabled(false);
    SettingCommand[7]->SetEnabled(false);
  }
  // Row 1 never moves up into the header row.
  if (!onEntry || !RowInUse(selected - 2)) SettingCommand[3]->SetEnabled(false);
  if (!onEntry || !RowInUse(selected + 1)) SettingCommand[4]->SetEnabled(false);
  // No row selected while a new entry is composed is no change of row: the boxes keep what was captured.
  if (selected == SettingList2Index || (selected < 0 && SettingList2Index == 0)) return;
  EmptyKeyBoxes(!RowInUse(kKeySlots));
  SettingCommand[2]->SetText(std::string(kAdd));
}

void KeyEditor::ApplyTextRule() {
  SettingCommand[1]->SetEnabled(SchemeNameTyped(SettingText[1]->text()));
  bool anyOperation = false;
  for (int box = input::kFirstOperationBox; box <= input::kLastCaptureBox; ++box) {
    anyOperation = anyOperation || !SettingText[static_cast<std::size_t>(box)]->text().empty();
  }
  SettingCommand[2]->SetEnabled(!SettingText[input::kTriggerBox]->text().empty() && anyOperation);
}

void KeyEditor::SettingCommand_Click(int index) {
  switch (index) {
    case 1: CreateOrRename(); break;
    case 2: AddOrModify(); break;
    case 3: Move(-1); break;
    case 4: Move(1); break;
    case 5: ClearList(); break;
    case 6:
      if (SettingList[2]->selected() >= 1) OpenEntry();
      break;
    case 7: DeleteEntry(); break;
    case 8: Save(); break;
    case 9: SaveAs(); break;
    default: return;
  }
  RefreshButtons();
  ApplyTextRule();
}

void KeyEditor::CreateOrRename() {
  const std::string name = SettingText[1]->text();
  if (!SchemeNameTyped(name)) return;
  const std::filesystem::path programDir = ProgramDir();
  if (auto problem = CheckSchemeName(name)) {
    // A "\" would address a folder below the scheme folder, a device name no file at all.
    Tell(*problem);
  } else if (SchemeFileExists(programDir, SchemeKind::Key, name)) {
    Tell(SchemeExistsMessage(name));
  } else {
    if (SettingCommand[1]->text() == kRename) {
      const ui::ListBox& schemes = *SettingList[1];
      if (SettingList1Index > 0 && SettingList1Index < schemes.count()) {
        RenameSchemeFile(programDir, SchemeKind::Key, schemes.item(SettingList1Index), name);
      }
    } else {
      CreateSchemeFile(programDir, SchemeKind::Key, name);
    }
    OpenPage();
    ResetNameBox();
  }
  SettingList[1]->Focus();
}

void KeyEditor::AddOrModify() {
  ui::ListBox& entries = *SettingList[2];
  if (entries.count() == 0) return;
  const std::string triggerName = SettingText[input::kTriggerBox]->text();
  const int trigger = input::KeyNameToCode(triggerName);
  std::string stored = "," + std::to_string(trigger) + ",";
  for (int box = input::kFirstOperationBox; box <= input::kLastCaptureBox; ++box) {
    const int code = input::KeyNameToCode(SettingText[static_cast<std::size_t>(box)]->text());
    if (code > 0) stored += std::to_string(code) + ",";
  }
  std::string shown = input::StoredToShown(stored);
  if (shown.empty()) return;  // not a key that can trigger a shortcut

  bool modify = SettingCommand[2]->text() == kModify && SettingList2Index >= 1 && SettingList2Index < entries.count();
  const int last = std::min(entries.count() - 1, kKeySlots);
  for (int row = 1; row <= last; ++row) {
    // Only the entry being modified may keep its own trigger; a new entry is checked against all.
    if (modify && row == SettingList2Index) continue;
    if (TriggerCodeOfShown(entries.item(row)) != trigger) continue;
    if (links_.dialogs == nullptr ||
        links_.dialogs->ShowMessage("[" + triggerName + "]的快捷键已经存在，是否覆盖？", kNoticeTitle,
                                    MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes) {
      return;
    }
    modify = true;
    SettingCommand[2]->SetText(std::string(kModify));
    SettingList2Index = row;
    break;
  }
  if (modify) {
    entries.SetItem(SettingList2Index, std::move(shown));
    SettingCommand[2]->SetText(std::string(kAdd));
  } else {
    if (EntryCount() >= kKeySlots) return;
    entries.AddItem(std::move(shown));  // after the last entry
  }
  EmptyKeyBoxes(EntryCount() < kKeySlots);
  entries.Focus();
}

void KeyEditor::OpenEntry() {
  const ui::ListBox& entries = *SettingList[2];
  const int row = entries.selected();
  if (row < 0) return;
  SettingList2Index = row;
  if (row == 0) {
    if (RowInUse(kKeySlots)) {
      EmptyKeyBoxes(false);
      Tell("每个列表最多设置20个快捷键！");
    } else {
      EmptyKeyBoxes(true);
    }
    SettingCommand[2]->SetText(std::string(kAdd));
    return;
  }
  EmptyKeyBoxes(true);
  int box = input::kTriggerBox;
  int taken = 0;
  for (int code : StoredCodes(input::ShownToStored(entries.item(row)))) {
    if (++taken > 8 || box > input::kLastCaptureBox) break;
    const std::string name = input::KeyCodeToName(code);
    if (name.empty()) continue;
    SettingText[static_cast<std::size_t>(box++)]->SetText(name);
  }
  SettingCommand[2]->SetText(std::string(kModify));
}

void KeyEditor::Move(int direction) {
  ui::ListBox& entries = *SettingList[2];
  const int row = entries.selected();
  if (row < 1) return;
  const int other = row + direction;
  if (direction < 0 ? !RowInUse(row - 2) : !RowInUse(row + 1)) return;
  std::string moving = entries.item(row);
  entries.SetItem(row, entries.item(other));
  entries.SetItem(other, std::move(moving));
  entries.Select(other);
}

void KeyEditor::ClearList() {
  SettingList[2]->Clear();
  SettingList[2]->AddItem(std::string(kKeyEntriesHeader));
}

void KeyEditor::DeleteEntry() {
  ui::ListBox& entries = *SettingList[2];
  const int row = entries.selected();
  if (row < 1) return;
  if (links_.dialogs != nullptr &&
      links_.dialogs->ShowMessage("确认删除？", "删除快捷键", MessageButtons::YesNo, MessageIcon::Question) ==
          MessageAnswer::Yes) {
    entries.RemoveItem(row);
    EmptyKeyBoxes(true);
    SettingCommand[2]->SetText(std::string(kAdd));
    SettingList2Index = 0;
  }
  entries.Focus();
}

void KeyEditor::DeleteScheme() {
  ui::ListBox& schemes = *SettingList[1];
  const int row = schemes.selected();
  if (row < 1) return;
  if (links_.dialogs != nullptr &&
      links_.dialogs->ShowMessage("确认删除？", "删除快捷键设置列表", MessageButtons::YesNo, MessageIcon::Question) ==
          MessageAnswer::Yes) {
    DeleteSchemeFile(ProgramDir(), SchemeKind::Key, schemes.item(row));
    OpenPage();
    ResetNameBox();
  }
  schemes.Focus();
}

void KeyEditor::Save() {
  if (!CurrentIniFile.IsSet()) return;
  const auto rows = SettingList[2]->texts();
  const std::vector<std::string> entries(rows.begin() + (rows.empty() ? 0 : 1), rows.end());
  if (!SaveKeyScheme(CurrentIniFile, entries, false)) {
    Tell("保存失败：无法写入文件 " + Utf8FromPath(CurrentIniFile.path()));
  }
}

void KeyEditor::SaveAs() {
  if (links_.dialogs == nullptr) return;
  const std::filesystem::path folder = SchemeFolder(ProgramDir(), SchemeKind::Key);
  std::error_code ec;
  const std::string start = std::filesystem::exists(folder, ec) ? Utf8FromPath(folder) : std::string(kMyComputer);
  auto chosen = links_.dialogs->PickFile("Drakmoor改键列表(*.ini)|*.ini", "改键方案另存为：", start, false);
  if (!chosen || chosen->empty() || *chosen == start) return;
  auto target = SaveAsTarget(*chosen, *links_.dialogs);
  if (!target) return;
  CurrentIniFile.Set(*target);
  const auto rows = SettingList[2]->texts();
  const std::vector<std::string> entries(rows.begin() + (rows.empty() ? 0 : 1), rows.end());
  if (!SaveKeyScheme(CurrentIniFile, entries, true)) {
    Tell("保存失败：无法写入文件 " + Utf8FromPath(CurrentIniFile.path()));
  }
}

}  // namespace velkhorn::settings
