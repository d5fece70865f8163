#pragma once
// A fake desktop: other programs' windows, the foreground, the cursor and its clip, one screen.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace velkhorn::platform::sim {

class SimDesktop final : public Desktop {
 public:
  struct FakeWindow {
    WindowId id = 0;
    std::string className;
    std::string title;
    Rect windowRect;     // screen
    Rect clientRect;     // client coordinates
    Point clientOrigin;  // screen point of the client area's top-left
    std::uint32_t processId = 0;
    int border = 0;
    int caption = 0;
    std::uint32_t style = 0x00CF0000;  // an overlapped window: caption, sizing border, system menu
    bool topmost = false;
    bool minimised = false;
  };
  struct PostedKey {
    WindowId window = 0;
    int vk = 0;
    friend bool operator==(const PostedKey&, const PostedKey&) = default;
  };
  WindowId AddWindow(std::string className, std::string title, Rect windowRect, int border = 0, int caption = 0,
                     std::uint32_t processId = 0);
  void RemoveWindow(WindowId id);
  void SetForegroundWindow(WindowId id) { foreground_ = id; }
  FakeWindow* FindFake(WindowId id);
  std::optional<Rect> clipRect() const { return clip_; }
  void SetScreen(int width, int height) { screen_ = {width, height, 60}; }

  // The point held inside the clip rectangle, where the system would put the cursor.
  Point Clipped(Point screenPoint) const;
  // Puts the cursor there as the user's mouse does: not one of the program's SetCursorPos calls.
  void PlaceCursor(Point screenPoint) { cursor_ = screenPoint; }

  std::vector<Point> cursorMoves;  // the program's SetCursorPos calls
  std::vector<PostedKey> postedKeys;  // the program's PostKeyDown calls, to any window or none
  void SetWorkArea(Rect area) { workArea_ = area; }

  WindowId FindTopWindow(std::string_view className, std::string_view title) override;
  int findTopCalls = 0;  // the program's FindTopWindow calls
  WindowId ForegroundWindow() override { return foreground_; }
  WindowId WindowAt(Point screenPoint) override;
  std::string ClassName(WindowId window) override;
  void ReadClassName(WindowId window, std::string& out) override;
  void ReadWindowTitle(WindowId window, std::string& out) override;
  Rect WindowRect(WindowId window) override;
  Rect ClientRect(WindowId window) override;
  std::uint32_t WindowProcessId(WindowId window) override;
  bool SetForeground(WindowId window) override;
  Point CursorPos() override { return cursor_; }
  void SetCursorPos(Point screenPoint) override;
  // As the system does, the clip is cut to the screen; one that covers the whole screen is none.
  void ClipCursor(std::optional<Rect> screenRect) override;
  Rect CursorClipRect() override { return clip_.value_or(Rect{0, 0, screen_.width, screen_.height}); }
  int clipCalls = 0;  // the program's ClipCursor calls
  DisplayMode CurrentDisplayMode() override { return screen_; }
  Rect WorkArea() override { return workArea_ ? *workArea_ : Rect{0, 0, screen_.width, screen_.height - 40}; }
  bool RestoreIfMinimised(WindowId window) override;
  std::uint32_t WindowStyle(WindowId window) override;
  void SetWindowStyle(WindowId window, std::uint32_t style) override;
  void PlaceWindow(WindowId window, ZOrder order, std::optional<Rect> screenRect) override;
  void PostKeyDown(WindowId window, int vk) override { postedKeys.push_back({window, vk}); }

 private:
  Point cursor_{400, 300};
  std::optional<Rect> clip_;
  DisplayMode screen_{1024, 768, 60};
  std::optional<Rect> workArea_;
  std::vector<FakeWindow> windows_;
  WindowId foreground_ = 0;
  WindowId nextWindow_ = 0x1000;
};

}  // namespace velkhorn::platform::sim
