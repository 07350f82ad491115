// Tarquel Settings.exe: the players' settings editor, a window over one game folder's settings.
//
// It opens the game folder named on its command line; without one, the folder it sits in when
// that looks like a game folder, else it asks for one with the system's folder dialog. It keeps
// nothing anywhere but in the settings files it saves.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings_editor/editor_window_win32.h"
#include "settings_editor/game_folder.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> NamedFolder() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::optional<fs::path> named;
  if (arguments != nullptr && count > 1) named = fs::path(arguments[1]);
  LocalFree(arguments);
  return named;
}

fs::path OwnFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return fs::path(path).parent_path();
}

std::optional<fs::path> AskForFolder() {
  BROWSEINFOW browse{};
  browse.lpszTitle = L"Choose the game's main folder, the one that holds the game's .exe and the asi folder:";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (!named) return std::nullopt;
  return fs::path(path);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<fs::path> folder = tarquel::editor::FolderToOpen(NamedFolder(), OwnFolder());
  if (!folder) folder = AskForFolder();
  if (!folder) return 0;
  std::error_code error;
  if (!fs::is_directory(*folder, error)) {
    const std::wstring message = folder->wstring() + L" is not a folder that exists.";
    MessageBoxW(nullptr, message.c_str(), tarquel::editor::kEditorTitle, MB_OK | MB_ICONERROR);
    return 2;
  }
  HWND window = tarquel::editor::OpenEditorWindow(instance, fs::absolute(*folder, error), show);
  if (window == nullptr) return 2;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (tarquel::editor::HandleEditorKeys(window, message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return static_cast<int>(message.wParam);
}
