// A settings file saved so that a failure at any point loses nothing.
//
// A settings file saved so that a failure at any point loses nothing: the new bytes go to a
// temporary file beside the old one and onto the disk first, the old file is kept as NAME.bak
// (NAME.ini.bak, replacing an older one), and only then does the new file take the old one's name,
// in one step. Until that step the file is as it was; after it, the new one is whole.
//
// A file the player has made read-only, or that another program holds open without letting others
// change it (Windows), is refused before anything is written. A failed write (a full disk, a
// removed drive) leaves the file as it was, and the temporary file is removed.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared/text/problem.h"

namespace tarquel::profile {

// Saves `bytes` as the file at `path`, making its folder if it is missing (the game's asi/ folder
// may not be there yet); the file's previous bytes, if it had any, are kept as `path` + ".bak".
// Returns nothing when saved, else what went wrong in words a player can act on, naming the file
// as `path` does (in UTF-8), with the file as it was. Its .bak is as it was too, unless the last
// step failed: the .bak then holds the file's bytes, which it would have held after the save.
Problem SaveSettingsFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarquel::profile
