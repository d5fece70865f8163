#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui_host.h"

namespace velkhorn::platform::sim {

class SimTray final : public Tray {
 public:
  std::string trayTip;
  std::vector<std::pair<std::string, std::string>> balloons;  // title, text
  // The user acts on the icon (WM_LBUTTONUP, WM_RBUTTONUP, ...); nothing happens without one.
  void TrayNotify(std::uint32_t mouseMessage);

  bool AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) override;
  void RemoveIcon() override;
  bool HasIcon() const override { return on_; }
  bool ShowBalloon(std::string_view title, std::string_view text) override;

 private:
  bool on_ = false;
  std::function<void(std::uint32_t)> notify_;
};

}  // namespace velkhorn::platform::sim
