// Settings written into a settings file's bytes, where the profile functions will read them.
#include "shared/settings_files/settings_writer.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shared/settings_files/settings_lines.h"
#include "shared/text/plain_text.h"

namespace tarquel::profile {
namespace {

// A change to the file's text: `length` characters at `at` replaced by `text`.
struct Edit {
  size_t at = 0;
  size_t length = 0;
  std::string text;
};

// Where `part`, a view into `text`, starts in it.
size_t OffsetIn(std::string_view text, std::string_view part) { return static_cast<size_t>(part.data() - text.data()); }

// Where the line after `line` starts.
size_t EndOf(std::string_view text, const SettingsLine& line) {
  return OffsetIn(text, line.text) + line.text.size() + line.ending.size();
}

[[noreturn]] void Refuse(const SettingValue& setting, const std::string& why) {
  throw std::invalid_argument("cannot write [" + text::Escaped(setting.section) + "] " + text::Escaped(setting.key) +
                              "=" + text::Escaped(setting.value) + ": " + why);
}

// Refuses a setting whose section or key would not read back as itself, or that a line cannot
// hold. Each name is tried as the walker reads it, so that what it takes for a header or a key
// is decided in one place.
void CheckWritable(const SettingValue& setting, FileEncoding encoding) {
  for (const std::string* part : {&setting.section, &setting.key, &setting.value}) {
    if (part->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      Refuse(setting, "a setting is written on one line, and holds no CR, LF or NUL");
    }
    for (const char c : *part) {
      if (encoding != FileEncoding::EightBit && static_cast<unsigned char>(c) >= 0x80) {
        Refuse(setting, "only ASCII can be written into a UTF-16 file");
      }
    }
  }
  const std::string header = "[" + setting.section + "]";
  const SettingsLine headerRead = ParseSettingsLine(header);
  if (setting.section.empty() || headerRead.kind != LineKind::Section || headerRead.name != setting.section) {
    Refuse(setting, "a section's name must read back as itself: not empty, no blanks at its ends");
  }
  const std::string keyLine = setting.key + "=";
  const SettingsLine keyRead = ParseSettingsLine(keyLine);
  // A key line starting with '[' becomes a header once its value holds a ']'.
  if (setting.key.empty() || setting.key.front() == '[' || keyRead.kind != LineKind::Key ||
      keyRead.name != setting.key) {
    Refuse(setting,
           "a key's name must read back as itself: not empty, no blanks at its ends, no '=', not "
           "starting with ';' or '['");
  }
}

// The text to put in place of `old`, the value of the key line `line`, so that the line reads back
// as the setting's value. The player's quotes around the old value stay; a value that would read
// back otherwise bare (blanks at its ends, which are dropped, or quotes of its own, which are
// removed) goes in double quotes. Each is tried as the walker reads the line.
std::string WrittenValue(std::string_view line, std::string_view old, const SettingValue& setting) {
  const std::string& value = setting.value;
  std::vector<std::string> candidates;
  if (Unquote(old).size() != old.size()) candidates.push_back(old.front() + value + old.front());
  candidates.push_back(value);
  candidates.push_back('"' + value + '"');
  const size_t at = OffsetIn(line, old);
  for (const std::string& candidate : candidates) {
    std::string written(line);
    written.replace(at, old.size(), candidate);
    const SettingsLine read = ParseSettingsLine(written);
    if (read.kind == LineKind::Key && text::SameName(read.name, setting.key) && Unquote(read.value) == value) {
      return candidate;
    }
  }
  Refuse(setting, "no way of writing the value reads back as it");
}

// What to put after `line`, which ends in '=', for it to read as the setting.
std::string ValueAfter(const std::string& line, const SettingValue& setting) {
  return WrittenValue(line, std::string_view(line).substr(line.size()), setting);
}

std::string KeyLine(const SettingValue& setting) { return setting.key + "=" + ValueAfter(setting.key + "=", setting); }

// The line ending new lines take: the file's first line's, or CR LF, as Windows writes a file.
std::string_view NewLineEnding(std::string_view text) {
  SettingsLines lines(text);
  SettingsLine first;
  if (lines.Next(first) && !first.ending.empty()) return first.ending;
  return "\r\n";
}

// `added` as a line of its own after `line`. After the file's last line, which has no line ending,
// it gets the ending in front of it and none of its own, so that the file still ends as it did.
Edit AfterLine(std::string_view text, const SettingsLine& line, const std::string& added) {
  const std::string eol(NewLineEnding(text));
  if (line.ending.empty()) return {EndOf(text, line), 0, eol + added};
  return {EndOf(text, line), 0, added + eol};
}

// The section, holding the setting, at the end of the file, after a blank line that sets it apart
// from what comes before (unless the file ends with a blank line already).
Edit NewSection(std::string_view text, const SettingValue& setting) {
  const std::string eol(NewLineEnding(text));
  const std::string section = "[" + setting.section + "]" + eol + KeyLine(setting);
  if (text.empty()) return {0, 0, section + eol};
  SettingsLines lines(text);
  SettingsLine last;
  for (SettingsLine line; lines.Next(line);) last = line;
  // A line the walker ignores is blank or a comment, and only a comment holds ';'.
  const bool blank = last.kind == LineKind::Ignored && last.text.find(';') == std::string_view::npos;
  if (last.ending.empty()) return {text.size(), 0, eol + (blank ? "" : eol) + section};
  return {text.size(), 0, (blank ? "" : eol) + section + eol};
}

// Where and how the setting goes into `text`: the value of the line the profile functions read,
// or a new line where they will read it.
//
// A line of the key's name alone, without '=', is no key to Windows, but Wine reads it as the key
// without a value, and then never reads a line of that key below it: such a line is given the
// value, so that both read it.
//
// A key the section lacks goes right after the section's last key or text line, not at the very
// end of the section: blank lines and comments that end a section usually set the next section
// apart or say what it holds ("; HaltGlimmer's keys are in their own file"), so a player expects
// the new key with the section's other keys, above those lines. A section without keys gets it
// right under its header.
Edit PlaceSetting(std::string_view text, const SettingValue& setting) {
  SettingsLines lines(text);
  SettingsLine line;
  // The section's header once found, then its last key or text line.
  std::optional<SettingsLine> last;
  while (lines.Next(line)) {
    if (line.kind == LineKind::Section) {
      // Only the first section of a name is read: it ends at the next header, whatever its name.
      if (last) break;
      if (text::SameName(line.name, setting.section)) last = line;
    } else if (last && (line.kind == LineKind::Key || line.kind == LineKind::Bare)) {
      if (text::SameName(line.name, setting.key)) {
        if (line.kind == LineKind::Key) {
          return {OffsetIn(text, line.value), line.value.size(), WrittenValue(line.text, line.value, setting)};
        }
        return {OffsetIn(text, line.text) + line.text.size(), 0,
                "=" + ValueAfter(std::string(line.text) + "=", setting)};
      }
      last = line;
    }
  }
  if (last) return AfterLine(text, *last, KeyLine(setting));
  return NewSection(text, setting);
}

// The edit, made in the file's bytes: the text's characters are its code units, two bytes each
// behind the byte-order mark of a UTF-16 file, and ASCII widens to UTF-16 by a zero byte.
void Apply(std::string& bytes, FileEncoding encoding, const Edit& edit) {
  if (encoding == FileEncoding::EightBit) {
    bytes.replace(edit.at, edit.length, edit.text);
    return;
  }
  std::string wide;
  for (const char c : edit.text) {
    wide += encoding == FileEncoding::Utf16LittleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  bytes.replace(2 + 2 * edit.at, 2 * edit.length, wide);
}

}  // namespace

std::string WriteSettings(std::string_view bytes, const std::vector<SettingValue>& settings) {
  const FileEncoding encoding = EncodingOf(bytes);
  for (const SettingValue& setting : settings) CheckWritable(setting, encoding);
  std::string written(bytes);
  for (const SettingValue& setting : settings) {
    Apply(written, encoding, PlaceSetting(NarrowedText(written), setting));
  }
  return written;
}

}  // namespace tarquel::profile
