// Which folder the editor opens.
#include "settings_editor/game_folder.h"

#include <system_error>

namespace tarquel::editor {

bool LooksLikeGameFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // The error_code overloads return false instead of throwing when a path is missing or
  // unreadable, so a failed test just moves on to the next name.
  if (std::filesystem::is_directory(folder / "asi", error)) return true;
  for (const char* name : {"Tarquel Clock.asi", "Tarquel HaltGlimmer.asi", "ScriptHookV.dll"})
    if (std::filesystem::is_regular_file(folder / name, error)) return true;
  return false;
}

std::optional<std::filesystem::path> FolderToOpen(const std::optional<std::filesystem::path>& named,
                                                  const std::filesystem::path& ownFolder) {
  // A named folder is returned without being checked, even one that would fail
  // LooksLikeGameFolder.
  if (named) return named;
  if (LooksLikeGameFolder(ownFolder)) return ownFolder;
  return std::nullopt;
}

}  // namespace tarquel::editor
