// Settings files read exactly as Windows reads them.
#include "shared/settings_files/profile_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shared/settings_files/settings_lines.h"
#include "shared/text/plain_text.h"

namespace tarquel::profile {
namespace {

using Names = std::vector<std::string_view>;

// Section and key names compare as Windows compares them: ASCII case ignored.
bool EqualsNoCase(std::string_view a, std::string_view b) { return text::SameName(a, b); }

// The whole file's bytes, or nothing when it is missing or unreadable. Only a regular file
// counts: a directory or a pipe in its place reads as missing (and a pipe must not block us).
std::optional<std::string> ReadProfileBytes(const std::string& hostPath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(hostPath, ec)) return std::nullopt;

  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return std::nullopt;

  std::string raw;
  const auto expected = std::filesystem::file_size(hostPath, ec);
  if (!ec) raw.reserve(static_cast<size_t>(expected));
  std::vector<char> chunk(size_t{64} * 1024);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    raw.append(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  return raw;
}

// A file's bytes as the profile functions read its text.
std::optional<std::string> ProfileText(std::optional<std::string> bytes) {
  if (!bytes) return std::nullopt;
  return NarrowedText(std::move(*bytes));
}

// The value of the key, searched only in the first section of that name. An empty key name
// is a name like any other: it finds a line such as "=value".
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  if (section.empty()) return std::nullopt;
  bool inSection = false;
  SettingsLines lines(text);
  SettingsLine parsed;
  while (lines.Next(parsed)) {
    if (parsed.kind == LineKind::Section) {
      if (inSection) return std::nullopt;
      inSection = EqualsNoCase(parsed.name, section);
    } else if (inSection && parsed.kind == LineKind::Key && EqualsNoCase(parsed.name, key)) {
      return parsed.value;
    }
  }
  return std::nullopt;
}

// Every header of the file, in file order: a repeated name is listed each time it appears.
// A header with an empty name ("[]") is not listed.
Names SectionNames(std::string_view text) {
  Names names;
  SettingsLines lines(text);
  SettingsLine parsed;
  while (lines.Next(parsed)) {
    if (parsed.kind == LineKind::Section && !parsed.name.empty()) names.push_back(parsed.name);
  }
  return names;
}

// The keys of the first section of that name, each line's name as it stands, a repeated or an
// empty one too; nothing when there is no such section.
std::optional<Names> KeyNames(std::string_view text, std::string_view section) {
  if (section.empty()) return std::nullopt;
  bool found = false;
  bool inSection = false;
  Names names;
  SettingsLines lines(text);
  SettingsLine parsed;
  while (lines.Next(parsed)) {
    if (parsed.kind == LineKind::Section) {
      if (inSection) break;
      inSection = EqualsNoCase(parsed.name, section);
      found = found || inSection;
    } else if (inSection && parsed.kind == LineKind::Key) {
      // Only lines holding '=' are listed, as Windows lists them. A bare name is no
      // key: looking it up gives the default, so listing it would hand a caller that
      // reads each listed key back a key that is not there.
      names.push_back(parsed.name);
    }
  }
  if (!found) return std::nullopt;
  return names;
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Requires out != nullptr and size >= 1.
uint32_t CopyText(std::string_view text, char* out, uint32_t size) {
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// Writes names as a NUL-separated list ending in an extra NUL. Requires out != nullptr and
// size >= 1.
uint32_t WriteList(const Names& names, char* out, uint32_t size) {
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (const std::string_view name : names) {
    // Bytes left for names; the last byte of the buffer stays for the final NUL.
    const size_t room = size - 1 - used;
    // Windows counts a list as cut short even when its last name just fits, leaving
    // only the final NUL: then too it returns size-2.
    if (name.size() + 1 >= room) {
      const size_t keep = room - 1;
      std::memcpy(out + used, name.data(), keep);
      out[used + keep] = '\0';      // at size-2
      out[used + keep + 1] = '\0';  // at size-1
      return size - 2;
    }
    std::memcpy(out + used, name.data(), name.size());
    used += name.size();
    out[used++] = '\0';
  }
  out[used] = '\0';
  return static_cast<uint32_t>(used);
}

// A list that would start with its terminating NUL: there is none, it holds no names, or its
// first name is empty. Such a key list gives way to the default, copied as plain text.
bool ListStartsEmpty(const std::optional<Names>& names) { return !names || names->empty() || names->front().empty(); }

std::string JoinPath(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace

std::string ResolveProfilePath(std::string_view fileName, const std::string& currentDirectory,
                               const std::string& windowsDirectory) {
  std::string name(fileName);
  const bool hasSeparator = name.find_first_of("/\\") != std::string::npos;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!hasSeparator) return JoinPath(windowsDirectory, name);
  if (name.front() == '/') return name;
  return JoinPath(currentDirectory, name);
}

uint32_t ProfileGetString(const std::string& hostPath, const char* section, const char* key, const char* defaultValue,
                          char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  return ProfileGetStringOf(ReadProfileBytes(hostPath), section, key, defaultValue, out, size);
}

uint32_t ProfileGetInt(const std::string& hostPath, const char* section, const char* key, int32_t defaultValue) {
  return ProfileGetIntOf(ReadProfileBytes(hostPath), section, key, defaultValue);
}

uint32_t ProfileGetStringOf(const std::optional<std::string>& bytes, const char* section, const char* key,
                            const char* defaultValue, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  const std::string_view fallback = TrimTrailingSpaces(defaultValue ? defaultValue : "");
  const std::optional<std::string> text = ProfileText(bytes);

  // The default stands in for a missing key or key list, never for the list of sections.
  if (section == nullptr) return WriteList(text ? SectionNames(*text) : Names{}, out, size);
  if (key == nullptr) {
    const std::optional<Names> keys = text ? KeyNames(*text, section) : std::nullopt;
    return ListStartsEmpty(keys) ? CopyText(fallback, out, size) : WriteList(*keys, out, size);
  }
  const std::optional<std::string_view> value = text ? FindValue(*text, section, key) : std::nullopt;
  return CopyText(value ? Unquote(*value) : fallback, out, size);
}

uint32_t ProfileGetIntOf(const std::optional<std::string>& bytes, const char* section, const char* key,
                         int32_t defaultValue) {
  const auto fallback = static_cast<uint32_t>(defaultValue);
  const std::optional<std::string> text = ProfileText(bytes);
  if (!text) return fallback;
  // A null section or key asks for a list, as it would of ProfileGetString; the number is read
  // from the list's first name, and a list that starts empty gives the default.
  if (section == nullptr || key == nullptr) {
    const std::optional<Names> names =
        section == nullptr ? std::optional<Names>(SectionNames(*text)) : KeyNames(*text, section);
    return ListStartsEmpty(names) ? fallback : ProfileNumber(names->front());
  }
  const std::optional<std::string_view> value = FindValue(*text, section, key);
  if (!value) return fallback;
  const std::string_view number = Unquote(*value);
  // An empty value gives the default. Windows makes no promise here; this is what Wine
  // does, and it keeps "Key=" from silently turning a setting off with 0.
  if (number.empty()) return fallback;
  return ProfileNumber(number);
}

}  // namespace tarquel::profile
