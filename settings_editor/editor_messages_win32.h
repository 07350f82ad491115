// What the editor's own controls tell the window they sit in.
#pragma once

#include <windows.h>

namespace tarquel::editor {

// A hot-key box took a key: wParam the box's control id, lParam the virtual-key code.
inline constexpr UINT kHotKeyPressed = WM_APP + 1;
// The preview's clock was dragged: wParam and lParam the new X and Y in tenths of a percent.
inline constexpr UINT kClockDragged = WM_APP + 2;
// The preview's clock was moved with the arrow keys: wParam and lParam the steps across and down,
// in tenths of a percent (signed).
inline constexpr UINT kClockNudged = WM_APP + 3;

}  // namespace tarquel::editor
