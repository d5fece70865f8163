#pragma once
// The look of the running game's window: filling the work area, staying on top, covering the whole
// screen, losing its title bar, and back to a plain 800 x 600 window. The check marks of the window-mode
// submenu are the whole state: nothing is stored.
#include <string>

#include "platform/desktop.h"
#include "ui/controls.h"

namespace velkhorn::shell {

inline constexpr int kWindowModeCount = 4;  // modes 1 ... 4; 0 restores the default
inline constexpr int kDefaultGameWidth = 800;
inline constexpr int kDefaultGameHeight = 600;

// The submenu's item names: "CKYXSZ_B" for mode 0, "CKYXSZ(1)" ... "CKYXSZ(4)".
std::string WindowModeItemName(int mode);

class WindowModes {
 public:
  // `menu` holds the submenu's items somewhere below it; it must outlive this object.
  WindowModes(platform::Desktop& desktop, ui::MenuItem& menu) : desktop_(desktop), menu_(menu) {}

  // A click on the mode's item: a checked item does nothing; otherwise it is checked and the mode applied.
  // A mode is never switched off by choosing it again; only mode 0 takes modes off.
  void Choose(int mode);
  void ApplyWindowMode(int mode);
  // No game window any more: back to the initial marks, with no window operation.
  void ResetMarks();
  bool Checked(int mode) const;

 private:
  void SetChecked(int mode, bool checked);
  void RefreshDesktop();
  platform::Desktop& desktop_;
  ui::MenuItem& menu_;
};

}  // namespace velkhorn::shell
