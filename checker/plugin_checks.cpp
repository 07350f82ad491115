// Each plug-in's settings file checked as a whole, each setting read through its own code.
#include "checker/checks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "brake_control/brake_settings.h"
#include "clock_overlay/clock_settings.h"
#include "shared/settings_files/wine_readings.h"

namespace tarquel::check {

namespace {

// The name is also the stem of the plug-in's file, since StartCheck appends ".asi" to it; the
// brace list holds the key names that CheckKeyNames is given, together with the other plug-in's
// entry.
const PluginFiles kClock = {
    "Tarquel Clock", kClockSettingsFile, kClockSettingsSection, {kSwitchClockKeyName, kXCoordName, kYCoordName}};
const PluginFiles kHaltGlimmer = {"Tarquel HaltGlimmer",
                                  kHaltGlimmerSettingsFile,
                                  kHaltGlimmerSettingsSection,
                                  {kDisableKeyName, kEnableAtStartName}};

// Only a file that starts with the UTF-8 mark gets a warning. Where the mark leaves the section
// findable, the warning is short. Where it hides the section, both readings are told, and the one
// this build performed is marked "(as read here)".
void CheckByteOrderMark(const FileView& view, PluginReport& report) {
  const std::string_view bytes = view.look.bytes;
  if (!bytes.starts_with(profile::kUtf8ByteOrderMark)) return;
  const std::string section = view.section;
  const bool hidesSection = profile::ByteOrderMarkHidesSection(bytes, section);
  const std::string fix = "save the file as ANSI, or as UTF-8 without a byte-order mark";
  if (!hidesSection) {
    report.warnings.push_back({"byte-order mark",
                               "the file starts with a UTF-8 byte-order mark, which Windows reads "
                               "as text of the first line; " +
                                   fix});
    return;
  }
  const std::string windows = "Windows reads the mark as text of the first line, so it does not find [" + section +
                              "] and every setting takes its default";
  const std::string wine = "Wine skips the mark and reads the settings";
  // If hasSection is true, the reading here found the section despite the mark, as Wine does, so
  // Wine's account comes first. Otherwise the Windows account comes first.
  report.warnings.push_back(
      {"byte-order mark",
       "the file starts with a UTF-8 byte-order mark in front of [" + section + "]. " +
           (view.hasSection ? wine + " (as read here); " + windows : windows + " (as read here); " + wine) +
           ". To be read alike by both, " + fix});
}

// A plug-in's file as the profile functions show it, and its report as far as that goes, before
// its settings are read.
struct PluginCheck {
  FileView view;
  PluginReport report;
};

// Builds the view from folder / settingsFile and fills in what the report says about the files
// before any setting is read. A settings file that cannot be read sets `unreadable`, which
// FolderReport::ExitStatus turns into status 2 whatever the warnings are.
PluginCheck StartCheck(const fs::path& folder, const PluginFiles& plugin, bool checkingAsiFolder) {
  PluginCheck check{ViewFile(plugin.settingsFile, plugin.section, folder / plugin.settingsFile), {}};
  const FileView& view = check.view;
  PluginReport& report = check.report;
  report.plugin = plugin.name;
  report.asiFile = std::string(plugin.name) + ".asi";
  report.settings = plugin.SettingsName();
  std::error_code error;
  // The error_code overload returns false on a failure instead of throwing, so an inaccessible
  // path counts as absent.
  report.asiPresent = fs::is_regular_file(folder / report.asiFile, error);
  const bool settingsThere = view.look.state != FileState::Missing;
  report.installed = report.asiPresent || settingsThere;
  switch (view.look.state) {
    case FileState::Missing: report.fileState = "not there: every setting takes its default"; break;
    case FileState::Readable: report.fileState = "read"; break;
    case FileState::Unreadable:
      report.fileState = "cannot be read: " + view.look.problem + "; the plug-in then takes every default";
      report.unreadable = true;
      break;
  }
  // Every find gets a misplaced warning.
  const std::vector<std::string> plugins = FoundElsewhere(folder, report.asiFile, report.asiFile, false);
  for (const std::string& found : plugins) {
    // Only the first find that EndsWithTxt rejects is named as where the plug-in lies. Any later
    // finds, and any ".txt" ones, are only warned about.
    if (report.asiFoundAt.empty() && !EndsWithTxt(found)) report.asiFoundAt = found;
    report.warnings.push_back({"misplaced plug-in", MisplacedPluginText(found, report)});
  }
  // This warning is given only when no copy was found elsewhere, because a misplaced copy already
  // has its own warning saying where it is.
  if (!report.asiPresent && settingsThere && plugins.empty()) {
    report.warnings.push_back({"plug-in missing", report.settings + " is here, but " + report.asiFile +
                                                      " is not: without it these settings do nothing"});
  }
  // In an asi folder checked as if it were the game's, the settings files at its top are where
  // they belong; the folder's warning says so.
  const std::string name = fs::path(report.settings).filename().string();
  for (const std::string& found : FoundElsewhere(folder, name, report.settings, checkingAsiFolder))
    report.warnings.push_back({"misplaced file", MisplacedSettingsText(found, report, settingsThere)});
  // The mark's warning is added here, before CheckPlugin records `from`. It is therefore never
  // among the warnings that CheckPastByteOrderMark compares against.
  CheckByteOrderMark(view, report);
  return check;
}

// Each setting of one plug-in read as the plug-in reads it, with the warnings the file's contents
// deserve; what the plug-in will run with goes to `out`.
using ReadSettings = void (*)(const FileView& view, PluginReport& report, FolderReport& out);

// Where a byte-order mark hides the section from the reading here (Windows'), what would still be
// wrong with the settings behind it once the mark is removed is told too, as the reading under
// Wine, which skips the mark, tells it: both builds warn alike, and differ only in what they read.
// The file's first MiB is judged, all that the checker looks at.
void CheckPastByteOrderMark(const FileView& view, const PluginFiles& plugin, ReadSettings read, size_t from,
                            PluginReport& report) {
  // Nothing is done unless the section was not found and the mark is what hides it.
  if (view.hasSection || !profile::ByteOrderMarkHidesSection(view.look.bytes, view.section)) return;
  // The bytes after the mark, paired with the settings name, are held in withoutMark for as long
  // as the read below runs. That read views the file by plugin.settingsFile alone, not under the
  // game folder.
  const PendingFiles withoutMark(PendingSettings{
      {plugin.SettingsName(), view.look.bytes.substr(std::string_view(profile::kUtf8ByteOrderMark).size())}});
  // The second reading writes into throwaway reports, so what the plug-in runs with, as stored in
  // `out`, comes only from the real reading.
  PluginReport past;
  FolderReport unused;
  read(ViewFile(plugin.settingsFile, plugin.section, plugin.settingsFile), past, unused);
  // Only the warnings the first reading added are compared, which is why `from` is taken after
  // StartCheck.
  const std::vector<Warning> here(report.warnings.begin() + static_cast<std::ptrdiff_t>(from), report.warnings.end());
  for (const Warning& warning : past.warnings) {
    // A warning counts as already told when both its kind and its text match. For example, a
    // decimal-comma warning that both readings give is not repeated, while one that only the
    // markless reading gives is added with the prefix.
    const bool told = std::any_of(here.begin(), here.end(),
                                  [&](const Warning& w) { return w.kind == warning.kind && w.text == warning.text; });
    if (!told) report.warnings.push_back({warning.kind, "once the byte-order mark is removed, " + warning.text});
  }
}

// The order matters. StartCheck runs first, then `from` is recorded, then the real reading, then
// the reading past the mark, which needs to see what the real reading warned.
PluginReport CheckPlugin(const fs::path& folder, const PluginFiles& plugin, bool checkingAsiFolder, ReadSettings read,
                         FolderReport& out) {
  auto [view, report] = StartCheck(folder, plugin, checkingAsiFolder);
  const size_t from = report.warnings.size();
  read(view, report, out);
  CheckPastByteOrderMark(view, plugin, read, from, report);
  return report;
}

// Readings are pushed in the plug-in's order: the switch key's reading, then XCoord and YCoord,
// which ReadPositionKey pushes itself.
void ReadClock(const FileView& view, PluginReport& report, FolderReport& out) {
  SettingReading key;
  const IntegerReading switchKey = ReadIntegerKey(view, {kSwitchClockKeyName, kSwitchClockKeyDefault},
                                                  ReadSwitchClockKey(), report, key, NameAdvice);
  // The hot key's details are added to `key` before it is pushed.
  DescribeHotKey(switchKey, kSwitchClockKeyName, "the clock always shows the game clock", report, key);
  report.readings.push_back(key);
  out.switchClockKey = switchKey.value;
  // In the plug-in's order: XCoord, then YCoord.
  const PositionReading x = ReadPositionKey(view, kXCoordName, kXCoordDefaultPercent, "left", "width", report);
  const PositionReading y = ReadPositionKey(view, kYCoordName, kYCoordDefaultPercent, "top", "height", report);
  out.clockX = x.fraction;
  out.clockY = y.fraction;
  // The fit check is skipped once either position has warned. For example, XCoord=150 already gets
  // "off the screen", so it does not also get a line-fit warning. An empty or non-numeric value
  // reads as 0 and does not set `warned`, so the fit check still runs for it.
  if (!x.warned && !y.warned) CheckClockOnScreen(x, y, report);

  CheckKeyNames(view, kClock, kHaltGlimmer, report);
}

void ReadHaltGlimmer(const FileView& view, PluginReport& report, FolderReport& out) {
  SettingReading key;
  const IntegerReading disableKey =
      ReadIntegerKey(view, {kDisableKeyName, kDisableKeyDefault}, ReadDisableKey(), report, key, NameAdvice);
  out.disableKey = disableKey.value;

  SettingReading start;
  // This is the value the plug-in reads. It is handed to ReadIntegerKey as an unsigned value, and
  // the descriptions below test it as a signed one.
  const int32_t enabled = ReadEnableAtStart();
  const IntegerReading startValue =
      ReadIntegerKey(view, {kEnableAtStartName, static_cast<uint32_t>(kEnableAtStartDefault)},
                     static_cast<uint32_t>(enabled), report, start, [](const std::string&) {
                       return std::string(", so the feature starts off; write 1 to start it on, 0 to start it off");
                     });
  start.value = std::to_string(enabled);
  // Only 1 starts the feature on. For example, 2 or -1 starts it off, and the first key press then
  // shows OFF.
  start.details.push_back(enabled == 1   ? std::string("the feature starts on")
                          : enabled == 0 ? std::string("the feature starts off")
                                         : "the feature starts off, and the first press shows OFF");
  // The extra warning is skipped when ReadIntegerKey has already warned about the value itself, so
  // one bad value is not warned about twice.
  if (enabled != 0 && enabled != 1 && !startValue.valueWarned) {
    report.warnings.push_back({"start value", std::string(kEnableAtStartName) + "=" + Shown(startValue.raw) +
                                                  ": it takes 1 (on) or 0 (off); " + std::to_string(enabled) +
                                                  " starts the feature off, the first press of the key then "
                                                  "shows OFF and the second turns it on"});
  }
  out.enableAtStart = enabled;

  // This text says what happens when the disable key can never fire, and it depends on `enabled`.
  const std::string whenDead =
      std::string("the feature stays ") + (enabled == 1 ? "on" : "off") + ", as EnableAtStart sets it";
  DescribeHotKey(disableKey, kDisableKeyName, whenDead, report, key);
  // The key's reading is pushed only now, after DescribeHotKey has used `enabled`. It still comes
  // before EnableAtStart's reading.
  report.readings.push_back(key);
  report.readings.push_back(start);

  CheckKeyNames(view, kHaltGlimmer, kClock, report);
}

}  // namespace

const PluginFiles& ClockFiles() { return kClock; }
const PluginFiles& HaltGlimmerFiles() { return kHaltGlimmer; }

void CheckClock(const fs::path& folder, bool checkingAsiFolder, FolderReport& out) {
  // The reader also writes the plug-in's live values into `out` through the same reference. The
  // report itself is stored only once the whole check is done.
  out.clock = CheckPlugin(folder, kClock, checkingAsiFolder, ReadClock, out);
}

void CheckHaltGlimmer(const fs::path& folder, bool checkingAsiFolder, FolderReport& out) {
  out.haltGlimmer = CheckPlugin(folder, kHaltGlimmer, checkingAsiFolder, ReadHaltGlimmer, out);
}

}  // namespace tarquel::check
