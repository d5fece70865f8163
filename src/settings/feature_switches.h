#pragma once
// The fifteen on/off switches DefaultCheck(1) ... DefaultCheck(15) and their one save path. Ten are
// stored, in this order, as the flag string "|" + ("1" or "0") + "|" ... (21 characters):
//   1 开启改键(Alt+F5)   2 开启喊话(Alt+F6)   3 己方血条(Home)   4 敌方血条(End)   5 游戏中屏蔽WIN键
//   6 Alt+Z刷屏提示      7 窗口游戏时鼠标缩定游戏窗口(Alt+X)    8 游戏开始时提示
//   14 游戏结束后自动保存录像                15 不存5分钟以下的录像
// Boxes 9 ... 13 are the map-category filter of the map page: they share the click action but are
// never stored.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "input/active_scheme.h"
#include "settings/settings_store.h"
#include "ui/controls.h"

namespace velkhorn::settings {

inline constexpr std::array<int, 10> kStoredSwitches = {1, 2, 3, 4, 5, 6, 7, 8, 14, 15};
inline constexpr int kSwitchCount = input::kSwitchCount;
inline constexpr int kAltZSwitch = static_cast<int>(input::Switch::AltZAlert);
inline constexpr int kAltZMaxLength = 60;

// Switch captions, indexed 1 ... 15 (index 0 is empty).
extern const std::array<std::string_view, 16> kSwitchCaptions;

// The switch states as plain values, indexed 1 ... 15, with their stored form.
struct FeatureSwitches : input::SwitchSet {
  // All checked, as the window is designed.
  static FeatureSwitches AllOn();
  // The canonical flag string of the ten stored switches.
  std::string FlagString() const;
  // Takes the stored switches from a flag string: field i of flags + "||||||||||||" split at "|";
  // a field that is exactly "0" is off, anything else (empty, absent) on. 9 ... 13 stay as they are.
  void ApplyFlagString(std::string_view flags);
};

// Binds the switches to the main window's check boxes and the Alt+Z text box, and runs their
// actions through the store. The hooks' hotkeys set switches through Set/Toggle, the same path as a
// click.
class FeatureSwitchPanel {
 public:
  // boxes[i] is DefaultCheck(i), i = 1 ... 15 (boxes[0] unused); altZText is AltG_Text.
  FeatureSwitchPanel(SettingsStore& store, std::array<ui::CheckBox*, 16> boxes, ui::TextBox& altZText);

  // Installs the click action on the fifteen boxes and the change action on AltG_Text.
  // onMapFilter runs after a click on boxes 9 ... 13 (the map list refresh); onSaveFailed runs
  // whenever a write of the flag string or the Alt+Z line failed (show it in the message strip);
  // onSwitched runs after every change of a switch, whatever made it.
  void Attach(std::function<void()> onMapFilter = {}, std::function<void()> onSaveFailed = {},
              std::function<void()> onSwitched = {});

  // Once at start: the flag string into the boxes (the box-6 rule for AltG_Text applied, the string
  // written back in canonical form when it was not), then the Alt+Z line (written when missing; the
  // default shown when empty; the box disabled while switch 6 is on).
  void LoadStartup();

  bool Get(int index) const;
  bool Get(input::Switch s) const { return Get(static_cast<int>(s)); }
  // Sets a switch as a program or hotkey does; a change runs the click action (and saves).
  void Set(int index, bool on);
  void Toggle(int index) { Set(index, !Get(index)); }
  FeatureSwitches Current() const;
  // The switches as the hooks read them: follows the boxes through every change made here (a click, a
  // hotkey, the start-up load).
  const input::SwitchSet& live() const { return live_; }

  // The click action of box `index` (after its state changed): the box-6 rule, the map filter, and
  // the flag string rebuilt and written. Returns whether the write succeeded.
  bool ClickAction(int index);

 private:
  void ApplyAltZRule();
  void Publish() { live_ = Current(); }
  bool SaveAltZ();

  SettingsStore& store_;
  std::array<ui::CheckBox*, 16> boxes_;
  ui::TextBox& altZ_;
  std::function<void()> onMapFilter_;
  std::function<void()> onSaveFailed_;
  std::function<void()> onSwitched_;
  bool loading_ = false;
  input::SwitchSet live_;
};

}  // namespace velkhorn::settings
