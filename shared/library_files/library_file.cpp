// Library files told apart by their headers, and the names a Windows DLL exports.
#include "shared/library_files/library_file.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tarquel::library_files {

namespace {

uint16_t Read16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Read32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Read16(bytes, at)) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

// Where the PE signature lies in a file's start, when the DOS header points at one within it.
std::optional<size_t> PeHeaderAt(std::string_view head) {
  if (head.size() < 0x40 || !head.starts_with("MZ")) return std::nullopt;
  const uint32_t pe = Read32(head, 0x3C);
  if (head.size() < 24 || pe > head.size() - 24 || head.substr(pe, 4) != std::string_view("PE\0\0", 4))
    return std::nullopt;
  return pe;
}

// A file read piece by piece where its headers point, so that a large one is never read whole.
class FilePieces {
 public:
  explicit FilePieces(const std::filesystem::path& path) : file_(path, std::ios::binary) {
    std::error_code error;
    size_ = std::filesystem::file_size(path, error);
    if (error) file_.setstate(std::ios::failbit);
  }
  bool Opened() const { return static_cast<bool>(file_); }
  uint64_t Size() const { return size_; }

  // The `count` bytes at `offset`, or nothing when they do not all lie within the file.
  std::optional<std::string> Read(uint64_t offset, uint64_t count) {
    if (offset > size_ || count > size_ - offset) return std::nullopt;
    std::string bytes(static_cast<size_t>(count), '\0');
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(bytes.data(), static_cast<std::streamsize>(count));
    if (static_cast<uint64_t>(file_.gcount()) != count) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream file_;
  uint64_t size_ = 0;
};

// One section of a PE file: where its bytes lie in the image and in the file.
struct Section {
  uint32_t address = 0, fileSize = 0, fileOffset = 0;
};

// The file offset of an image address, within a section's bytes in the file.
std::optional<uint64_t> FileOffset(const std::vector<Section>& sections, uint32_t address) {
  for (const Section& section : sections) {
    if (address >= section.address && address - section.address < section.fileSize)
      return uint64_t{section.fileOffset} + (address - section.address);
  }
  return std::nullopt;
}

// A DLL exports at most 65535 ordinals; a name longer than this is no name a linker made.
constexpr uint32_t kMostNames = 65535;
constexpr size_t kShortName = 128, kLongestName = 4096;
// A PE file has at most 96 sections.
constexpr uint16_t kMostSections = 96;

}  // namespace

FileFormat FormatOf(std::string_view head) {
  if (head.size() >= 5 && head.starts_with("\x7f"
                                           "ELF")) {
    if (head[4] == 1) return FileFormat::Elf32;
    if (head[4] == 2) return FileFormat::Elf64;
    return FileFormat::Unknown;
  }
  const std::optional<size_t> pe = PeHeaderAt(head);
  if (!pe) return FileFormat::Unknown;
  constexpr uint16_t kAmd64 = 0x8664, kI386 = 0x14C, kDllFlag = 0x2000;
  const uint16_t machine = Read16(head, *pe + 4);
  const uint16_t characteristics = Read16(head, *pe + 22);
  if (machine != kAmd64 && machine != kI386) return FileFormat::PeOtherMachine;
  if ((characteristics & kDllFlag) == 0) return FileFormat::PeProgram;
  return machine == kAmd64 ? FileFormat::Pe64Dll : FileFormat::Pe32Dll;
}

std::optional<std::string> ReadHead(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string head(kHeadSize, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (file.bad()) return std::nullopt;
  head.resize(static_cast<size_t>(file.gcount()));
  return head;
}

std::optional<std::vector<std::string>> ExportedNames(const std::filesystem::path& path) {
  FilePieces file(path);
  if (!file.Opened()) return std::nullopt;
  const std::optional<std::string> head = file.Read(0, std::min<uint64_t>(file.Size(), kHeadSize));
  if (!head) return std::nullopt;
  const std::optional<size_t> pe = PeHeaderAt(*head);
  if (!pe) return std::nullopt;

  // The COFF header, then the optional header, whose data directories differ in place between
  // PE32 (32-bit) and PE32+ (64-bit); the export table is the first directory.
  const uint16_t sectionCount = Read16(*head, *pe + 6);
  const uint16_t optionalSize = Read16(*head, *pe + 20);
  const size_t optional = *pe + 24;
  if (sectionCount > kMostSections || optional + optionalSize > head->size() || optionalSize < 2) return std::nullopt;
  const uint16_t magic = Read16(*head, optional);
  size_t directoryCountAt = 0;
  if (magic == 0x10B) {
    directoryCountAt = optional + 92;
  } else if (magic == 0x20B) {
    directoryCountAt = optional + 108;
  } else {
    return std::nullopt;
  }
  if (directoryCountAt + 4 > optional + optionalSize) return std::nullopt;
  const uint32_t directoryCount = Read32(*head, directoryCountAt);
  if (directoryCount == 0 || directoryCountAt + 12 > optional + optionalSize) return std::vector<std::string>{};
  const uint32_t exportAddress = Read32(*head, directoryCountAt + 4);
  if (exportAddress == 0) return std::vector<std::string>{};

  const size_t sectionTable = optional + optionalSize;
  if (sectionTable + size_t{sectionCount} * 40 > head->size()) return std::nullopt;
  std::vector<Section> sections;
  for (size_t i = 0; i < sectionCount; ++i) {
    const size_t at = sectionTable + i * 40;
    sections.push_back({Read32(*head, at + 12), Read32(*head, at + 16), Read32(*head, at + 20)});
  }

  // The export directory: how many names, and where the table of their addresses lies.
  const std::optional<uint64_t> directoryAt = FileOffset(sections, exportAddress);
  const std::optional<std::string> directory = directoryAt ? file.Read(*directoryAt, 40) : std::nullopt;
  if (!directory) return std::nullopt;
  const uint32_t nameCount = Read32(*directory, 24);
  if (nameCount > kMostNames) return std::nullopt;
  if (nameCount == 0) return std::vector<std::string>{};
  const std::optional<uint64_t> tableAt = FileOffset(sections, Read32(*directory, 32));
  const std::optional<std::string> table = tableAt ? file.Read(*tableAt, uint64_t{nameCount} * 4) : std::nullopt;
  if (!table) return std::nullopt;

  std::vector<std::string> names;
  names.reserve(nameCount);
  for (size_t i = 0; i < nameCount; ++i) {
    const std::optional<uint64_t> nameAt = FileOffset(sections, Read32(*table, i * 4));
    if (!nameAt || *nameAt >= file.Size()) return std::nullopt;
    // Names are short: a first small piece nearly always holds one whole.
    std::optional<std::string> name;
    for (const size_t most : {kShortName, kLongestName}) {
      const std::optional<std::string> piece = file.Read(*nameAt, std::min<uint64_t>(most, file.Size() - *nameAt));
      if (!piece) return std::nullopt;
      if (const size_t end = piece->find('\0'); end != std::string::npos) {
        name = piece->substr(0, end);
        break;
      }
    }
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace tarquel::library_files
