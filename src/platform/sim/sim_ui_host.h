#pragma once
// Windows are "realised" by being listed; a popped-up menu is answered from the test's script.
#include <deque>
#include <string>
#include <vector>

#include "platform/ui_host.h"

namespace velkhorn::platform::sim {

class SimUiHost final : public UiHost {
 public:
  std::vector<std::string> poppedMenus;  // names of the menus popped up
  std::deque<std::string> menuChoices;   // item names; empty: the menu is dismissed
  std::vector<int> popupTops;           // windowY of each PopupMenuAt, in order
  std::vector<std::string> movedWindows;  // windows whose move began, by name
  bool IsRealized(const ui::Window& window) const;

  void Realize(ui::Window& window) override;
  void Destroy(ui::Window& window) override;
  WindowId NativeId(const ui::Window& window) override;
  void PopupMenu(ui::MenuItem& menu, ui::Window& owner) override;
  // A fixed table instead of a font: a character below U+0080 is half as wide as the font's size, any
  // other a whole size (at 9 points: 90 and 180 twips, as SimSun draws them).
  int TextWidthTwips(const ui::Font& font, std::string_view text) override;
  void PopupMenuAt(ui::MenuItem& menu, ui::Window& owner, int windowY) override;
  void BeginWindowMove(ui::Window& window) override { movedWindows.push_back(window.name()); }

 private:
  std::vector<const ui::Window*> realized_;
};

}  // namespace velkhorn::platform::sim
