// Library files told apart by their headers, and the names a Windows DLL exports.
//
// What a file is, by its headers alone (a 64-bit or 32-bit Windows DLL, a Windows program, a Linux
// library), and the names a Windows DLL exports, read from its export table without loading it: a
// file of any kind, a hostile one too, can be looked at on any platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarquel::library_files {

// What the first bytes of a file say it is.
enum class FileFormat {
  Unknown,         // no Windows or Linux program file
  Pe32Dll,         // a 32-bit (x86) Windows DLL
  Pe64Dll,         // a 64-bit (x64) Windows DLL
  PeProgram,       // a Windows program (.exe), not a DLL
  PeOtherMachine,  // a Windows file for another kind of processor (ARM, Itanium...)
  Elf32,           // a 32-bit Linux library or program
  Elf64,           // a 64-bit one
};

// How many of a file's first bytes FormatOf needs: the PE header lies where the DOS header points,
// nearly always in the first kilobytes.
inline constexpr size_t kHeadSize = size_t{64} * 1024;

// What a file's start, its first kHeadSize bytes or all of a shorter file, says it is.
FileFormat FormatOf(std::string_view head);

// The first kHeadSize bytes of the file at `path` (fewer in a shorter file); nothing when it
// cannot be opened or read.
std::optional<std::string> ReadHead(const std::filesystem::path& path);

// The names the Windows DLL at `path` exports by name, in its export table's order; empty when it
// exports none by name. Nothing when the file cannot be read, is no Windows file, or its export
// table does not lie within the file.
std::optional<std::vector<std::string>> ExportedNames(const std::filesystem::path& path);

}  // namespace tarquel::library_files
