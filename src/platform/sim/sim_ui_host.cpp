#include "platform/sim/sim_ui_host.h"

#include <algorithm>
#include <cmath>

namespace velkhorn::platform::sim {

void SimUiHost::Realize(ui::Window& window) {
  if (!IsRealized(window)) realized_.push_back(&window);
}

void SimUiHost::Destroy(ui::Window& window) { std::erase(realized_, &window); }

WindowId SimUiHost::NativeId(const ui::Window& window) {
  for (std::size_t i = 0; i < realized_.size(); ++i) {
    if (realized_[i] == &window) return 0x100 + i;
  }
  return 0;
}

bool SimUiHost::IsRealized(const ui::Window& window) const {
  return std::find(realized_.begin(), realized_.end(), &window) != realized_.end();
}

void SimUiHost::PopupMenu(ui::MenuItem& menu, ui::Window&) {
  poppedMenus.push_back(menu.name);
  if (menuChoices.empty()) return;
  std::string choice = menuChoices.front();
  menuChoices.pop_front();
  if (ui::MenuItem* item = menu.Find(choice)) item->UserChoose();
}

int SimUiHost::TextWidthTwips(const ui::Font& font, std::string_view text) {
  const int whole = static_cast<int>(std::lround(font.points * 20));
  int width = 0;
  for (unsigned char c : text) {
    if (c < 0x80) width += whole / 2;
    else if ((c & 0xC0) != 0x80) width += whole;  // the lead byte of a wider character
  }
  return width;
}

void SimUiHost::PopupMenuAt(ui::MenuItem& menu, ui::Window& owner, int windowY) {
  popupTops.push_back(windowY);
  PopupMenu(menu, owner);
}

}  // namespace velkhorn::platform::sim
