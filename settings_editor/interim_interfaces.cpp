// INTERIM: crude stand-ins for the writer and the pending check until their branches are merged.
#include "settings_editor/interim_interfaces.h"

#include <fstream>

namespace tarquel::profile {
std::string WriteSettings(std::string_view bytes, const std::vector<SettingValue>& settings) {
  std::string out(bytes);
  if (out.empty()) out = "[Settings]\r\n";
  for (const SettingValue& s : settings) out += s.key + "=" + s.value + "\r\n";
  return out;
}
Problem SaveSettingsFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return std::nullopt;
}
}  // namespace tarquel::profile

namespace tarquel::check {
FolderReport CheckGameFolder(const std::filesystem::path& folder, const PendingSettings&) {
  return CheckGameFolder(folder);
}
}  // namespace tarquel::check
