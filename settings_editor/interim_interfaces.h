// INTERIM: the writer's and the pending check's interfaces until their branches are merged.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/settings_report.h"
#include "shared/text/problem.h"

namespace tarquel::profile {
struct SettingValue {
  std::string section;
  std::string key;
  std::string value;
};
std::string WriteSettings(std::string_view bytes, const std::vector<SettingValue>& settings);
Problem SaveSettingsFile(const std::filesystem::path& path, std::string_view bytes);
}  // namespace tarquel::profile

namespace tarquel::check {
using PendingSettings = std::map<std::string, std::optional<std::string>>;
FolderReport CheckGameFolder(const std::filesystem::path& folder, const PendingSettings& pending);
}  // namespace tarquel::check
