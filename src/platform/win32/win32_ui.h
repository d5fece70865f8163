#pragma once
// Native windows and controls for the control model.
#include <windows.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/ui_host.h"

namespace velkhorn::platform::win32 {

class NativeForm;

class Win32UiHost final : public UiHost {
 public:
  explicit Win32UiHost(HINSTANCE instance);
  ~Win32UiHost() override;

  void Realize(ui::Window& window) override;
  void Destroy(ui::Window& window) override;
  WindowId NativeId(const ui::Window& window) override;
  void PopupMenu(ui::MenuItem& menu, ui::Window& owner) override;
  int TextWidthTwips(const ui::Font& font, std::string_view text) override;

  // The native window of one realised control; nullptr for frames and unknown controls.
  HWND ControlWindow(const ui::Window& window, const ui::Control& control);

  HFONT FontFor(const ui::Font& font);
  HBRUSH BrushFor(ui::Colour colour);
  HINSTANCE instance() const { return instance_; }

 private:
  HINSTANCE instance_;
  std::map<const ui::Window*, std::unique_ptr<NativeForm>> forms_;
  std::map<std::tuple<std::wstring, int, bool>, HFONT> fonts_;
  std::map<unsigned, HBRUSH> brushes_;
};

}  // namespace velkhorn::platform::win32
