// What the checker's sources share, not part of its interface (settings_report.h).
//
// What the checker's sources share: how a plug-in's file looks through the profile functions, the
// file's own lines, the readings of numbers and names, and the checks of each kind. Not part of
// the checker's interface (settings_report.h).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/settings_report.h"
#include "shared/keys/key_names.h"
#include "shared/settings_files/profile_functions.h"

namespace tarquel::check {

namespace fs = std::filesystem;

// Keys, as every check names them.
using keys::CanFire;
using keys::DescribeKey;
using keys::KeyCodeByName;
using keys::KeyInfo;
using keys::KeyReach;

// ---- Words for messages (message_text.cpp) ----------------------------------------------------

// Text for a message: cut, and with control bytes shown as '?', so that a hostile file cannot
// mess up the terminal.
std::string Shown(const std::string& text, size_t limit = 40);
// Shown, between double quotes.
std::string QuotedShown(const std::string& text);

// The shortest text that reads back as `value` (a float's own, for a float), with a point.
template <typename Number>
std::string NumberText(Number value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A place on the screen, a fraction of its width or height, as the shortest text that gives the
// same float when written as the setting's percentage: the plug-in reads "20" as 20 * 0.01f, a
// float a hair below 0.2, and the player wrote 0.2 of the screen, not 0.19999999.
std::string FractionText(float fraction);

// "a, b, c"
std::string Listed(const std::vector<std::string>& names);

// "Page Up (33)"; "code 300" for a code no key has.
std::string KeyText(uint32_t code);

// ---- Names (name_matching.cpp) ----------------------------------------------------------------

// Whether `names` holds `name`, case ignored.
bool Contains(const std::vector<std::string>& names, const std::string& name);

// Close enough to be a slip of the keyboard rather than another word.
bool CloseName(const std::string& written, const std::string& real);

// ---- Settings not yet saved (pending_files.cpp) ------------------------------------------------

// Pending settings in place of the folder's files for as long as it lives: the profile functions
// routed to the shared reader over their bytes for those names, every other read handed on to
// where reads went before. Laid over others, its files come first; gone, the route is as before.
class PendingFiles {
 public:
  explicit PendingFiles(const PendingSettings& files);
  ~PendingFiles();
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  const PendingSettings& Files() const { return files_; }
  const PendingFiles* Outer() const { return outer_; }
  const profile::ProfileRoute* Beneath() const { return beneath_; }

 private:
  PendingSettings files_;
  const PendingFiles* outer_;
  const profile::ProfileRoute* beneath_;
};

// What stands for the file `name` (relative to the game folder, as a plug-in or the checker names
// it, "./asi/Tarquel Clock.ini") while pending files live: its bytes, or nullopt inside for no
// file; nullptr when it is not pending.
const std::optional<std::string>* PendingFile(std::string_view name);

// Whether `relative` is there in `folder`, a pending file or one on disk.
bool FileThere(const fs::path& folder, const std::string& relative);

// ---- What loads the plug-ins (loading_checks.cpp) ----------------------------------------------

// The script host and an ASI loader in the game folder (the current directory), without which
// the game never loads the plug-ins: what is there, and a warning for each piece missing or wrong.
void CheckLoading(FolderReport& out);

// ---- A plug-in's file through the profile functions (file_view.cpp) ---------------------------

// A value as the reader gives it, quotes removed, for showing and judging; long enough for any
// line a player writes by hand.
std::string ReadValue(const char* file, const char* section, const char* key);

// Only a missing key gives the default, so a key is missing when two different defaults both
// come back.
bool KeyPresent(const char* file, const char* section, const char* key);

// The section names of the file (section == nullptr) or the key names of a section, as listed,
// repeats included.
std::vector<std::string> ListNames(const char* file, const char* section);

enum class FileState { Missing, Readable, Unreadable };

struct FileLook {
  FileState state = FileState::Missing;
  std::string problem;
  std::string bytes;  // the start of the file, for what the profile functions do not show
};

// What one plug-in's file looks like through the profile functions.
struct FileView {
  const char* file;  // as the plug-in names it
  const char* section;
  FileLook look;
  std::vector<std::string> sections;
  bool hasSection = false;
  std::vector<std::string> keys;  // of the first section of that name
};

FileView ViewFile(const char* file, const char* section, const fs::path& hostPath);

// Why a missing key takes its default.
std::string DefaultSource(const FileView& view, const char* key);

// ---- The file's own lines (written_lines.cpp) -------------------------------------------------

// A key line as the player wrote it, for what the profile functions do not tell: the lines above
// the first section header, and which of two lines of one key is read. A file in UTF-16 has no
// such lines, and the checker then says less.
struct WrittenLine {
  int sectionNumber = 0;  // 0 above the first header, 1 under the first, 2 under the second...
  std::string section;    // the header's name, as written
  std::string name;       // without the blanks around it
  std::string value;      // without the blanks around it, quotes kept
};

// The key lines of a file's bytes, read as Windows reads them but past a UTF-8 byte-order mark.
std::vector<WrittenLine> WrittenLines(const std::string& bytes);

// The lines of `key` in the first section named `section`, in the file's order.
std::vector<WrittenLine> LinesOfKey(const std::vector<WrittenLine>& lines, const std::string& section,
                                    const std::string& key);

// ---- Numbers as Windows and Wine read them (integer_readings.cpp) ------------------------------

// The length of the leading number GetPrivateProfileIntA reads: blanks, an optional sign, decimal
// digits; 0 when there is none.
size_t IntegerLength(const std::string& text);

// What GetPrivateProfileIntA makes of a text on Windows.
uint32_t WindowsInteger(const std::string& text);

// A number behind a C prefix: 0x hexadecimal, 0o octal, 0b binary. Windows reads only decimal,
// so the 0 and no more; Wine reads a lower-case prefix's number.
struct PrefixedNumber {
  const char* kind;              // "hexadecimal", "octal", "binary"
  unsigned long long magnitude;  // the number the prefix means, without its sign
  bool wineReads;                // a lower-case prefix
};
std::optional<PrefixedNumber> Prefixed(const std::string& text);

// How Windows and Wine read `text`, a prefixed number, and which of them `value`, the reading
// here, is.
std::string PrefixReadings(const std::string& text, const PrefixedNumber& number, uint32_t value);

// Whether `text` is `value` with leading zeros (and a sign) in front, so that the number alone
// says the same.
bool LeadingZerosOnly(const std::string& text, uint32_t value);

// ---- The plug-ins as the checker knows them (plugin_checks.cpp) --------------------------------

// A plug-in's name, its settings file and its keys.
struct PluginFiles {
  const char* name;
  const char* settingsFile;  // as the plug-in names it, "./asi/..."
  const char* section;
  std::vector<std::string> keys;

  std::string SettingsName() const { return std::string(settingsFile).substr(2); }  // without "./"
};

const PluginFiles& ClockFiles();
const PluginFiles& HaltGlimmerFiles();

// Each plug-in's settings read as the plug-in reads them, with the warnings they deserve; the
// process's current directory is the game folder.
void CheckClock(const fs::path& folder, bool checkingAsiFolder, FolderReport& out);
void CheckHaltGlimmer(const fs::path& folder, bool checkingAsiFolder, FolderReport& out);

// ---- Number settings and hot keys (hot_key_checks.cpp) ----------------------------------------

struct IntegerKey {
  const char* name;
  uint32_t defaultValue;
};

// The reading of a number key, its source and the warnings its text alone deserves.
struct IntegerReading {
  bool present = false;
  std::string raw;
  uint32_t value = 0;
  bool valueWarned = false;  // a warning already explains the value
  // Where Windows and Wine read the text otherwise: the number it means, as the warning about it
  // says to write it, which both will then read alike.
  std::optional<uint32_t> meant;
};

// `advice` says what to write instead of a text that is not a number.
IntegerReading ReadIntegerKey(const FileView& view, const IntegerKey& key, uint32_t value, PluginReport& report,
                              SettingReading& reading, const std::function<std::string(const std::string&)>& advice);

// The hot key's line and what a key that cannot fire does to the plug-in.
void DescribeHotKey(const IntegerReading& key, const char* name, const std::string& whenDead, PluginReport& report,
                    SettingReading& reading);

// What to write for a hot key given as a key's name or as no number at all.
std::string NameAdvice(const std::string& raw);

// ---- The clock's position (position_checks.cpp) -----------------------------------------------

// A clock position as the plug-in reads it, and as the player wrote it.
struct PositionReading {
  float fraction = 0;   // of the screen
  std::string written;  // "XCoord=95", or "" when the default is taken
  bool warned = false;  // a warning already says the place is off the screen or none at all
};

// A clock position, read as the plug-in reads it: the fraction of the screen it gives.
PositionReading ReadPositionKey(const FileView& view, const char* name, double defaultPercent, const char* edge,
                                const char* dimension, PluginReport& report);

// Whether the clock's line lies wholly on the screen, by the box the pictures draw it in.
void CheckClockOnScreen(const PositionReading& x, const PositionReading& y, PluginReport& report);

// The clock's line as the plug-in writes it, for the hours and minutes given.
std::string ClockLineText(const char* label, int hours, int minutes);

// A position with a decimal comma where the number stops after `length` characters ("12,5"), as
// it should have been written ("12.5").
std::optional<std::string> PointedDecimal(const std::string& read, size_t length);

// ---- Keys where the plug-in does not look (key_name_checks.cpp) --------------------------------

// Keys of this plug-in written where it does not look, and keys in its section it does not know.
void CheckKeyNames(const FileView& view, const PluginFiles& self, const PluginFiles& other, PluginReport& report);

// ---- Files where the game does not look (file_placement.cpp) -----------------------------------

// Where `name` is in `folder` besides `right`, each place with and without a .txt ending that an
// editor or a download added; relative to the folder, with '/'.
std::vector<std::string> FoundElsewhere(const fs::path& folder, const std::string& name, const std::string& right,
                                        bool skipTop);
bool EndsWithTxt(const std::string& path);
// What to do with a plug-in file found where the game does not load it.
std::string MisplacedPluginText(const std::string& found, const PluginReport& report);
// What to do with a settings file found where the plug-in does not read it.
std::string MisplacedSettingsText(const std::string& found, const PluginReport& report, bool rightThere);

}  // namespace tarquel::check
