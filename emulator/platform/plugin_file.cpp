// Telling, before loading it, whether a file can be a plug-in for this build of the emulator.
#include "emulator/platform/plugin_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "emulator/platform/emulator_error.h"

namespace tarquel::emu {

namespace {

// What the first bytes of a file say it is.
enum class Format { Unknown, Pe32Dll, Pe64Dll, PeProgram, PeOtherMachine, Elf32, Elf64 };

uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Read32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(Read16(bytes, at)) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

Format FormatOf(const std::string& head) {
  if (head.size() >= 5 && head.compare(0, 4,
                                       "\x7f"
                                       "ELF") == 0) {
    if (head[4] == 1) return Format::Elf32;
    if (head[4] == 2) return Format::Elf64;
    return Format::Unknown;
  }
  if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) return Format::Unknown;
  const uint32_t pe = Read32(head, 0x3C);
  if (pe > head.size() - 24 || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return Format::Unknown;
  constexpr uint16_t kAmd64 = 0x8664, kI386 = 0x14C, kDllFlag = 0x2000;
  const uint16_t machine = Read16(head, pe + 4);
  const uint16_t characteristics = Read16(head, pe + 22);
  if (machine != kAmd64 && machine != kI386) return Format::PeOtherMachine;
  if ((characteristics & kDllFlag) == 0) return Format::PeProgram;
  return machine == kAmd64 ? Format::Pe64Dll : Format::Pe32Dll;
}

// Why the file cannot be loaded as a plug-in of `kind`; nothing when its headers say it can.
std::optional<std::string> WhyUnusable(const std::filesystem::path& path, PluginFileKind kind) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "not found";
  if (std::filesystem::is_directory(status)) return "a folder, not a plug-in file";
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot be read";
  // The PE header lies where the DOS header points, nearly always in the first kilobytes.
  std::string head(size_t{64} * 1024, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));

  const Format format = FormatOf(head);
  if (kind == PluginFileKind::WindowsDll) {
    switch (format) {
      case Format::Pe64Dll: return std::nullopt;
      case Format::Pe32Dll: return "a 32-bit Windows DLL; the game loads only 64-bit ones";
      case Format::PeProgram: return "a Windows program, not a DLL";
      case Format::PeOtherMachine: return "a Windows DLL for another kind of processor, not a 64-bit Windows DLL";
      case Format::Elf32:
      case Format::Elf64: return "a Linux library, not a 64-bit Windows DLL: the Linux emulator loads it";
      case Format::Unknown: return "not a 64-bit Windows DLL";
    }
  }
  switch (format) {
    case Format::Elf64: return std::nullopt;
    case Format::Elf32: return "a 32-bit Linux library; the emulator loads only 64-bit ones";
    case Format::Pe64Dll:
    case Format::Pe32Dll:
    case Format::PeProgram:
    case Format::PeOtherMachine:
      return "a Windows file: the Linux emulator loads the plug-ins' Linux builds (.so); the Windows emulator "
             "loads .asi files, under Wine too";
    case Format::Unknown: break;
  }
  return "not a plug-in built for Linux (no 64-bit shared library)";
}

}  // namespace

void CheckPluginFile(const std::filesystem::path& path, PluginFileKind kind) {
  if (const std::optional<std::string> why = WhyUnusable(path, kind))
    throw PluginLoadError("cannot load " + path.string() + ": " + *why);
}

}  // namespace tarquel::emu
