// Which folder the editor opens: the one named, the one it sits in, or one the player picks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarquel::editor {

// Whether a folder looks like the game's main folder as far as the plug-ins are concerned: it
// holds the plug-ins' settings folder asi/, one of their .asi files, or the script host's DLL.
bool LooksLikeGameFolder(const std::filesystem::path& folder);

// The folder to open: `named` on the command line when given; else the editor's own folder when
// it looks like a game folder; else nothing, and the player is asked.
std::optional<std::filesystem::path> FolderToOpen(const std::optional<std::filesystem::path>& named,
                                                  const std::filesystem::path& ownFolder);

}  // namespace tarquel::editor
