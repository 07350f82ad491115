// The editor's window: both plug-ins' settings, their preview and the checker's warnings.
#pragma once

#include <windows.h>

#include <filesystem>

namespace tarquel::editor {

inline constexpr wchar_t kEditorTitle[] = L"Tarquel Settings";

// Makes and shows the window for the settings in `folder`; nullptr when it cannot be made.
HWND OpenEditorWindow(HINSTANCE instance, const std::filesystem::path& folder, int show);

// Handles the window's own keys (Ctrl+S) and its controls' (Tab, mnemonics, Esc) for a message
// of the loop; true when it was handled and must not be dispatched.
bool HandleEditorKeys(HWND window, MSG& message);

}  // namespace tarquel::editor
