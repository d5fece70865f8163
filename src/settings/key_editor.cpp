#include "settings/key_editor.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "input/entries.h"
#include "input/key_names.h"
#include "settings/scheme_files.h"

namespace velkhorn::settings {
namespace {

constexpr std::string_view kNoticeTitle = "友情提示";
constexpr std::string_view kAdd = "添加";
constexpr std::string_view kModify = "修改";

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

const SchemeEditor::Page kKeyPage{
    .kind = SchemeKind::Key,
    .schemeList = 1,
    .nameBox = 1,
    .firstCommand = 1,
    .firstItemRow = 1,
    .applyCaption = kAdd,
    .removeCaption = "删除",
    .removeTip = "删除选中行",
    .deleteSchemeTitle = "删除快捷键设置列表",
    .saveAsFilter = "Drakmoor改键列表(*.ini)|*.ini",
    .saveAsTitle = "改键方案另存为：",
};

}  // namespace

KeyEditor::KeyEditor(ui::Window& window, ui::Frame& page, Links links)
    : SchemeEditor(kKeyPage, links),
      showCaptureMenu_(std::move(links.showCaptureMenu)),
      activeScheme_(links.activeScheme) {
  BuildControls(window, page);
  input::KeyCapture::Boxes boxes{};
  for (int i = input::kTriggerBox; i <= input::kLastCaptureBox; ++i) boxes[static_cast<std::size_t>(i)] = SettingText[static_cast<std::size_t>(i)];
  capture_ = std::make_unique<input::KeyCapture>(boxes, [this] { ApplyTextRule(); });
  SetFocusRecord(&capture_->KeyTextIndex);
  ResetNameBox();
  EmptyKeyBoxes(false);
  for (int i = 1; i <= 9; ++i) SettingCommand[static_cast<std::size_t>(i)]->SetEnabled(false);
}

void KeyEditor::BuildControls(ui::Window& window, ui::Frame& page) {
  BuildLists(window, page);
  BuildNameBox(window, page);
  BuildKeyBoxes(window, page);
  BuildButtons(window, page);

  Hint = &BuildHint(window, page, "LabelKeyHint",
                    "在左边框中按下触发键，在右边框中按下要执行的按键；右键点击按键框可选择鼠标、技能、延时等");

  SettingList[1] = &SchemeList();
  SettingList[2] = &RowList();
  SettingText[1] = &NameBox();
  for (int k = 1; k <= 9; ++k) SettingCommand[static_cast<std::size_t>(k)] = &Command(k);
}

void KeyEditor::BuildKeyBoxes(ui::Window& window, ui::Frame& page) {
  for (int box = input::kTriggerBox; box <= input::kLastCaptureBox; ++box) {
    auto& b = window.Add<ui::TextBox>(ControlName("SettingText", box), &page);
    const int x = box == input::kTriggerBox ? 162 : 226 + (box - input::kFirstOperationBox) * 54;
    b.SetBounds(At(page, x, 244, 50, 22));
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
      if (showCaptureMenu_) showCaptureMenu_(box);
    };
    SettingText[static_cast<std::size_t>(box)] = &b;
  }
  auto& equals = window.Add<ui::Label>("LabelKeyEquals", &page);
  equals.SetText("＝");
  equals.SetBounds(At(page, 212, 247, 14, 18));
  equals.SetColours({}, kPageColour);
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

void KeyEditor::EmptyKeyBoxes(bool enable) {
  for (int box = input::kTriggerBox; box <= input::kLastCaptureBox; ++box) {
    SettingText[static_cast<std::size_t>(box)]->SetText("");
    SettingText[static_cast<std::size_t>(box)]->SetEnabled(enable);
  }
}

void KeyEditor::LoadRows() {
  KeySchemeLoad load = LoadKeyScheme(CurrentIniFile);
  SettingList[2]->AddItem(std::string(kKeyEntriesHeader));
  for (auto& entry : load.rows) SettingList[2]->AddItem(std::move(entry));
  EmptyKeyBoxes(EntryCount() < kKeySlots);
}

void KeyEditor::KeptLoaded(const std::string& name) {
  if (name == kUserTempName) SettingList_DblClick(1);
}

void KeyEditor::PublishRows() {
  if (activeScheme_ == nullptr) return;
  const std::vector<std::string> rows = SettingList[2]->texts();
  // Row 0 is the header "新建快捷键"; the entries follow it.
  activeScheme_->Update(std::span(rows).subspan(rows.empty() ? 0 : 1));
}

void KeyEditor::RefreshRowEditor(bool hasRows) {
  if (!hasRows) {
    EmptyKeyBoxes(false);
    SettingCommand[2]->SetText(std::string(kAdd));
    return;
  }
  const int selected = SettingList[2]->selected();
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

void KeyEditor::ApplyRowTextRule() {
  bool anyOperation = false;
  for (int box = input::kFirstOperationBox; box <= input::kLastCaptureBox; ++box) {
    anyOperation = anyOperation || !SettingText[static_cast<std::size_t>(box)]->text().empty();
  }
  SettingCommand[2]->SetEnabled(!SettingText[input::kTriggerBox]->text().empty() && anyOperation);
}

void KeyEditor::ApplyRow() {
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
    if (!Ask("[" + triggerName + "]的快捷键已经存在，是否覆盖？", kNoticeTitle)) return;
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

void KeyEditor::OpenRow() {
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

void KeyEditor::MoveRow(int direction) {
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

void KeyEditor::ClearRows() {
  SettingList[2]->Clear();
  SettingList[2]->AddItem(std::string(kKeyEntriesHeader));
}

void KeyEditor::RemoveRow() {
  ui::ListBox& entries = *SettingList[2];
  const int row = entries.selected();
  if (row < 1) return;
  if (Ask("确认删除？", "删除快捷键")) {
    entries.RemoveItem(row);
    EmptyKeyBoxes(true);
    SettingCommand[2]->SetText(std::string(kAdd));
    SettingList2Index = 0;
  }
  entries.Focus();
}

bool KeyEditor::WriteRows(bool saveAs) {
  const auto rows = SettingList[2]->texts();
  const std::vector<std::string> entries(rows.begin() + (rows.empty() ? 0 : 1), rows.end());
  // Save leaves out the filler of a forbid entry, Save As keeps it.
  return SaveKeyScheme(CurrentIniFile, entries, saveAs);
}

}  // namespace velkhorn::settings
