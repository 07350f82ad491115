// Where the plug-ins will read their settings otherwise under Wine than on Windows.
#include "emulator/scenarios/wine_reading_notes.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "brake_control/brake_settings.h"
#include "clock_overlay/clock_settings.h"
#include "shared/settings_files/wine_readings.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// Our plug-ins' settings files, and the settings each reads as a number.
struct SettingsFile {
  // Matched against the loading plug-in's name with text::SameName.
  const char* plugin;
  const char* file;  // as the plug-in names it, "./asi/..."
  const char* section;
  // The keys handed to profile::WineReadings as the settings this plug-in reads as numbers.
  std::vector<std::string> numberKeys;
};

// Built once, on the first call, and shared by every later call.
const std::vector<SettingsFile>& SettingsFiles() {
  static const std::vector<SettingsFile> files = {
      {"Tarquel Clock", kClockSettingsFile, kClockSettingsSection, {kSwitchClockKeyName}},
      {"Tarquel HaltGlimmer",
       kHaltGlimmerSettingsFile,
       kHaltGlimmerSettingsSection,
       {kDisableKeyName, kEnableAtStartName}},
  };
  return files;
}

// A byte-order-mark reading names the section it sits in front of. Any other reading names the
// key, the escaped value and both parsed numbers.
std::string Note(const std::string& file, const profile::WineReading& reading, const std::string& section) {
  const std::string where = "note: " + file + " line " + std::to_string(reading.line) + ": ";
  const std::string after = "; the plug-ins will see Wine's";
  if (reading.kind == profile::WineReading::Kind::ByteOrderMark)
    return where + "Wine skips the UTF-8 byte-order mark in front of [" + section +
           "] and reads the settings under it, Windows reads the mark as text of the line and takes every setting's "
           "default" +
           after;
  return where + "Wine reads " + reading.key + "=" + text::Escaped(reading.value) + " as " +
         std::to_string(reading.wine) + ", Windows as " + std::to_string(reading.windows) + after;
}

}  // namespace

std::vector<std::string> WineReadingNotes(const std::filesystem::path& gameFolder, const std::string& plugin) {
  std::vector<std::string> notes;
  for (const SettingsFile& settings : SettingsFiles()) {
    if (!text::SameName(settings.plugin, plugin)) continue;
    // Dropping the first two characters makes the path relative to gameFolder, as in "./asi/x.ini"
    // becoming "asi/x.ini". This relies on every entry starting with "./".
    const std::string file = std::string(settings.file).substr(2);  // without "./"
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    if (!std::filesystem::is_regular_file(gameFolder / file, error)) continue;
    // Read in binary so that a byte-order mark and the line endings reach WineReadings exactly as
    // they are stored.
    std::ifstream in(gameFolder / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for (const profile::WineReading& reading :
         profile::WineReadings(bytes.str(), settings.section, settings.numberKeys))
      notes.push_back(Note(file, reading, settings.section));
  }
  return notes;
}

void WineReadingNoteTeller::BeforeLoad(const std::filesystem::path& gameFolder, const std::string& plugin) {
  // Nothing is read at all unless wineReads_ is set.
  if (!wineReads_) return;
  for (const std::string& note : WineReadingNotes(gameFolder, plugin))
    if (told_.insert(note).second) out_ << note << "\n";
}

}  // namespace tarquel::emu
