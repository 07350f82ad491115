// Telling, before loading it, whether a file can be a plug-in for this build of the emulator.
#include "emulator/platform/plugin_file.h"

#include <optional>
#include <string>
#include <system_error>

#include "emulator/platform/emulator_error.h"
#include "shared/library_files/library_file.h"

namespace tarquel::emu {

namespace {

using library_files::FileFormat;

// Why the file cannot be loaded as a plug-in of `kind`; nothing when its headers say it can.
std::optional<std::string> WhyUnusable(const std::filesystem::path& path, PluginFileKind kind) {
  // The error_code overload of status keeps a failed lookup from throwing; a missing path gives
  // file_type::not_found, and any other failure goes on to the read below, which then reports that
  // the file cannot be read.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "not found";
  if (std::filesystem::is_directory(status)) return "a folder, not a plug-in file";
  // Only the head of the file is read, and the format is judged from it alone.
  const std::optional<std::string> head = library_files::ReadHead(path);
  if (!head) return "cannot be read";

  const FileFormat format = library_files::FormatOf(*head);
  // Every format listed in this switch returns, so the switch below decides only for
  // LinuxSharedLibrary.
  if (kind == PluginFileKind::WindowsDll) {
    switch (format) {
      case FileFormat::Pe64Dll: return std::nullopt;
      case FileFormat::Pe32Dll: return "a 32-bit Windows DLL; the game loads only 64-bit ones";
      case FileFormat::PeProgram: return "a Windows program, not a DLL";
      case FileFormat::PeOtherMachine: return "a Windows DLL for another kind of processor, not a 64-bit Windows DLL";
      // Both ELF widths get one message here, since neither is a Windows DLL.
      case FileFormat::Elf32:
      case FileFormat::Elf64: return "a Linux library, not a 64-bit Windows DLL: the Linux emulator loads it";
      case FileFormat::Unknown: return "not a 64-bit Windows DLL";
    }
  }
  switch (format) {
    case FileFormat::Elf64: return std::nullopt;
    case FileFormat::Elf32: return "a 32-bit Linux library; the emulator loads only 64-bit ones";
    case FileFormat::Pe64Dll:
    case FileFormat::Pe32Dll:
    case FileFormat::PeProgram:
    case FileFormat::PeOtherMachine:
      return "a Windows file: the Linux emulator loads the plug-ins' Linux builds (.so); the Windows emulator "
             "loads .asi files, under Wine too";
    // Unknown leaves the switch for the general reason after it, which also covers any format
    // value not listed.
    case FileFormat::Unknown: break;
  }
  return "not a plug-in built for Linux (no 64-bit shared library)";
}

}  // namespace

// An empty optional means the file is usable. Any reason becomes the error's text, e.g. a folder
// at /p/x gives "cannot load /p/x: a folder, not a plug-in file".
void CheckPluginFile(const std::filesystem::path& path, PluginFileKind kind) {
  if (const std::optional<std::string> why = WhyUnusable(path, kind))
    throw PluginLoadError("cannot load " + path.string() + ": " + *why);
}

}  // namespace tarquel::emu
