// What saving a settings file asks of the platform: a refusal, a write through to the disk, a move.
//
// What saving a settings file (settings_file_save.h) asks of the platform, defined once for each
// (settings_file_save_posix.cpp, settings_file_save_win32.cpp). Each returns what went wrong as
// the player reads it, naming the file as `shown` does; nothing when all went well.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/text/problem.h"

namespace tarquel::profile {

// Why the existing file at `path` must not be replaced: the player made it read-only, or another
// program holds it open without letting others change it.
Problem WhyNotReplaceable(const std::filesystem::path& path, const std::string& shown);

// Writes `bytes` to a new file at `temp` (which must not exist) and onto the disk. Where files
// carry their own permissions (POSIX), it takes those of `like`, if that exists; on Windows a new
// file takes its folder's, as the old one did. On failure nothing is left at `temp`.
Problem WriteThrough(const std::filesystem::path& temp, std::string_view bytes, const std::filesystem::path& like,
                     const std::string& shown);

// Puts `temp` in the place of `path`, replacing the file there, in one step.
Problem MoveInPlace(const std::filesystem::path& temp, const std::filesystem::path& path, const std::string& shown);

}  // namespace tarquel::profile
