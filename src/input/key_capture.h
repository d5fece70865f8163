#pragma once
// The key-capture boxes of the key page and the pop-up menus that fill them.
//
// Box 2 takes the trigger, boxes 3 ... 9 the operations. A key pressed in a box puts its name there;
// what a keyboard cannot produce (mouse buttons, skill clicks, delays, portrait moves, map points, the
// Shift actions, the forbid mark, Tab, the Windows key) comes from the menus "目标键" (box 2) and
// "快捷键" (boxes 3 ... 9). The scheme lists have a menu each with "修改" and "删除" ("清除" for the
// chat lines).
#include <array>
#include <functional>
#include <string>

#include "ui/controls.h"

namespace velkhorn::input {

inline constexpr int kTriggerBox = 2;
inline constexpr int kFirstOperationBox = 3;
inline constexpr int kLastCaptureBox = 9;
inline constexpr int kEnterKey = 13;

// Menu names, for the program and for tests that choose from them.
inline constexpr std::string_view kOperationMenuName = "KJJ";   // "快捷键"
inline constexpr std::string_view kTriggerMenuName = "MBJ";     // "目标键"
inline constexpr std::string_view kListMenusName = "BDCD";      // "表单菜单"

class KeyCapture {
 public:
  // boxes[2] ... boxes[9]; the others stay null. textChanged runs after every change a capture makes.
  using Boxes = std::array<ui::TextBox*, kLastCaptureBox + 1>;
  KeyCapture(const Boxes& boxes, std::function<void()> textChanged);

  // The capture box (2 ... 9) or chat box (11, 12) that last received the focus; 0 after a name box.
  int KeyTextIndex = 0;

  // A key pressed in capture box `box`: Enter moves the focus on (after box 9 comes box 2); any other
  // key first empties the "禁止" marks, then puts the key's name into the box when it has one. The key
  // never reaches the box itself.
  bool KeyDown(int box, int vk);
  // The box that KeyTextIndex names (2 ... 9) takes the code's name (0 empties it); then the "禁止"
  // marks are emptied. Nothing happens when KeyTextIndex names no capture box.
  void FillCaptureBox(int code);
  // "禁止该键": every operation box holds "禁止".
  void ForbidAll();
  // A choice of "目标键": the trigger box takes the code's name; operation boxes stay as they are.
  void SetTrigger(int code);

 private:
  void ClearForbidMarks();
  Boxes boxes_;
  std::function<void()> textChanged_;
};

// "快捷键": fill(code) for each entry that names a code (0 for "清除内容"), forbidAll for "禁止该键".
ui::MenuItem BuildOperationMenu(std::function<void(int code)> fill, std::function<void()> forbidAll);
// "目标键": Win, Tab, left and right mouse button.
ui::MenuItem BuildTriggerMenu(std::function<void(int code)> setTrigger);
// "表单菜单": one sub-menu per list 1 ... 4, named ListMenuName(i), with "修改" (edit(i)) and "删除"
// or, for the chat lines, "清除" (remove(i)).
ui::MenuItem BuildListMenus(std::function<void(int list)> edit, std::function<void(int list)> remove);
std::string ListMenuName(int list);        // "BDCD(1)" ...
std::string ListMenuEditName(int list);    // "BDXG(1)" ...
std::string ListMenuRemoveName(int list);  // "BDSC(1)" ...

}  // namespace velkhorn::input
