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
  void PopupMenuAt(ui::MenuItem& menu, ui::Window& owner, int windowY) override;
  void BeginWindowMove(ui::Window& window) override;

  // The native window of one realised control; nullptr for frames and unknown controls.
  HWND ControlWindow(const ui::Window& window, const ui::Control& control);

  // The font at a display's dots per inch (96 is the design's).
  HFONT FontFor(const ui::Font& font, int dpi);
  HBRUSH BrushFor(ui::Colour colour);
  HINSTANCE instance() const { return instance_; }

 private:
  HINSTANCE instance_;
  std::map<const ui::Window*, std::unique_ptr<NativeForm>> forms_;
  void TrackMenu(ui::MenuItem& menu, ui::Window& owner, POINT screen);
  std::map<std::tuple<std::wstring, int, bool, bool, int>, HFONT> fonts_;
  std::map<unsigned, HBRUSH> brushes_;
  // Kept for measuring texts: asking the system for the screen's DC for every text costs more than the
  // measurement (a catalogue of thousands of names took seconds).
  HDC measureDc_ = nullptr;
};

}  // namespace velkhorn::platform::win32
