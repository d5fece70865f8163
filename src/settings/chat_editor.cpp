#include "settings/chat_editor.h"

#include <utility>

#include "input/key_capture.h"
#include "settings/scheme_files.h"

namespace velkhorn::settings {
namespace {

constexpr int kLastLine = kChatLines - 1;

// "Alt＋" + the digit of line `row` (Alt＋1 ... Alt＋9, Alt＋0).
std::string LineLabel(int row) { return "Alt＋" + std::to_string((row + 1) % 10); }

const SchemeEditor::Page kChatPage{
    .kind = SchemeKind::Chat,
    .schemeList = 3,
    .nameBox = 10,
    .firstCommand = 10,
    .firstItemRow = 0,
    .applyCaption = "修改",
    .removeCaption = "清除",
    .removeTip = "清除选中行",
    .deleteSchemeTitle = "删除喊话设置列表",
    .saveAsFilter = "Drakmoor喊话列表(*.ini)|*.ini",
    .saveAsTitle = "喊话方案另存为：",
};

}  // namespace

ChatEditor::ChatEditor(ui::Window& window, ui::Frame& page, Links links)
    : SchemeEditor(kChatPage, links), activeScheme_(links.activeScheme) {
  SetFocusRecord(links.keyTextIndex);
  BuildControls(window, page);
  ResetNameBox();
  CloseLine();
  for (int i = 10; i <= 18; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
}

void ChatEditor::BuildControls(ui::Window& window, ui::Frame& page) {
  BuildLists(window, page);
  BuildNameBox(window, page);
  BuildLineBoxes(window, page);
  BuildButtons(window, page);

  BuildHint(window, page, "LabelChatHint", "游戏中按 Alt＋数字键 发送对应的喊话；双击一行修改它的内容");

  SettingList[3] = &SchemeList();
  SettingList[4] = &RowList();
  SettingText[10] = &NameBox();
  for (int k = 1; k <= 9; ++k) SettingCommand[static_cast<std::size_t>(9 + k)] = &Command(k);
}

void ChatEditor::BuildLineBoxes(ui::Window& window, ui::Frame& page) {
  auto& key = window.Add<ui::TextBox>("SettingText(11)", &page);
  key.SetBounds(At(page, 162, 244, 56, 22));
  key.SetMaxLength(5);
  key.SetReadOnly(true);
  key.SetColours({}, kPageColour);
  auto& text = window.Add<ui::TextBox>("SettingText(12)", &page);
  text.SetBounds(At(page, 222, 244, 386, 22));
  text.SetMaxLength(kChatTextMax);
  text.SetColours({}, kPageColour);
  for (int i = 11; i <= 12; ++i) {
    ui::TextBox& box = i == 11 ? key : text;
    box.onFocus = [this, i] {
      SettingCommand[11]->SetDefault(true);
      NoteFocus(i);
    };
    box.onFocusLost = [this] { SettingCommand[11]->SetDefault(false); };
    box.onChange = [this] { ApplyTextRule(); };
    box.onKeyDown = [this, i](int vk) {
      if (vk != input::kEnterKey) return false;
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
}

// Box 11 only ever shows a line's key: it is never enabled.
void ChatEditor::CloseLine() {
  SettingText[11]->SetText("");
  SettingText[12]->SetText("");
  SettingText[11]->SetEnabled(false);
  SettingText[12]->SetEnabled(false);
}

void ChatEditor::LoadRows() {
  for (auto& line : LoadChatScheme(CurrentIniFile)) SettingList[4]->AddItem(std::move(line));
  CloseLine();
}

void ChatEditor::PublishRows() {
  if (activeScheme_ == nullptr) return;
  std::vector<std::string> texts;
  for (const std::string& row : Rows()) texts.push_back(ChatRowText(row));
  activeScheme_->Update(texts);
}

void ChatEditor::RefreshRowEditor(bool hasRows) {
  if (!hasRows) {
    CloseLine();
    return;
  }
  const int selected = SettingList[4]->selected();
  if (selected < 0) {
    for (int i : {12, 13, 15, 16}) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
  }
  if (selected == 0) SettingCommand[12]->SetEnabled(false);
  if (selected == kLastLine) SettingCommand[13]->SetEnabled(false);
  if (selected == SettingList4Index) return;
  CloseLine();
}

void ChatEditor::ApplyRowTextRule() {
  SettingCommand[11]->SetEnabled(!SettingText[11]->text().empty() && !SettingText[12]->text().empty());
}

void ChatEditor::OpenRow() {
  const ui::ListBox& lines = *SettingList[4];
  const int row = lines.selected();
  if (row < 0 || row > kLastLine) return;
  SettingList4Index = row;
  SettingText[11]->SetText(LineLabel(row));
  SettingText[12]->SetText(ChatRowText(lines.item(row)));
  SettingText[12]->SetEnabled(true);
}

void ChatEditor::ApplyRow() {
  ui::ListBox& lines = *SettingList[4];
  lines.Focus();
  const std::string label = SettingText[11]->text();
  for (int row = 0; row <= kLastLine && row < lines.count(); ++row) {
    if (label != LineLabel(row)) continue;
    lines.SetItem(row, ChatRowPrefix(row) + SettingText[12]->text());
    lines.Select(row);
    break;
  }
  CloseLine();
}

void ChatEditor::MoveRow(int direction) {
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

void ChatEditor::ClearRows() {
  ui::ListBox& lines = *SettingList[4];
  for (int row = 0; row < lines.count(); ++row) lines.SetItem(row, ChatRowPrefix(row));
}

void ChatEditor::RemoveRow() {
  ui::ListBox& lines = *SettingList[4];
  const int row = lines.selected();
  if (row < 0 || row > kLastLine) return;
  if (Ask("确认清除？", "清除喊话快捷键")) {
    lines.SetItem(row, ChatRowPrefix(row));
    CloseLine();
  }
  lines.Focus();
}

bool ChatEditor::WriteRows(bool /*saveAs*/) { return SaveChatScheme(CurrentIniFile, Rows()); }

}  // namespace velkhorn::settings
