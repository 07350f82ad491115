// Settings not yet saved, read in place of the folder's files for the length of a check.
#include "checker/checks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "shared/settings_files/profile_functions.h"
#include "shared/settings_files/profile_reader.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

namespace {

// The innermost pending files; each knows the one it was laid over.
const PendingFiles* innermost = nullptr;

// A name relative to the game folder as Windows would find it, for comparing: '/' between folders,
// no "./" in front, case ignored. A name that leaves the folder or starts at a root is nothing
// pending ever names.
std::string Comparable(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  const fs::path normal = fs::path(path).lexically_normal();
  const std::string text = normal.generic_string();
  if (normal.has_root_path() || text.empty() || text == "." || text.starts_with("..")) return "";
  return text::Lower(text);
}

const std::optional<std::string>* Find(const PendingSettings& files, std::string_view name) {
  const std::string wanted = Comparable(name);
  if (wanted.empty()) return nullptr;
  for (const auto& [file, bytes] : files) {
    if (Comparable(file) == wanted) return &bytes;
  }
  return nullptr;
}

// Where reads went before the outermost pending files were laid over them.
const profile::ProfileRoute* Beneath() {
  const PendingFiles* outermost = innermost;
  while (outermost->Outer() != nullptr) outermost = outermost->Outer();
  return outermost->Beneath();
}

uint32_t ReadPendingInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  if (const std::optional<std::string>* bytes = PendingFile(fileName != nullptr ? fileName : ""))
    return profile::ProfileGetIntOf(*bytes, section, key, defaultValue);
  return Beneath()->readInt(section, key, defaultValue, fileName);
}

uint32_t ReadPendingString(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                           const char* fileName) {
  if (const std::optional<std::string>* bytes = PendingFile(fileName != nullptr ? fileName : ""))
    return profile::ProfileGetStringOf(*bytes, section, key, defaultValue, out, size);
  return Beneath()->readString(section, key, defaultValue, out, size, fileName);
}

constexpr profile::ProfileRoute kPendingRoute = {ReadPendingInt, ReadPendingString};

}  // namespace

PendingFiles::PendingFiles(const PendingSettings& files)
    : files_(files), outer_(innermost), beneath_(profile::CurrentProfileRoute()) {
  innermost = this;
  profile::RouteProfileReads(&kPendingRoute);
}

PendingFiles::~PendingFiles() {
  innermost = outer_;
  profile::RouteProfileReads(beneath_);
}

const std::optional<std::string>* PendingFile(std::string_view name) {
  for (const PendingFiles* files = innermost; files != nullptr; files = files->Outer()) {
    if (const std::optional<std::string>* bytes = Find(files->Files(), name)) return bytes;
  }
  return nullptr;
}

bool FileThere(const fs::path& folder, const std::string& relative) {
  if (const std::optional<std::string>* bytes = PendingFile(relative)) return bytes->has_value();
  std::error_code error;
  return fs::exists(folder / relative, error);
}

}  // namespace tarquel::check
