#pragma once
// Gives the control model's windows and menus a native form.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/types.h"
#include "ui/controls.h"

namespace velkhorn::platform {

class UiHost {
 public:
  virtual ~UiHost() = default;
  // Creates the native window and a peer for every control; afterwards every change of the model
  // shows, and native events reach the model's handlers. Controls added later are not realised.
  virtual void Realize(ui::Window& window) = 0;
  virtual void Destroy(ui::Window& window) = 0;
  virtual WindowId NativeId(const ui::Window& window) = 0;
  // Pops the menu's children up at the cursor; the chosen item's handler runs before this returns.
  virtual void PopupMenu(ui::MenuItem& menu, ui::Window& owner) = 0;
  // How wide a text is drawn in a font on the screen, in twentieths of a point (1440 to the inch).
  virtual int TextWidthTwips(const ui::Font& font, std::string_view text) = 0;
  // The same at the cursor's horizontal position, with the menu's top at `windowY` of the owner window.
  virtual void PopupMenuAt(ui::MenuItem& menu, ui::Window& owner, int windowY) = 0;
  // Lets the system move the window with the mouse until the button is released, as a drag on a
  // caption does.
  virtual void BeginWindowMove(ui::Window& window) = 0;
};

// The notification-area icon. One icon for the program.
class Tray {
 public:
  virtual ~Tray() = default;
  // onNotify receives the mouse message (WM_LBUTTONUP, WM_RBUTTONUP, ...) of each notification.
  virtual bool AddIcon(ui::Window& owner, std::string_view tip, std::function<void(std::uint32_t)> onNotify) = 0;
  virtual void RemoveIcon() = 0;
  virtual bool HasIcon() const = 0;
  virtual bool ShowBalloon(std::string_view title, std::string_view text) = 0;
};

}  // namespace velkhorn::platform
