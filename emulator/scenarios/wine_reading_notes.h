// Where the plug-ins will read their settings otherwise under Wine than on Windows, told once.
//
// The Windows build reads the plug-ins' settings through the system's own profile functions, and
// under Wine those are Wine's, which read a few things otherwise than Windows does
// (shared/settings_files/wine_readings.h). Before one of our plug-ins loads, each such place in its
// settings file is told, once, as a note: the play goes on as Wine reads it, and its exit status is
// not touched. The Linux build reads as Windows does, and tells nothing.
#pragma once

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tarquel::emu {

// The notes for the settings file of `plugin` (by name, any case) in `gameFolder`, one a place, in
// the file's order: "note: asi/Tarquel HaltGlimmer.ini line 2: Wine reads DisableKey=0x7B as 123,
// Windows as 0; the plug-ins will see Wine's". None for a plug-in that is not ours, or a file that
// is not there.
std::vector<std::string> WineReadingNotes(const std::filesystem::path& gameFolder, const std::string& plugin);

// The notes of each plug-in as it is about to load, each told once however often it loads.
class WineReadingNoteTeller {
 public:
  // Tells `out` only when `wineReads`: the Windows build under Wine (HostIsWine()).
  WineReadingNoteTeller(std::ostream& out, bool wineReads) : out_(out), wineReads_(wineReads) {}
  void BeforeLoad(const std::filesystem::path& gameFolder, const std::string& plugin);

 private:
  std::ostream& out_;
  bool wineReads_;
  std::set<std::string> told_;
};

}  // namespace tarquel::emu
