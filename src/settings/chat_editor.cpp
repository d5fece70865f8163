#include "settings/chat_editor.h"

#include <system_error>
#include <utility>

#include "settings/key_editor.h"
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
constexpr std::string_view kMyComputer = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
constexpr int kLastLine = kChatLines - 1;

std::string Name(const char* base, int index) { return std::string(base) + "(" + std::to_string(index) + ")"; }

// "Alt＋" + the digit of line `row` (Alt＋1 ... Alt＋9, Alt＋0).
std::string LineLabel(int row) { return "Alt＋" + std::to_string((row + 1) % 10); }

}  // namespace

ChatEditor::ChatEditor(ui::Window& window, ui::Frame& page, Links links) : links_(std::move(links)) {
  BuildControls(window, page);
  ResetNameBox();
  for (int i = 11; i <= 12; ++i) {
    SettingText[static_cast<std::size_t>(i)]->SetText("");
    SettingText[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  for (int i = 10; i <= 18; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
}

void ChatEditor::BuildControls(ui::Window& window, ui::Frame& page) {
  const int ox = page.bounds().left, oy = page.bounds().top;
  auto at = [ox, oy](int x, int y, int w, int h) { return ui::Rect{ox + x, oy + y, ox + x + w, oy + y + h}; };

  for (int i = 3; i <= 4; ++i) {
    auto& list = window.Add<ui::ListBox>(Name("SettingList", i), &page);
    list.SetBounds(i == 3 ? at(6, 4, 150, 302) : at(162, 4, 446, 232));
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
      RefreshButtons();
      ApplyTextRule();
      if (SettingList[static_cast<std::size_t>(i)]->selected() > 0 && links_.showListMenu) links_.showListMenu(i);
    };
    SettingList[static_cast<std::size_t>(i)] = &list;
  }

  auto setIndex = [this](int value) {
    if (links_.keyTextIndex != nullptr) *links_.keyTextIndex = value;
  };
  auto& name = window.Add<ui::TextBox>("SettingText(10)", &page);
  name.SetBounds(at(6, 312, 96, 22));
  name.SetMaxLength(kSchemeNameMax);
  name.SetTooltip(std::string(kSchemeNamePlaceholder));
  name.SetColours({}, kPageColour);
  name.onFocus = [this, setIndex] {
    if (SettingText[10]->text() == kSchemeNamePlaceholder) SettingText[10]->SetText("");
    SettingCommand[10]->SetDefault(true);
    setIndex(0);
    ApplyTextRule();
  };
  name.onFocusLost = [this] {
    if (SettingText[10]->text().empty()) SettingText[10]->SetText(std::string(kSchemeNamePlaceholder));
    SettingCommand[10]->SetDefault(false);
    ApplyTextRule();
  };
  name.onChange = [this] { ApplyTextRule(); };
  name.onKeyDown = [this](int vk) {
    if (vk != 13) return false;
    if (SettingCommand[10]->enabled()) SettingCommand_Click(10);
    return true;
  };
  SettingText[10] = &name;

  auto& key = window.Add<ui::TextBox>("SettingText(11)", &page);
  key.SetBounds(at(162, 244, 56, 22));
  key.SetMaxLength(5);
  key.SetReadOnly(true);
  key.SetColours({}, kPageColour);
  auto& text = window.Add<ui::TextBox>("SettingText(12)", &page);
  text.SetBounds(at(222, 244, 386, 22));
  text.SetMaxLength(kChatTextMax);
  text.SetColours({}, kPageColour);
  for (int i = 11; i <= 12; ++i) {
    ui::TextBox& box = i == 11 ? key : text;
    box.onFocus = [this, setIndex, i] {
      SettingCommand[11]->SetDefault(true);
      setIndex(i);
    };
    box.onFocusLost = [this] { SettingCommand[11]->SetDefault(false); };
    box.onChange = [this] { ApplyTextRule(); };
    box.onKeyDown = [this, i](int vk) {
      if (vk != 13) return false;
      if (i == 11) {
        SettingText[12]->Focus();
      } else if (SettingCommand[11]->enabled()) {
        SettingCommand_Click(11);  // Enter presses the default button
      }
      return true;
    };
  }
  SettingText[11] = &key;
  SettingText[12] = &text;

  struct ButtonLayout {
    int index;
    const char* caption;
    const char* tip;
    ui::Rect bounds;
  };
  const ButtonLayout buttons[] = {
      {10, "新建", "", at(106, 312, 50, 22)},
      {11, "修改", "", at(162, 276, 58, 24)},
      {12, "↑", "向上挪动该项", at(226, 276, 32, 24)},
      {13, "↓", "向下挪动该项", at(262, 276, 32, 24)},
      {14, "清空", "清空该设置列表", at(298, 276, 50, 24)},
      {15, "修改", "修改选中行", at(352, 276, 50, 24)},
      {16, "清除", "清除选中行", at(406, 276, 50, 24)},
      {17, "保存", "保存该设置列表", at(460, 276, 50, 24)},
      {18, "另存为", "列表另存为", at(514, 276, 62, 24)},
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

  auto& hint = window.Add<ui::Label>("LabelChatHint", &page);
  hint.SetText("游戏中按 Alt＋数字键 发送对应的喊话；双击一行修改它的内容");
  hint.SetBounds(at(162, 310, 446, 30));
  hint.SetColours(ui::Colour::Rgb(90, 90, 90), kPageColour);
}

void ChatEditor::Tell(const std::string& text) {
  if (links_.dialogs != nullptr) {
    links_.dialogs->ShowMessage(text, kNoticeTitle, MessageButtons::Ok, MessageIcon::Information);
  }
}

void ChatEditor::ResetNameBox() {
  SettingText[10]->SetText(std::string(kSchemeNamePlaceholder));
  SettingCommand[10]->SetText(std::string(kCreate));
}

void ChatEditor::CloseLine() {
  SettingText[11]->SetText("");
  SettingText[12]->SetText("");
  SettingText[11]->SetEnabled(false);
  SettingText[12]->SetEnabled(false);
}

void ChatEditor::OpenPage() {
  ui::ListBox& schemes = *SettingList[3];
  std::string remembered;
  if (SettingList3Index > 0 && SettingList3Index < schemes.count()) remembered = schemes.item(SettingList3Index);

  const std::filesystem::path programDir = ProgramDir();
  schemes.Clear();
  for (auto& row : ListSchemes(programDir, SchemeKind::Chat)) schemes.AddItem(std::move(row));
  std::error_code ec;
  if (std::filesystem::is_directory(SchemeFolder(programDir, SchemeKind::Chat), ec)) ResetNameBox();

  // As on the key page: the loaded scheme stays while its name is listed, wherever its row now is.
  int found = 0;
  if (SettingList3Index >= 1 && !remembered.empty()) {
    for (int row = 1; row < schemes.count(); ++row) {
      if (schemes.item(row) == remembered) {
        found = row;
        break;
      }
    }
  }
  if (found > 0) {
    SettingList3Index = found;
    schemes.Select(found);
    SettingText[10]->SetText(remembered);
    SettingCommand[10]->SetText(std::string(kRename));
  } else {
    SettingList[4]->Clear();
    SettingList3Index = 0;
    SettingList4Index = 0;
  }
  RefreshButtons();
  ApplyTextRule();
}

void ChatEditor::SettingList_DblClick(int index) {
  if (index == 4) {
    OpenLine();
    RefreshButtons();
    ApplyTextRule();
    return;
  }
  if (index != 3) return;
  ui::ListBox& schemes = *SettingList[3];
  const int row = schemes.selected();
  if (row < 0) return;
  SettingList3Index = row;
  SettingList4Index = 0;
  SettingList[4]->Clear();
  if (row == 0) {
    ResetNameBox();
  } else {
    const std::string name = schemes.item(row);
    CurrentIniFile.Set(SchemeFile(ProgramDir(), SchemeKind::Chat, name));
    for (auto& line : LoadChatScheme(CurrentIniFile)) SettingList[4]->AddItem(std::move(line));
    CloseLine();
    SettingText[10]->SetText(name);
    SettingCommand[10]->SetText(std::string(kRename));
  }
  RefreshButtons();
  ApplyTextRule();
}

bool ChatEditor::LoadSchemeNamed(const std::string& name) {
  OpenPage();
  ui::ListBox& schemes = *SettingList[3];
  int found = 0;
  for (int row = 1; row < schemes.count() && found == 0; ++row) {
    if (schemes.item(row) == name) found = row;
  }
  for (int row = 1; row < schemes.count() && found == 0; ++row) {
    if (SameFileName(schemes.item(row), name)) found = row;
  }
  if (found == 0) return false;
  schemes.Select(found);
  SettingList_DblClick(3);
  return true;
}

void ChatEditor::SettingList_KeyDown(int index, int key, int shift) {
  if (key != kDeleteKey || shift != 0) return;
  if (index == 3) DeleteScheme();
  else if (index == 4) ClearLine();
  RefreshButtons();
  ApplyTextRule();
}

void ChatEditor::RefreshButtons() {
  const ui::ListBox& lines = *SettingList[4];
  if (lines.count() == 0) {
    for (int i = 12; i <= 18; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
    CloseLine();
    return;
  }
  for (int i = 12; i <= 18; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(true);
  const int selected = lines.selected();
  if (selected < 0) {
    for (int i : {12, 13, 15, 16}) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  if (selected == 0) SettingCommand[12]->SetEnabled(false);
  if (selected == kLastLine) SettingCommand[13]->SetEnabled(false);
  if (selected == SettingList4Index) return;
  CloseLine();
}

void ChatEditor::ApplyTextRule() {
  SettingCommand[10]->SetEnabled(SchemeNameTyped(SettingText[10]->text()));
  SettingCommand[11]->SetEnabled(!SettingText[11]->text().empty() && !SettingText[12]->text().empty());
}

void ChatEditor::SettingCommand_Click(int index) {
  switch (index) {
    case 10: CreateOrRename(); break;
    case 11: ApplyLine(); break;
    case 12: Move(-1); break;
    case 13: Move(1); break;
    case 14: ClearAll(); break;
    case 15:
      if (SettingList[4]->selected() >= 0) OpenLine();
      break;
    case 16: ClearLine(); break;
    case 17: Save(); break;
    case 18: SaveAs(); break;
    default: return;
  }
  RefreshButtons();
  ApplyTextRule();
}

void ChatEditor::CreateOrRename() {
  const std::string name = SettingText[10]->text();
  if (!SchemeNameTyped(name)) return;
  const std::filesystem::path programDir = ProgramDir();
  if (auto problem = CheckSchemeName(name)) {
    Tell(*problem);
  } else if (SchemeFileExists(programDir, SchemeKind::Chat, name)) {
    Tell(SchemeExistsMessage(name));
  } else {
    if (SettingCommand[10]->text() == kRename) {
      const ui::ListBox& schemes = *SettingList[3];
      if (SettingList3Index > 0 && SettingList3Index < schemes.count()) {
        RenameSchemeFile(programDir, SchemeKind::Chat, schemes.item(SettingList3Index), name);
      }
    } else {
      CreateSchemeFile(programDir, SchemeKind::Chat, name);
    }
    OpenPage();
    ResetNameBox();
  }
  SettingList[3]->Focus();
}

void ChatEditor::OpenLine() {
  const ui::ListBox& lines = *SettingList[4];
  const int row = lines.selected();
  if (row < 0 || row > kLastLine) return;
  SettingList4Index = row;
  SettingText[11]->SetText(LineLabel(row));
  SettingText[12]->SetText(ChatRowText(lines.item(row)));
  SettingText[12]->SetEnabled(true);
}

void ChatEditor::ApplyLine() {
  ui::ListBox& lines = *SettingList[4];
  lines.Focus();
  const std::string label = SettingText[11]->text();
  for (int row = 0; row <= kLastLine && row < lines.count(); ++row) {
    if (label != LineLabel(row)) continue;
    lines.SetItem(row, ChatRowPrefix(row) + SettingText[12]->text());
    lines.Select(row);
    break;
  }
  SettingText[11]->SetText("");
  SettingText[12]->SetText("");
  SettingText[12]->SetEnabled(false);
}

void ChatEditor::Move(int direction) {
  ui::ListBox& lines = *SettingList[4];
  const int row = lines.selected();
  const int other = row + direction;
  if (row < 0 || other < 0 || other > kLastLine || other >= lines.count()) return;
  // Each row keeps its own key; the texts change places.
  const std::string text = ChatRowText(lines.item(row));
  lines.SetItem(row, ChatRowPrefix(row) + ChatRowText(lines.item(other)));
  lines.SetItem(other, ChatRowPrefix(other) + text);
  lines.Select(other);
}

void ChatEditor::ClearAll() {
  ui::ListBox& lines = *SettingList[4];
  for (int row = 0; row < lines.count(); ++row) lines.SetItem(row, ChatRowPrefix(row));
}

void ChatEditor::ClearLine() {
  ui::ListBox& lines = *SettingList[4];
  const int row = lines.selected();
  if (row < 0 || row > kLastLine) return;
  if (links_.dialogs != nullptr &&
      links_.dialogs->ShowMessage("确认清除？", "清除喊话快捷键", MessageButtons::YesNo, MessageIcon::Question) ==
          MessageAnswer::Yes) {
    lines.SetItem(row, ChatRowPrefix(row));
    SettingText[11]->SetText("");
    SettingText[12]->SetText("");
    SettingText[12]->SetEnabled(false);
  }
  lines.Focus();
}

void ChatEditor::DeleteScheme() {
  ui::ListBox& schemes = *SettingList[3];
  const int row = schemes.selected();
  if (row < 1) return;
  if (links_.dialogs != nullptr &&
      links_.dialogs->ShowMessage("确认删除？", "删除喊话设置列表", MessageButtons::YesNo, MessageIcon::Question) ==
          MessageAnswer::Yes) {
    DeleteSchemeFile(ProgramDir(), SchemeKind::Chat, schemes.item(row));
    OpenPage();
    ResetNameBox();
  }
  schemes.Focus();
}

void ChatEditor::Save() {
  if (!CurrentIniFile.IsSet()) return;
  if (!SaveChatScheme(CurrentIniFile, Rows())) Tell("保存失败：无法写入文件 " + Utf8FromPath(CurrentIniFile.path()));
}

void ChatEditor::SaveAs() {
  if (links_.dialogs == nullptr) return;
  const std::filesystem::path folder = SchemeFolder(ProgramDir(), SchemeKind::Chat);
  std::error_code ec;
  const std::string start = std::filesystem::exists(folder, ec) ? Utf8FromPath(folder) : std::string(kMyComputer);
  auto chosen = links_.dialogs->PickFile("Drakmoor喊话列表(*.ini)|*.ini", "喊话方案另存为：", start, false);
  if (!chosen || chosen->empty() || *chosen == start) return;
  auto target = SaveAsTarget(*chosen, *links_.dialogs);
  if (!target) return;
  CurrentIniFile.Set(*target);
  if (!SaveChatScheme(CurrentIniFile, Rows())) Tell("保存失败：无法写入文件 " + Utf8FromPath(CurrentIniFile.path()));
}

}  // namespace velkhorn::settings
