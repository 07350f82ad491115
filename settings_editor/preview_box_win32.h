// The game screen as the settings give it, where the clock is placed by dragging it.
#pragma once

#include <windows.h>

#include <vector>

#include "shared/screen_renderer/screen_line.h"

namespace tarquel::editor {

// Registers the preview's window class, "TarquelPreview"; once, before the first preview is made.
void RegisterPreviewBox(HINSTANCE instance);
inline constexpr wchar_t kPreviewBoxClass[] = L"TarquelPreview";

// What the preview shows: the lines of one screen, and which of them is the clock, the one that
// can be dragged (-1 for none).
void SetPreviewLines(HWND preview, std::vector<screen::ScreenLine> lines, int clockLine);

}  // namespace tarquel::editor
