// What the two plug-ins will make of the settings files in a game folder, and what to warn of.
//
// What the two plug-ins will make of the settings files in a game folder, read through the
// plug-ins' own settings code, whether the folder holds what loads them, and warnings where that
// is unlikely to be what the player meant.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::check {

struct Warning {
  std::string kind;  // a short stable name, such as "decimal comma"
  std::string text;  // what happens and what to write instead
};

// One setting as its plug-in will read it.
struct SettingReading {
  std::string name;                  // "XCoord"
  std::string value;                 // the effective value as a player reads it: "12 %", "33"
  std::string source;                // "as written", "default: no file", "read partly: ...", ...
  std::vector<std::string> details;  // further lines, such as the hot key's name
};

struct PluginReport {
  std::string plugin;    // "Tarquel Clock"
  std::string asiFile;   // "Tarquel Clock.asi", in the game folder
  std::string settings;  // "asi/Tarquel Clock.ini"
  bool asiPresent = false;
  std::string asiFoundAt;   // where the .asi is instead, such as "asi/Tarquel Clock.asi", or ""
  bool installed = false;   // its .asi or its settings file is here
  std::string fileState;    // "read", "not there: ...", "cannot be read: ..."
  bool unreadable = false;  // the settings file is there but cannot be read
  std::vector<SettingReading> readings;
  std::vector<Warning> warnings;
};

struct FolderReport {
  std::string folder;         // as checked, absolute
  std::string folderProblem;  // non-empty when the folder itself cannot be checked
  // What loads the plug-ins, as found in the folder: the script host ("here, a 64-bit DLL with the
  // 8 functions the plug-ins import", "not here", ...) and an ASI loader ("dinput8.dll, a 64-bit
  // DLL", "none", ...). Both empty when the folder holds no plug-in to load, or is the asi folder.
  std::string scriptHost;
  std::string asiLoader;
  PluginReport clock;
  PluginReport haltGlimmer;
  std::vector<Warning> warnings;  // about the folder, what loads the plug-ins, or both plug-ins together

  // What the plug-ins will run with, for the pictures.
  float clockX = 0, clockY = 0;
  uint32_t switchClockKey = 0, disableKey = 0;
  int32_t enableAtStart = 0;

  // Every warning the report prints, whether or not a plug-in is installed.
  size_t WarningCount() const;
  // 0 nothing to warn about, 1 warnings, 2 the folder or a settings file cannot be read.
  int ExitStatus() const;
};

// Settings files as they would be if saved: each file's bytes by its name in the game folder
// ("asi/Tarquel Clock.ini"); nullopt for no file. Files not named are read from the folder. Names
// are matched as Windows matches them, '\\' or '/' between folders, case ignored.
using PendingSettings = std::map<std::string, std::optional<std::string>>;

// Reads both plug-ins' settings in `folder` as the plug-ins would with the game started there, and
// looks for what loads them. The process's current directory is the folder while the files are
// read, and is restored. Pending settings are read by the shared reader (profile_reader.h), which
// reads as Windows does, through the same plug-in code and checks, with the profile functions
// routed to it for the length of the check, and back to what they were after it; the files on
// disk through the system's own functions on Windows, as ever. One check at a time in a process.
FolderReport CheckGameFolder(const std::filesystem::path& folder, const PendingSettings& pending = {});

// The names an ASI loader goes by in the game's main folder, each a DLL's that the game or
// Windows loads from there, dinput8.dll first.
std::span<const char* const> AsiLoaderNames();

// The report as text for the terminal, ending with a line that sums it up.
void WriteReport(std::ostream& out, const FolderReport& report);

// The clock as one HH:MM.
struct ClockTime {
  int hours = 0, minutes = 0;
};

// The screens the settings give: the clock in its three modes (the game clock showing
// `gameTime`, the real clock `realTime`, nothing) and HaltGlimmer's ON notification.
std::vector<screen::ScreenFrame> PreviewFrames(const FolderReport& report, ClockTime gameTime, ClockTime realTime);

// What the clock shows, of its three modes.
enum class ClockShown { GameClock, RealClock, Nothing };
// What HaltGlimmer's notice shows: nothing, or its ON or OFF message.
enum class NoticeShown { Nothing, On, Off };

// One screen as the settings give it: the clock line in `clock`'s mode (at its place, as the
// plug-in reads it) and HaltGlimmer's notice, in the order the plug-ins draw them.
std::vector<screen::ScreenLine> PreviewScreen(const FolderReport& report, ClockShown clock, NoticeShown notice,
                                              ClockTime gameTime, ClockTime realTime);

// The percentage to write for a place on the screen: the shortest decimal that the clock reads
// back as exactly this fraction ("89" for 0.89f, "12.5" for 0.125f).
std::string PercentText(float fraction);

}  // namespace tarquel::check
