// The settings as the editor holds them, and what saving them writes.
#include "settings_editor/editor_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "brake_control/brake_settings.h"
#include "clock_overlay/clock_settings.h"
#include "shared/keys/key_names.h"

namespace tarquel::editor {

namespace {

// A percentage to a tenth, in the fewest digits: 89 -> "89", 89.1 -> "89.1".
std::string TenthsText(long tenths) {
  // The whole percent comes first, then the tenth digit only when it is not zero: 891 gives "89.1"
  // and 890 gives "89". Callers pass tenths already clamped to 0..1000, so no sign appears.
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

// Rounds to the nearest tenth, then keeps it within 0 to 1000 tenths, which is 0 to 100 percent:
// 1004.6 rounds to 1005 and is held at 1000.
long ClampedTenths(double tenths) { return std::clamp(std::lround(tenths), 0L, 1000L); }

void AddIfChanged(std::vector<profile::SettingValue>& changes, const char* section, const char* key,
                  const std::string& read, const std::string& wanted) {
  // Only differing values are written, so the file keeps its text for unchanged keys. The
  // comparison is on text, so "89" against "89.0" counts as a change.
  if (read != wanted) changes.push_back({section, key, wanted});
}

}  // namespace

SettingsValues ValuesRead(const check::FolderReport& report) {
  return {report.switchClockKey, check::PercentText(report.clockX), check::PercentText(report.clockY),
          report.disableKey, report.enableAtStart};
}

Problem CanStoreHotKey(uint32_t code) {
  const keys::KeyInfo key = keys::DescribeKey(code);
  // Mouse buttons are tested before CanFire so that they get their own reason.
  if (key.reach == keys::KeyReach::MouseButton)
    return key.name + " is a mouse button: the plug-ins hear only the keyboard, so it would never fire";
  if (!keys::CanFire(key.reach))
    return key.name + " is no key the plug-ins can hear (they track the codes 0 to 254), so it would never fire";
  return std::nullopt;
}

Problem CheckPercentText(const std::string& text, Axis axis) {
  const char* what = axis == Axis::X ? "X, across the screen," : "Y, down the screen,";
  const std::string expected = std::string(what) + " is a percentage from 0 to 100, such as 89 or 12.5";
  // Splits at the first point, so a second point lands in the decimals and fails the digit test:
  // "1.2.3".
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits = [](const std::string& part) {
    return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
  };
  // The all_of test passes an empty part, which is why an empty whole part and a trailing point
  // are checked on their own: ".5" and "12." are refused.
  if (text.empty()) return expected;
  if (whole.empty() || !digits(whole) || !digits(decimals) || (point != std::string::npos && decimals.empty()))
    return "\"" + text + "\" is not a number: " + expected +
           (text.find(',') != std::string::npos ? ", with a point" : "");
  if (decimals.size() > 3) return "\"" + text + "\" is finer than the screen shows: three decimals at most";
  // Only the upper bound needs checking, since a minus sign already failed the digit test: "100.1"
  // is off the screen.
  if (PercentValue(text) > 100) return "\"" + text + "\" is off the screen: " + expected;
  return std::nullopt;
}

std::string NudgedPercent(const std::string& percent, int tenths) {
  // 89 percent is 890 tenths, and a step of 1 makes 891, which gives "89.1". "100" with a step of
  // 10 reaches 1010 and is held at "100".
  return TenthsText(ClampedTenths(PercentValue(percent) * 10 + tenths));
}

// 150 pixels into 200 gives 750 tenths, which is "75". A size of 0 or less gives "0" and avoids
// dividing by zero.
std::string PercentAt(double at, double size) { return TenthsText(ClampedTenths(size > 0 ? at / size * 1000 : 0)); }

double PercentValue(const std::string& percent) {
  double value = 0;
  // The parse result is ignored: "12.5x" reads as 12.5, and text with no leading number stays 0.
  std::from_chars(percent.data(), percent.data() + percent.size(), value);
  return value;
}

std::vector<profile::SettingValue> ClockChanges(const SettingsValues& read, const SettingsValues& wanted) {
  std::vector<profile::SettingValue> changes;
  AddIfChanged(changes, kClockSettingsSection, kSwitchClockKeyName, std::to_string(read.switchClockKey),
               std::to_string(wanted.switchClockKey));
  AddIfChanged(changes, kClockSettingsSection, kXCoordName, read.xCoord, wanted.xCoord);
  AddIfChanged(changes, kClockSettingsSection, kYCoordName, read.yCoord, wanted.yCoord);
  return changes;
}

std::vector<profile::SettingValue> HaltGlimmerChanges(const SettingsValues& read, const SettingsValues& wanted) {
  std::vector<profile::SettingValue> changes;
  AddIfChanged(changes, kHaltGlimmerSettingsSection, kDisableKeyName, std::to_string(read.disableKey),
               std::to_string(wanted.disableKey));
  AddIfChanged(changes, kHaltGlimmerSettingsSection, kEnableAtStartName, std::to_string(read.enableAtStart),
               std::to_string(wanted.enableAtStart));
  return changes;
}

check::PendingSettings PendingFiles(const std::filesystem::path& folder, const SettingsValues& read,
                                    const SettingsValues& wanted) {
  check::PendingSettings pending;
  const std::pair<const char*, std::vector<profile::SettingValue>> files[] = {
      {kClockFile, ClockChanges(read, wanted)}, {kHaltGlimmerFile, HaltGlimmerChanges(read, wanted)}};
  for (const auto& [file, changes] : files) {
    // A file with no changes is left out of the pending set entirely.
    if (changes.empty()) continue;
    const FileBytes now = ReadFileBytes(folder / file);
    // A missing file carries no problem, so it gets through here. Its changes are then written
    // onto empty text by value_or.
    if (now.problem) continue;
    pending[file] = profile::WriteSettings(now.bytes.value_or(""), changes);
  }
  return pending;
}

FileBytes ReadFileBytes(const std::filesystem::path& path) {
  std::error_code error;
  // A failed existence check counts as a missing file, giving no bytes and no problem.
  if (!std::filesystem::exists(path, error)) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return {std::nullopt, path.filename().string() + " cannot be opened"};
  std::ostringstream bytes;
  bytes << file.rdbuf();
  // bad() catches only unrecoverable stream errors.
  if (file.bad()) return {std::nullopt, path.filename().string() + " cannot be read"};
  return {bytes.str(), std::nullopt};
}

}  // namespace tarquel::editor
