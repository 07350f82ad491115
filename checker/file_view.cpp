// A plug-in's settings file as the profile functions show it, as the plug-in reads it.
#include "checker/checks.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

// The returned count excludes the NUL and is clamped to the 64 KiB buffer; a missing key also
// gives "", so callers tell absence apart with KeyPresent.
std::string ReadValue(const char* file, const char* section, const char* key) {
  std::string value(65536, '\0');
  const DWORD length = GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), file);
  value.resize(std::min<size_t>(length, value.size()));
  return value;
}

bool KeyPresent(const char* file, const char* section, const char* key) {
  char first[8] = "", second[8] = "";
  // Each default is split into two literals so that the hex escape ends after 01; joined, the
  // letter would be read as one more hex digit.
  GetPrivateProfileStringA(section, key,
                           "\x01"
                           "a",
                           first, sizeof first, file);
  GetPrivateProfileStringA(section, key,
                           "\x01"
                           "b",
                           second, sizeof second, file);
  // A present key returns its own value, which cannot equal both defaults; an absent key returns
  // each default unchanged.
  return std::string(first) !=
             "\x01"
             "a" ||
         std::string(second) !=
             "\x01"
             "b";
}

// A null section lists the file's section names, otherwise the section's key names, each ended by
// a NUL; the loop cuts them apart and drops empty pieces.
std::vector<std::string> ListNames(const char* file, const char* section) {
  std::string list(1 << 18, '\0');
  const DWORD length =
      GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()), file);
  std::vector<std::string> names;
  size_t begin = 0;
  const size_t end = std::min<size_t>(length, list.size());
  while (begin < end) {
    const size_t nul = list.find('\0', begin);
    // A list cut off at the buffer may lack its last NUL; the returned length then ends the last
    // name.
    const size_t stop = nul == std::string::npos || nul > end ? end : nul;
    if (stop > begin) names.push_back(list.substr(begin, stop - begin));
    begin = stop + 1;
  }
  return names;
}

namespace {

// How much of a file the checker reads itself: far more than a settings file written by hand.
constexpr size_t kLookedAt = size_t{1} << 20;

FileLook LookAtFile(const char* name, const fs::path& path) {
  FileLook look;
  // A pending file stands in for the disk: its bytes count as readable, and a pending nullopt
  // keeps the state Missing.
  if (const std::optional<std::string>* pending = PendingFile(name)) {
    if (*pending) look = {FileState::Readable, "", (*pending)->substr(0, kLookedAt)};
    return look;
  }
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return look;
  look.state = FileState::Unreadable;
  if (fs::is_directory(status)) {
    look.problem = "it is a folder, not a file";
    return look;
  }
  if (!fs::is_regular_file(status)) {
    look.problem = "it is not an ordinary file";
    return look;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    look.problem = "it cannot be opened (no permission, or another program holds it)";
    return look;
  }
  look.bytes.resize(kLookedAt);
  file.read(look.bytes.data(), static_cast<std::streamsize>(look.bytes.size()));
  // The buffer is shrunk to the bytes actually read, so a shorter file leaves only its own bytes.
  look.bytes.resize(static_cast<size_t>(file.gcount()));
  look.state = FileState::Readable;
  return look;
}

}  // namespace

FileView ViewFile(const char* file, const char* section, const fs::path& hostPath) {
  // The bytes come from hostPath, while the profile functions get the plug-in's own name for the
  // file.
  FileView view{file, section, LookAtFile(file, hostPath), {}, false, {}};
  view.sections = ListNames(file, nullptr);
  for (const std::string& name : view.sections) view.hasSection |= text::SameName(name, section);
  if (view.hasSection) view.keys = ListNames(file, section);
  return view;
}

// The file's state is told first, then the section, and only then the missing key.
std::string DefaultSource(const FileView& view, const char* key) {
  switch (view.look.state) {
    case FileState::Missing: return "default: no settings file";
    case FileState::Unreadable: return "default: the file cannot be read";
    case FileState::Readable: break;
  }
  if (!view.hasSection) return std::string("default: no [") + view.section + "] section";
  return std::string("default: no ") + key + " line in [" + view.section + "]";
}

}  // namespace tarquel::check
