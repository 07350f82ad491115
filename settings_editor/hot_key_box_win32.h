// A box that takes a hot key by its press: the player focuses it and presses the key.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tarquel::editor {

// Registers the box's window class, "TarquelHotKeyBox"; once, before the first box is made.
void RegisterHotKeyBox(HINSTANCE instance);
inline constexpr wchar_t kHotKeyBoxClass[] = L"TarquelHotKeyBox";

// Shows `code` in the box ("Page Up (33)").
void SetHotKeyBoxKey(HWND box, uint32_t code);

}  // namespace tarquel::editor
