// The settings as the editor holds them: as the plug-ins read them, as the player sets them, and
// what saving them writes.
//
// Platform-neutral, so that what the editor does with a value is tested on both builds; the window
// (editor_window_win32.cpp) only shows these values and hands the player's actions to them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "checker/settings_report.h"
#include "shared/settings_files/settings_file_save.h"
#include "shared/settings_files/settings_writer.h"
#include "shared/text/problem.h"

namespace tarquel::editor {

// The two settings files, by their names in the game folder.
inline constexpr char kClockFile[] = "asi/Tarquel Clock.ini";
inline constexpr char kHaltGlimmerFile[] = "asi/Tarquel HaltGlimmer.ini";

// Every setting of both plug-ins. Positions are percentages of the screen, as the file holds them
// ("89", "12.5"); hot keys are virtual-key codes.
struct SettingsValues {
  uint32_t switchClockKey = 0;
  std::string xCoord;
  std::string yCoord;
  uint32_t disableKey = 0;
  int32_t enableAtStart = 0;
  friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// What the plug-ins will run with, as the checker read it.
SettingsValues ValuesRead(const check::FolderReport& report);

// Whether a hot key can be stored: a key of the keyboard, 0 to 254. The plug-ins hear no mouse
// button and track no code of 255 or more, so such a key would never fire; why not, when not.
Problem CanStoreHotKey(uint32_t code);

enum class Axis { X, Y };

// A percentage as the player types it into X or Y: digits with at most one point and up to three
// decimals, from 0 to 100; what is wrong with it, when it cannot be taken.
Problem CheckPercentText(const std::string& text, Axis axis);

// The percentage moved by `tenths` of a percent (the arrow keys: 1, with Shift 10), kept between 0
// and 100, in the fewest digits that say it: "89.1".
std::string NudgedPercent(const std::string& percent, int tenths);

// The percentage for a point of the preview, `at` pixels into a preview `size` pixels long, to a
// tenth of a percent, between 0 and 100.
std::string PercentAt(double at, double size);

// A percentage as a number: the text's leading number, as the plug-in reads it.
double PercentValue(const std::string& percent);

// The settings a file needs written so that the plug-ins read `wanted` where they read `read` now:
// those that differ, in the file's own order of keys.
std::vector<profile::SettingValue> ClockChanges(const SettingsValues& read, const SettingsValues& wanted);
std::vector<profile::SettingValue> HaltGlimmerChanges(const SettingsValues& read, const SettingsValues& wanted);

// The two files as saving would leave them, for those that change: each file's bytes now, with
// its changes written. A file that cannot be read is left out (saving then refuses it).
check::PendingSettings PendingFiles(const std::filesystem::path& folder, const SettingsValues& read,
                                    const SettingsValues& wanted);

// A file's bytes as they are on disk: nothing for a file that is not there, an empty text for an
// empty one; a Problem when it is there and cannot be read.
struct FileBytes {
  std::optional<std::string> bytes;
  Problem problem;
};
FileBytes ReadFileBytes(const std::filesystem::path& path);

}  // namespace tarquel::editor
