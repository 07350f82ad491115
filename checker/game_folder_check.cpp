// A game folder checked as a whole: both plug-ins, and what concerns them together.
#include "checker/checks.h"

#include <string>
#include <system_error>
#include <vector>

#include "shared/keys/key_names.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

namespace {

// The current directory for the length of a scope.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path(error_)) { fs::current_path(folder, error_); }
  ~InFolder() {
    std::error_code ignored;
    if (!previous_.empty()) fs::current_path(previous_, ignored);
  }
  bool Failed() const { return static_cast<bool>(error_); }
  std::string Problem() const { return error_.message(); }

 private:
  std::error_code error_;
  fs::path previous_;
};

}  // namespace

FolderReport CheckGameFolder(const fs::path& folder, const PendingSettings& pending) {
  const PendingFiles pendingFiles(pending);
  FolderReport report;
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  report.folder = (error ? folder : absolute.lexically_normal()).string();
  if (!fs::is_directory(folder, error)) {
    report.folderProblem = fs::exists(folder, error) ? "it is not a folder" : "there is no such folder";
    return report;
  }
  // A player who opened the asi folder instead of the game's: its settings files are at its top.
  fs::path name = fs::path(report.folder).filename();
  if (name.empty()) name = fs::path(report.folder).parent_path().filename();
  std::vector<std::string> settingsAtTop;
  if (text::Lower(name.string()) == "asi") {
    for (const PluginFiles* plugin : {&ClockFiles(), &HaltGlimmerFiles()}) {
      const std::string file = fs::path(plugin->SettingsName()).filename().string();
      for (const std::string& found : {file, file + ".txt"})
        if (FileThere(folder, found)) settingsAtTop.push_back(found);
    }
  }
  {
    const InFolder inFolder(folder);
    if (inFolder.Failed()) {
      report.folderProblem = "it cannot be entered: " + inFolder.Problem();
      return report;
    }
    CheckClock(fs::path("."), !settingsAtTop.empty(), report);
    CheckHaltGlimmer(fs::path("."), !settingsAtTop.empty(), report);
    // What loads the plug-ins is looked for where some plug-in is installed: in the asi folder the
    // folder's own warning tells where to look instead, and a folder without any plug-in may not
    // be the game's at all.
    if (settingsAtTop.empty() && (report.clock.installed || report.haltGlimmer.installed)) CheckLoading(report);
  }
  if (!settingsAtTop.empty()) {
    report.warnings.push_back(
        {"asi folder", "this folder is named asi and holds " + Listed(settingsAtTop) +
                           ": it looks like the asi folder inside the game's main folder, where the settings files "
                           "belong. Check the game's main folder, the one above this one: run tarquel-check there, "
                           "or tarquel-check .. from here"});
  } else if (!report.clock.installed && !report.haltGlimmer.installed) {
    const bool foundSome = !report.clock.warnings.empty() || !report.haltGlimmer.warnings.empty();
    report.warnings.push_back(
        {"nothing installed", std::string("no Tarquel plug-in and no settings file of one is ") +
                                  (foundSome ? "where the game looks for them, only the files above" : "here") +
                                  ": is this the game's main folder, the one that holds its .exe?"});
  }
  if (report.clock.installed && report.haltGlimmer.installed && report.switchClockKey == report.disableKey &&
      CanFire(DescribeKey(report.switchClockKey).reach)) {
    report.warnings.push_back({"same hot key", "SwitchClockKey and DisableKey are both " + KeyText(report.disableKey) +
                                                   ": one press steps the clock and switches HaltGlimmer too"});
  }
  return report;
}

}  // namespace tarquel::check
