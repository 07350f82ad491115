// Keys written where the plug-in does not look, misspelt, repeated or another plug-in's.
#include "checker/checks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "brake_control/brake_settings.h"
#include "clock_overlay/clock_settings.h"
#include "clock_overlay/locale_free_number.h"
#include "shared/keys/key_names.h"
#include "shared/settings_files/settings_lines.h"
#include "shared/settings_files/wine_readings.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

namespace {

bool IsPositionKey(const std::string& key) { return key == kXCoordName || key == kYCoordName; }

// What would still be wrong with the value of a line the plug-in does not read (above the first
// header, in another section, misspelt, in the other plug-in's file) once the line is put right,
// so that one warning tells all that is wrong with the line: "" when nothing would be.
// `key` is the setting the line is meant for, `value` its value without quotes.
std::string ValueProblem(const std::string& key, const std::string& value) {
  if (value.empty()) return "";
  if (IsPositionKey(key)) {
    size_t length = 0;
    const double percent = ParseDecimalPrefix(value.c_str(), &length);
    if (length == 0) return "it is not a number, and would put the clock against the screen's edge";
    if (const std::optional<std::string> pointed = PointedDecimal(value, length))
      return "only a point separates decimals: write " + Shown(*pointed);
    if (!std::isfinite(percent)) return "it is no place on the screen";
    if (percent < 0 || percent > 100) return NumberText(percent) + " % is off the screen: 0 to 100 % is on it";
    return "";
  }
  const bool start = key == kEnableAtStartName;
  if (const std::optional<PrefixedNumber> prefixed = Prefixed(value))
    return std::string("it is ") + prefixed->kind +
           ", which Windows does not read; write it in decimal: " + std::to_string(prefixed->magnitude);
  if (IntegerLength(value) == 0)
    return start ? "it is not a number; write 1 to start the feature on, 0 to start it off"
                 : "it is not a number and would read as 0" + NameAdvice(value);
  const uint32_t code = WindowsInteger(value);
  if (start) return code == 0 || code == 1 ? "" : "it takes 1 (on) or 0 (off)";
  const KeyInfo info = DescribeKey(code);
  switch (info.reach) {
    case KeyReach::MouseButton:
      return "it is the " + text::Lower(info.name) + ", but the plug-in hears only the keyboard";
    case KeyReach::NoKey: return "no key sends code " + std::to_string(code);
    case KeyReach::OutOfTable: return "only codes 0 to 254 can fire";
    case KeyReach::Keyboard:
    case KeyReach::UncommonKey: break;
  }
  return "";
}

// The sentence a warning about a misplaced line ends with when its value is wrong too.
std::string AlsoWrong(const std::string& when, const std::string& key, const std::string& written,
                      const std::string& value) {
  const std::string problem = ValueProblem(key, value);
  return problem.empty() ? "" : ". " + when + ", " + written + " would still not work: " + problem;
}

// The real key a name is or is close to, or "".
std::string RealKeyFor(const PluginFiles& self, const std::string& name) {
  for (const std::string& real : self.keys) {
    if (text::SameName(name, real) || CloseName(name, real)) return real;
  }
  return "";
}

// A key written more than once in the plug-in's section: only the first line is read.
void CheckRepeatedKey(const FileView& view, const std::vector<WrittenLine>& lines, const std::string& key,
                      const std::vector<std::string>& seen, PluginReport& report) {
  const std::string section = view.section;
  // Quoted as written: the names may differ in case, and the line read is the first.
  const std::vector<WrittenLine> written = LinesOfKey(lines, section, key);
  std::string text;
  if (written.size() >= 2) {
    text = Shown(written[0].name) + " is written " + std::to_string(written.size()) + " times in [" + section +
           "]: only the first line is read, " + Shown(written[0].name + "=" + written[0].value) + "; ";
    for (size_t i = 1; i < written.size(); ++i)
      text += (i > 1 ? ", " : "") + Shown(written[i].name + "=" + written[i].value);
    text += written.size() > 2 ? " are ignored" : " is ignored";
  } else {
    const std::string first =
        *std::find_if(seen.begin(), seen.end(), [&](const std::string& s) { return text::SameName(s, key); });
    text = Shown(first) + " is written more than once in [" + section + "]: only the first is read (" + Shown(first) +
           "=" + Shown(ReadValue(view.file, view.section, key.c_str())) + ")";
  }
  report.warnings.push_back({"repeated key", text});
}

// A key in the plug-in's section that is not one of its settings: the other plug-in's, a
// misspelt one, or one it does not know.
void CheckForeignKey(const FileView& view, const std::string& key, const PluginFiles& self, const PluginFiles& other,
                     PluginReport& report) {
  const std::string value = ReadValue(view.file, view.section, key.c_str());
  const std::string written = Shown(key) + "=" + Shown(value);
  if (Contains(other.keys, key)) {
    const std::string real = *std::find_if(other.keys.begin(), other.keys.end(),
                                           [&](const std::string& k) { return text::SameName(k, key); });
    report.warnings.push_back({"other plug-in's key", Shown(key) + " is a setting of " + other.name +
                                                          ": it belongs in " + other.SettingsName() +
                                                          "; here it is ignored" +
                                                          AlsoWrong("There", real, written, value)});
    return;
  }
  const std::string real = RealKeyFor(self, key);
  if (real.empty()) {
    report.warnings.push_back({"unknown key", Shown(key) + " is not a setting of " + self.name + " and is ignored"});
    return;
  }
  const bool realThere = Contains(view.keys, real);
  report.warnings.push_back({"misspelt key", Shown(key) + " is not a setting of " + self.name + ": did you mean " +
                                                 real + "? As it is, the line is ignored" +
                                                 (realThere ? "" : " and " + real + " takes its default") +
                                                 AlsoWrong("Once renamed", real, real + "=" + Shown(value), value)});
}

// Other sections, each ignored whole: the plug-in's keys in them, and its own section repeated.
void CheckOtherSections(const FileView& view, const PluginFiles& self, PluginReport& report) {
  const std::string section = view.section;
  int settingsSections = 0;
  for (const std::string& name : view.sections) {
    if (text::SameName(name, section)) {
      ++settingsSections;
      continue;
    }
    if (name.rfind(profile::kUtf8ByteOrderMark, 0) == 0) continue;  // told with the byte-order mark
    std::vector<std::string> strays;
    std::string alsoWrong;
    for (const std::string& key : ListNames(view.file, name.c_str())) {
      const std::string real = RealKeyFor(self, key);
      if (real.empty()) continue;
      strays.push_back(Shown(key));
      const std::string value = ReadValue(view.file, name.c_str(), key.c_str());
      alsoWrong += AlsoWrong("Once moved", real, Shown(key) + "=" + Shown(value), value);
    }
    if (strays.empty()) continue;
    std::string text = Listed(strays) + (strays.size() > 1 ? " are" : " is") + " in the section [" + Shown(name) + "]";
    if (CloseName(name, section)) text.append(" (did you mean [").append(section).append("]?)");
    text.append(", but the plug-in reads only [").append(section).append("]").append(alsoWrong);
    report.warnings.push_back({"outside [" + section + "]", std::move(text)});
  }
  if (settingsSections > 1)
    report.warnings.push_back(
        {"repeated section", "[" + section + "] is written " + std::to_string(settingsSections) +
                                 " times; keep one: here only the first is read, the keys of the others are ignored"});
}

// Lines above the first section header belong to no section: the profile functions never show
// them, so they are looked for in the file's own lines.
void CheckAboveFirstHeader(const FileView& view, const std::vector<WrittenLine>& lines, const PluginFiles& self,
                           PluginReport& report) {
  const std::string section = view.section;
  std::vector<std::string> above;
  std::string alsoWrong;
  for (const WrittenLine& line : lines) {
    if (line.sectionNumber != 0) break;
    const std::string real = RealKeyFor(self, line.name);
    if (real.empty()) continue;
    above.push_back(Shown(line.name));
    alsoWrong +=
        AlsoWrong("Once moved", real, Shown(line.name + "=" + line.value), std::string(profile::Unquote(line.value)));
  }
  if (above.empty()) return;
  report.warnings.push_back({"outside [" + section + "]", Listed(above) + (above.size() > 1 ? " stand" : " stands") +
                                                              " above the first section header, where nothing is "
                                                              "read: put a line [" +
                                                              section + "] above " +
                                                              (above.size() > 1 ? "them" : "it") + alsoWrong});
}

}  // namespace

void CheckKeyNames(const FileView& view, const PluginFiles& self, const PluginFiles& other, PluginReport& report) {
  const std::vector<WrittenLine> lines = WrittenLines(view.look.bytes);
  // In the plug-in's section: repeats and names the plug-in does not read.
  std::vector<std::string> seen;
  for (const std::string& key : view.keys) {
    if (Contains(seen, key)) {
      if (Contains(self.keys, key)) CheckRepeatedKey(view, lines, key, seen, report);
      continue;
    }
    seen.push_back(key);
    if (!Contains(self.keys, key)) CheckForeignKey(view, key, self, other, report);
  }
  CheckOtherSections(view, self, report);
  CheckAboveFirstHeader(view, lines, self, report);
}

}  // namespace tarquel::check
