// Telling, before loading it, whether a file can be a plug-in for this build of the emulator.
//
// Telling, before loading it, whether a file can be a plug-in for this build of the emulator, and
// if not, why, in words: a player who names the wrong file learns what it is, not an error number.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarquel::emu {

// What a build of the emulator loads: the Linux build the plug-ins' Linux builds, the Windows
// build real 64-bit Windows DLLs.
enum class PluginFileKind { LinuxSharedLibrary, WindowsDll };

// Throws PluginLoadError when the file at `path` cannot be loaded as a plug-in of `kind`, saying
// why ("cannot load x: not found", "... a folder, not a plug-in file", "... not a 64-bit Windows
// DLL", "... a 32-bit Windows DLL; the game loads only 64-bit ones"); returns when its headers say
// it can.
void CheckPluginFile(const std::filesystem::path& path, PluginFileKind kind);

}  // namespace tarquel::emu
