#include "platform/sim/sim_desktop.h"

#include <algorithm>

namespace velkhorn::platform::sim {
namespace {

bool Contains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

WindowId SimDesktop::AddWindow(std::string className, std::string title, Rect windowRect, int border, int caption,
                               std::uint32_t processId) {
  FakeWindow w;
  w.id = nextWindow_++;
  w.className = std::move(className);
  w.title = std::move(title);
  w.windowRect = windowRect;
  w.clientOrigin = Point{windowRect.left + border, windowRect.top + caption};
  w.clientRect = Rect{0, 0, windowRect.Width() - 2 * border, windowRect.Height() - caption - border};
  w.processId = processId;
  w.border = border;
  w.caption = caption;
  windows_.push_back(w);
  return w.id;
}

void SimDesktop::RemoveWindow(WindowId id) {
  std::erase_if(windows_, [id](const FakeWindow& w) { return w.id == id; });
  if (foreground_ == id) foreground_ = 0;
}

SimDesktop::FakeWindow* SimDesktop::FindFake(WindowId id) {
  for (auto& w : windows_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

WindowId SimDesktop::FindTopWindow(std::string_view className, std::string_view title) {
  ++findTopCalls;
  for (const auto& w : windows_) {
    if (w.className == className && w.title == title) return w.id;
  }
  return 0;
}

WindowId SimDesktop::WindowAt(Point screenPoint) {
  if (const FakeWindow* fg = FindFake(foreground_); fg != nullptr && Contains(fg->windowRect, screenPoint)) return fg->id;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (Contains(it->windowRect, screenPoint)) return it->id;
  }
  return 0;
}

std::string SimDesktop::ClassName(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->className : std::string();
}

void SimDesktop::ReadClassName(WindowId window, std::string& out) {
  const FakeWindow* w = FindFake(window);
  if (w != nullptr) {
    out.assign(w->className);
  } else {
    out.clear();
  }
}

void SimDesktop::ReadWindowTitle(WindowId window, std::string& out) {
  const FakeWindow* w = FindFake(window);
  if (w != nullptr) {
    out.assign(w->title);
  } else {
    out.clear();
  }
}

Rect SimDesktop::WindowRect(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->windowRect : Rect{};
}

Rect SimDesktop::ClientRect(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->clientRect : Rect{};
}

std::uint32_t SimDesktop::WindowProcessId(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->processId : 0;
}

bool SimDesktop::SetForeground(WindowId window) {
  if (FindFake(window) == nullptr && window != 0) {
    foreground_ = window;  // one of the program's own windows
    return true;
  }
  foreground_ = window;
  return window != 0;
}

void SimDesktop::ClipCursor(std::optional<Rect> screenRect) {
  ++clipCalls;
  clip_.reset();
  if (!screenRect) return;
  const Rect cut{std::max(screenRect->left, 0), std::max(screenRect->top, 0),
                 std::min(screenRect->right, screen_.width), std::min(screenRect->bottom, screen_.height)};
  if (cut != Rect{0, 0, screen_.width, screen_.height}) clip_ = cut;
}

bool SimDesktop::RestoreIfMinimised(WindowId window) {
  FakeWindow* w = FindFake(window);
  if (w == nullptr || !w->minimised) return false;
  w->minimised = false;
  return true;
}

std::uint32_t SimDesktop::WindowStyle(WindowId window) {
  const FakeWindow* w = FindFake(window);
  return w ? w->style : 0;
}

void SimDesktop::SetWindowStyle(WindowId window, std::uint32_t style) {
  if (FakeWindow* w = FindFake(window)) w->style = style;
}

void SimDesktop::PlaceWindow(WindowId window, ZOrder order, std::optional<Rect> screenRect) {
  FakeWindow* w = FindFake(window);
  if (w == nullptr) return;
  if (order == ZOrder::Topmost) w->topmost = true;
  if (order == ZOrder::NoTopmost) w->topmost = false;
  if (!screenRect) return;
  // The frame keeps its thickness: the client area follows the window's new rectangle.
  w->windowRect = *screenRect;
  w->clientOrigin = Point{screenRect->left + w->border, screenRect->top + w->caption};
  w->clientRect = Rect{0, 0, screenRect->Width() - 2 * w->border, screenRect->Height() - w->caption - w->border};
}

Point SimDesktop::Clipped(Point p) const {
  if (clip_) {
    p.x = std::clamp(p.x, clip_->left, clip_->right - 1);
    p.y = std::clamp(p.y, clip_->top, clip_->bottom - 1);
  }
  return p;
}

void SimDesktop::SetCursorPos(Point screenPoint) {
  cursor_ = Clipped(screenPoint);
  cursorMoves.push_back(screenPoint);
}

}  // namespace velkhorn::platform::sim
