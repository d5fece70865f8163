#include "platform/sim/sim_tray.h"

namespace velkhorn::platform::sim {

bool SimTray::AddIcon(ui::Window&, std::string_view tip, std::function<void(std::uint32_t)> onNotify) {
  on_ = true;
  trayTip = std::string(tip);
  notify_ = std::move(onNotify);
  return true;
}

void SimTray::RemoveIcon() {
  on_ = false;
  notify_ = nullptr;
}

bool SimTray::ShowBalloon(std::string_view title, std::string_view text) {
  balloons.emplace_back(std::string(title), std::string(text));
  return on_;
}

void SimTray::TrayNotify(std::uint32_t mouseMessage) {
  if (on_ && notify_) {
    auto notify = notify_;  // the handler may remove the icon
    notify(mouseMessage);
  }
}

}  // namespace velkhorn::platform::sim
