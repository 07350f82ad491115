// Plug-ins and settings files where the game does not look for them, and what to do with each.
#include "checker/checks.h"

#include <string>
#include <vector>

#include "shared/text/plain_text.h"

namespace tarquel::check {

namespace {

// The folders a player plausibly puts a plug-in's files in besides the right one: the game's main
// folder, asi/, and the folders other mods use.
const char* const kPlaces[] = {"", "asi/", "scripts/", "plugins/"};

// Appended to each rename advice, because a name that looks right may still carry a .txt ending
// that Explorer does not show.
const char kHiddenEnding[] =
    " (Windows hides a .txt ending unless File name extensions is ticked in Explorer's View menu)";

}  // namespace

// Checks kPlaces in order, each with the bare name and then with .txt added, and leaves out
// `right`; for name x.ini and right asi/x.ini it tries x.ini, x.ini.txt, asi/x.ini.txt,
// scripts/x.ini and so on.
std::vector<std::string> FoundElsewhere(const fs::path& folder, const std::string& name, const std::string& right,
                                        bool skipTop) {
  std::vector<std::string> found;
  for (const char* place : kPlaces) {
    if (skipTop && place[0] == '\0') continue;
    for (const std::string& file : {name, name + ".txt"}) {
      const std::string relative = place + file;
      if (relative != right && FileThere(folder, relative)) found.push_back(relative);
    }
  }
  return found;
}

bool EndsWithTxt(const std::string& path) {
  // The path must be longer than four characters, so a bare ".txt" does not count; the case of the
  // ending is ignored, so ".TXT" counts too.
  return path.size() > 4 && text::Lower(path.substr(path.size() - 4)) == ".txt";
}

std::string MisplacedPluginText(const std::string& found, const PluginReport& report) {
  // The first folder of the path, or empty for a file in the main folder: "scripts/x.asi" gives
  // "scripts".
  const std::string top = found.find('/') == std::string::npos ? "" : found.substr(0, found.find('/'));
  // The cases run in order: with the plug-in already in place, a .txt copy is only to be deleted
  // and any other copy is a second one; only when it is absent is the found file moved or renamed.
  if (report.asiPresent && EndsWithTxt(found))
    return found + " is not loaded as a plug-in, and " + report.asiFile +
           " is in the game's main folder already: "
           "delete it";
  if (report.asiPresent)
    return found + " is a second copy of the plug-in: " + report.asiFile +
           " in the game's main folder is the one it "
           "needs; delete this one, or a plug-in loader that looks in " +
           top + "/ too loads the plug-in twice";
  std::string text = found +
                     (top.empty() ? " is not loaded as a plug-in"
                                  : " is in the " + top + " folder, where a plug-in loader may not look") +
                     ": ";
  // A file in the main folder needs no move, only the right name.
  if (top.empty()) return text + "rename it to " + report.asiFile + kHiddenEnding;
  text += "move it to the game's main folder, next to the game's .exe";
  if (EndsWithTxt(found)) text += ", and rename it to " + report.asiFile + kHiddenEnding;
  return text;
}

std::string MisplacedSettingsText(const std::string& found, const PluginReport& report, bool rightThere) {
  const std::string name = fs::path(report.settings).filename().string();
  std::string text = found + " is never read: the plug-in reads only " + report.settings + "; ";
  if (rightThere)
    return text + report.settings + " is there too: keep the settings you want in that one and delete this one";
  // True when the found file sits in the folder the plug-in reads from, so only a rename is
  // advised and the text gets no ", and ".
  const bool inAsi = fs::path(found).parent_path() == fs::path(report.settings).parent_path();
  if (!inAsi) text += "move it into the asi folder of the game's main folder";
  if (EndsWithTxt(found)) text += std::string(inAsi ? "" : ", and ") + "rename it to " + name + kHiddenEnding;
  return text;
}

}  // namespace tarquel::check
