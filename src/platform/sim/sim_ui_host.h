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
  bool IsRealized(const ui::Window& window) const;

  void Realize(ui::Window& window) override;
  void Destroy(ui::Window& window) override;
  WindowId NativeId(const ui::Window& window) override;
  void PopupMenu(ui::MenuItem& menu, ui::Window& owner) override;

 private:
  std::vector<const ui::Window*> realized_;
};

}  // namespace velkhorn::platform::sim
