#include "platform/win32/win32_skin.h"

#include <algorithm>
#include <iterator>

namespace velkhorn::platform::win32 {
namespace {

COLORREF Ref(ui::Colour c) { return RGB(c.r, c.g, c.b); }

COLORREF Mix(COLORREF a, COLORREF b, int part, int whole) {
  auto mix = [&](int x, int y) { return x + (y - x) * part / std::max(1, whole); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) {
  const int height = std::max<int>(1, r.bottom - r.top);
  for (int y = 0; y < height; ++y) {
    RECT line{r.left, r.top + y, r.right, r.top + y + 1};
    FillSolid(dc, line, Mix(top, bottom, y, height - 1));
  }
}

void RoundPanel(HDC dc, const RECT& r, COLORREF fill, COLORREF line, bool withLine, int radius, int width) {
  HPEN pen = withLine ? CreatePen(PS_SOLID, width, line) : CreatePen(PS_NULL, 0, 0);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  if (radius > 0) RoundRect(dc, r.left, r.top, r.right, r.bottom, 2 * radius, 2 * radius);
  else Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow != nullptr && hwnd != nullptr) {
    if (UINT dpi = getDpiForWindow(hwnd); dpi >= 48) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi >= 48 ? dpi : 96;
}

RECT ScaledRect(const ui::Rect& r, int dpi) {
  return RECT{Scaled(r.left, dpi), Scaled(r.top, dpi), Scaled(r.right, dpi), Scaled(r.bottom, dpi)};
}

void PaintMark(HDC dc, const RECT& r, COLORREF ink, COLORREF ground) {
  // A horn in a round badge: the program's name says "horn", and a plain shape stays legible when small.
  const int size = std::min(r.right - r.left, r.bottom - r.top);
  const int x0 = r.left + (r.right - r.left - size) / 2, y0 = r.top + (r.bottom - r.top - size) / 2;
  RoundPanel(dc, RECT{x0, y0, x0 + size, y0 + size}, ink, ink, false, size / 2, 1);
  auto at = [&](int px, int py) { return POINT{x0 + px * size / 100, y0 + py * size / 100}; };
  // The horn sweeps from its wide mouth at the lower left to its tip at the upper right.
  const POINT horn[] = {at(22, 78), at(30, 56), at(44, 40), at(62, 30), at(80, 22), at(70, 36),
                        at(56, 48), at(46, 62), at(42, 80)};
  HBRUSH brush = CreateSolidBrush(ground);
  HPEN pen = CreatePen(PS_SOLID, 1, ground);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, horn, static_cast<int>(std::size(horn)));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void PaintDecorations(HDC dc, const ui::Window& window, int dpi) {
  RECT all{0, 0, Scaled(window.width(), dpi), Scaled(window.height(), dpi)};
  FillSolid(dc, all, Ref(window.transparencyKey.set ? window.transparencyKey : window.background));
  const int line = std::max(1, Scaled(1, dpi));
  for (const auto& d : window.decorations) {
    RECT r = ScaledRect(d.bounds, dpi);
    switch (d.kind) {
      case ui::Decoration::Kind::Fill:
        FillSolid(dc, r, Ref(d.fill));
        break;
      case ui::Decoration::Kind::Gradient:
        VerticalGradient(dc, r, Ref(d.fill), Ref(d.line));
        break;
      case ui::Decoration::Kind::Panel:
        RoundPanel(dc, r, Ref(d.fill), Ref(d.line), d.line.set, Scaled(d.radius, dpi), line);
        break;
      case ui::Decoration::Kind::Mark:
        PaintMark(dc, r, Ref(d.fill), Ref(d.line));
        break;
    }
  }
}

void PaintArt(HDC dc, const RECT& r, ui::Art art, int dpi) {
  const COLORREF title = RGB(58, 112, 170), white = RGB(255, 255, 255);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int pen = std::max(1, Scaled(2, dpi) - 0);
  auto glyphPen = [&](COLORREF colour) { return CreatePen(PS_SOLID, pen, colour); };
  switch (art) {
    case ui::Art::Minimise:
    case ui::Art::MinimiseHover:
    case ui::Art::Close:
    case ui::Art::CloseHover: {
      const bool hover = art == ui::Art::MinimiseHover || art == ui::Art::CloseHover;
      const bool close = art == ui::Art::Close || art == ui::Art::CloseHover;
      FillSolid(dc, r, title);
      // The hover state lights the button: a pale face, red for close; the glyph turns dark on it.
      const COLORREF face = hover ? (close ? RGB(214, 72, 64) : RGB(226, 238, 250)) : Mix(title, white, 1, 6);
      const COLORREF ink = hover ? (close ? white : title) : white;
      RoundPanel(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, face, Mix(title, white, 1, 2), true,
                 Scaled(4, dpi), 1);
      HPEN p = glyphPen(ink);
      HGDIOBJ old = SelectObject(dc, p);
      const int cx = r.left + w / 2, cy = r.top + h / 2, half = std::max(3, h / 4);
      if (close) {
        MoveToEx(dc, cx - half, cy - half, nullptr);
        LineTo(dc, cx + half + 1, cy + half + 1);
        MoveToEx(dc, cx + half, cy - half, nullptr);
        LineTo(dc, cx - half - 1, cy + half + 1);
      } else {
        MoveToEx(dc, cx - half - 1, cy + half - 1, nullptr);
        LineTo(dc, cx + half + 2, cy + half - 1);
      }
      SelectObject(dc, old);
      DeleteObject(p);
      break;
    }
    case ui::Art::NewsPanel: {
      VerticalGradient(dc, r, RGB(236, 245, 252), RGB(200, 224, 244));
      const int mark = std::min(h * 2 / 3, w / 4);
      RECT m{r.left + h / 6, r.top + (h - mark) / 2, r.left + h / 6 + mark, r.top + (h - mark) / 2 + mark};
      PaintMark(dc, m, RGB(170, 200, 228), RGB(236, 245, 252));
      HFONT font = CreateFontW(-Scaled(28, dpi), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
      HGDIOBJ oldFont = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(120, 160, 200));
      RECT text{m.right + Scaled(12, dpi), r.top, r.right - Scaled(8, dpi), r.bottom};
      DrawTextW(dc, L"Velkhorn", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
      SelectObject(dc, oldFont);
      DeleteObject(font);
      break;
    }
    case ui::Art::None:
      break;
  }
}

}  // namespace velkhorn::platform::win32
