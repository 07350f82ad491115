// A settings file's own key lines, as the player wrote them.
#include "checker/checks.h"

#include <string>
#include <string_view>
#include <vector>

#include "shared/settings_files/settings_lines.h"
#include "shared/settings_files/wine_readings.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

// Strips a leading UTF-8 byte order mark so that it is not read as part of the first line, then
// walks the text with the shared line reader. Each key line is kept with the number and name of
// the section it falls under. Keys written before any section header get section number 0 and an
// empty section name.
std::vector<WrittenLine> WrittenLines(const std::string& bytes) {
  std::vector<WrittenLine> lines;
  int sectionNumber = 0;
  std::string section;
  const std::string_view mark = profile::kUtf8ByteOrderMark;
  const std::string_view text =
      std::string_view(bytes).starts_with(mark) ? std::string_view(bytes).substr(mark.size()) : bytes;
  profile::SettingsLines walker(text);
  profile::SettingsLine line;
  while (walker.Next(line)) {
    if (line.kind == profile::LineKind::Section) {
      // Sections are counted from 1, so 0 can only mean a key that sits above every header.
      ++sectionNumber;
      section = line.name;
    } else if (line.kind == profile::LineKind::Key) {
      lines.push_back({sectionNumber, section, std::string(line.name), std::string(line.value)});
    }
  }
  return lines;
}

// Returns every line of `key` in the first section named `section`, in file order, duplicates
// included. For sections numbered 1 "Settings", 2 "Other" and 3 "Settings", only the lines of
// section 1 come back.
std::vector<WrittenLine> LinesOfKey(const std::vector<WrittenLine>& lines, const std::string& section,
                                    const std::string& key) {
  int first = 0;
  std::vector<WrittenLine> found;
  for (const WrittenLine& line : lines) {
    if (line.sectionNumber == 0 || !text::SameName(line.section, section)) continue;
    // The first matching section's number is fixed once; 0 works as "not yet found" because real
    // sections start at 1.
    if (first == 0) first = line.sectionNumber;
    if (line.sectionNumber == first && text::SameName(line.name, key)) found.push_back(line);
  }
  return found;
}

}  // namespace tarquel::check
