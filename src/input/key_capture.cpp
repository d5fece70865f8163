#include "input/key_capture.h"

#include <utility>

#include "input/entries.h"
#include "input/key_names.h"

namespace velkhorn::input {
namespace {

ui::MenuItem Item(std::string name, std::string caption) {
  ui::MenuItem item;
  item.name = std::move(name);
  item.caption = std::move(caption);
  return item;
}

std::string Indexed(std::string_view base, int index) { return std::string(base) + "(" + std::to_string(index) + ")"; }

// A sub-menu whose entries give consecutive codes, or the codes listed.
struct CodeEntry {
  const char* caption;
  int code;
};

template <std::size_t N>
ui::MenuItem CodeGroup(const char* name, const char* caption, const CodeEntry (&entries)[N],
                       const std::function<void(int)>& fill) {
  ui::MenuItem group = Item(name, caption);
  int i = 0;
  for (const auto& entry : entries) {
    ui::MenuItem item = Item(Indexed(name, ++i), entry.caption);
    const int code = entry.code;
    item.onClick = [fill, code] { fill(code); };
    group.children.push_back(std::move(item));
  }
  return group;
}

}  // namespace

KeyCapture::KeyCapture(const Boxes& boxes, std::function<void()> textChanged)
    : boxes_(boxes), textChanged_(std::move(textChanged)) {}

void KeyCapture::ClearForbidMarks() {
  for (int box = kFirstOperationBox; box <= kLastCaptureBox; ++box) {
    ui::TextBox* b = boxes_[static_cast<std::size_t>(box)];
    if (b != nullptr && b->text() == kForbidText) b->SetText("");
  }
}

bool KeyCapture::KeyDown(int box, int vk) {
  if (box < kTriggerBox || box > kLastCaptureBox) return false;
  if (vk == kEnterKey) {
    const int next = box == kLastCaptureBox ? kTriggerBox : box + 1;
    if (ui::TextBox* b = boxes_[static_cast<std::size_t>(next)]) b->Focus();
    return true;
  }
  ClearForbidMarks();
  const std::string name = KeyCodeToName(vk);
  if (!name.empty()) boxes_[static_cast<std::size_t>(box)]->SetText(name);
  if (textChanged_) textChanged_();
  return true;
}

void KeyCapture::FillCaptureBox(int code) {
  if (KeyTextIndex < kTriggerBox || KeyTextIndex > kLastCaptureBox) return;
  boxes_[static_cast<std::size_t>(KeyTextIndex)]->SetText(code == 0 ? std::string() : KeyCodeToName(code));
  ClearForbidMarks();
  if (textChanged_) textChanged_();
}

void KeyCapture::ForbidAll() {
  for (int box = kFirstOperationBox; box <= kLastCaptureBox; ++box) {
    boxes_[static_cast<std::size_t>(box)]->SetText(std::string(kForbidText));
  }
  if (textChanged_) textChanged_();
}

void KeyCapture::SetTrigger(int code) {
  boxes_[kTriggerBox]->SetText(KeyCodeToName(code));
  if (textChanged_) textChanged_();
}

ui::MenuItem BuildOperationMenu(std::function<void(int code)> fill, std::function<void()> forbidAll) {
  ui::MenuItem menu = Item(std::string(kOperationMenuName), "快捷键");
  auto& items = menu.children;

  ui::MenuItem clear = Item("QCNR", "清除内容");
  clear.onClick = [fill] { fill(0); };
  items.push_back(std::move(clear));
  ui::MenuItem forbid = Item("JZGJ", "禁止该键");
  forbid.onClick = [forbidAll] { forbidAll(); };
  items.push_back(std::move(forbid));

  static constexpr CodeEntry kMouse[] = {{"鼠标左键", kMouseLeft}, {"鼠标右键", kMouseRight}};
  items.push_back(CodeGroup("DJSB", "点击鼠标", kMouse, fill));
  static constexpr CodeEntry kSkills[] = {
      {"1技能-第二行第二个", 127}, {"2技能-第二行第三个", 128}, {"3技能-第二行第四个", 129},
      {"4技能-第三行第一个", 130}, {"5技能-第三行第二个", 131}, {"6技能-第三行第三个", 132},
      {"7技能-第三行第四个", 133}};
  items.push_back(CodeGroup("JNDJ", "左键点击英雄技能", kSkills, fill));
  static constexpr CodeEntry kDelays[] = {{"20毫秒(0.02秒)", 134},  {"40毫秒(0.04秒)", 135}, {"100毫秒(0.1秒)", 136},
                                          {"200毫秒(0.2秒)", 137}, {"500毫秒(0.5秒)", 138}, {"1秒", 139},
                                          {"2秒", 140},            {"5秒", 141}};
  items.push_back(CodeGroup("YSLB", "延时列表", kDelays, fill));
  static constexpr CodeEntry kPortraits[] = {{"一英雄", 150}, {"二英雄", 151}, {"三英雄", 152}};
  items.push_back(CodeGroup("YXTX", "移动鼠标到英雄头像", kPortraits, fill));
  static constexpr CodeEntry kExtended[] = {{"左键点3C光明回程点", 156}, {"左键点3C黑暗回程点", 157},
                                            {"左键点DOTA近卫总部", 158}, {"左键点DOTA天灾总部", 159},
                                            {"放下全部物品", kDropAll}};
  items.push_back(CodeGroup("KZJ", "扩展键", kExtended, fill));
  static constexpr CodeEntry kShift[] = {{"H", kShiftH}, {"按下", kShiftDown}, {"送开", kShiftUp}};
  items.push_back(CodeGroup("SHIFT", "Shift +", kShift, fill));

  ui::MenuItem tab = Item("TABJ", "Tab键");
  tab.onClick = [fill] { fill(9); };
  items.push_back(std::move(tab));
  return menu;
}

ui::MenuItem BuildTriggerMenu(std::function<void(int code)> setTrigger) {
  ui::MenuItem menu = Item(std::string(kTriggerMenuName), "目标键");
  static constexpr CodeEntry kTriggers[] = {{"Win键", 91}, {"Tab键", 9}, {"鼠标左键", kMouseLeft}, {"鼠标右键", kMouseRight}};
  int i = 0;
  for (const auto& entry : kTriggers) {
    ui::MenuItem item = Item(Indexed(kTriggerMenuName, ++i), entry.caption);
    const int code = entry.code;
    item.onClick = [setTrigger, code] { setTrigger(code); };
    menu.children.push_back(std::move(item));
  }
  return menu;
}

std::string ListMenuName(int list) { return Indexed("BDCD", list); }
std::string ListMenuEditName(int list) { return Indexed("BDXG", list); }
std::string ListMenuRemoveName(int list) { return Indexed("BDSC", list); }

ui::MenuItem BuildListMenus(std::function<void(int list)> edit, std::function<void(int list)> remove) {
  ui::MenuItem menus = Item(std::string(kListMenusName), "表单菜单");
  for (int list = 1; list <= 4; ++list) {
    ui::MenuItem sub = Item(ListMenuName(list), "表单" + std::to_string(list));
    ui::MenuItem editItem = Item(ListMenuEditName(list), "修改");
    editItem.onClick = [edit, list] { edit(list); };
    ui::MenuItem removeItem = Item(ListMenuRemoveName(list), list == 4 ? "清除" : "删除");
    removeItem.onClick = [remove, list] { remove(list); };
    sub.children.push_back(std::move(editItem));
    sub.children.push_back(std::move(removeItem));
    menus.children.push_back(std::move(sub));
  }
  return menus;
}

}  // namespace velkhorn::input
