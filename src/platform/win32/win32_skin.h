#pragma once
// The skin of the program's borderless windows, drawn with GDI at the display's scale: the decorations
// behind the controls and the pictures' art. Nothing here is loaded from files.
#include <windows.h>

#include "ui/controls.h"

namespace velkhorn::platform::win32 {

// The window's dots per inch (the monitor's, for a per-monitor aware program); 96 when unknown.
int WindowDpi(HWND hwnd);
inline int Scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }
RECT ScaledRect(const ui::Rect& r, int dpi);

// Everything behind the controls: the colour key where the outline leaves the rectangle, then each
// decoration in order.
void PaintDecorations(HDC dc, const ui::Window& window, int dpi);
void PaintArt(HDC dc, const RECT& r, ui::Art art, int dpi);
// The program's mark in a square.
void PaintMark(HDC dc, const RECT& r, COLORREF ink, COLORREF ground);

}  // namespace velkhorn::platform::win32
