#include "settings_checker/settings_report.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "brake_control/brake_settings.h"
#include "brake_control/brake_switch.h"
#include "clock_overlay/clock_display.h"
#include "clock_overlay/clock_settings.h"
#include "clock_overlay/locale_free_number.h"
#include "common/platform.h"
#include "host_emulator/key_names.h"
#include "screen_renderer/text_wrap.h"

namespace tarquel::check {

using emu::CanFire;
using emu::DescribeKey;
using emu::KeyCodeByName;
using emu::KeyInfo;
using emu::KeyReach;
using screen::ScreenFrame;
using screen::ScreenLine;
using screen::WriteWrapped;

namespace {

namespace fs = std::filesystem;

const char kBom[] = "\xEF\xBB\xBF";

// ---- Reading through the profile functions, as the plug-ins do ---------------------------------

// A value as the reader gives it, quotes removed, for showing and judging; long enough for any
// line a player writes by hand.
std::string ReadValue(const char* file, const char* section, const char* key) {
  std::string value(65536, '\0');
  const DWORD length = GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), file);
  value.resize(std::min<size_t>(length, value.size()));
  return value;
}

// Only a missing key gives the default, so a key is missing when two different defaults both
// come back.
bool KeyPresent(const char* file, const char* section, const char* key) {
  char first[8] = "", second[8] = "";
  GetPrivateProfileStringA(section, key,
                           "\x01"
                           "a",
                           first, sizeof first, file);
  GetPrivateProfileStringA(section, key,
                           "\x01"
                           "b",
                           second, sizeof second, file);
  return std::string(first) !=
             "\x01"
             "a" ||
         std::string(second) !=
             "\x01"
             "b";
}

// The section names of the file (section == nullptr) or the key names of a section, as listed,
// repeats included.
std::vector<std::string> ListNames(const char* file, const char* section) {
  std::string list(1 << 18, '\0');
  const DWORD length =
      GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()), file);
  std::vector<std::string> names;
  size_t begin = 0;
  const size_t end = std::min<size_t>(length, list.size());
  while (begin < end) {
    const size_t nul = list.find('\0', begin);
    const size_t stop = nul == std::string::npos || nul > end ? end : nul;
    if (stop > begin) names.push_back(list.substr(begin, stop - begin));
    begin = stop + 1;
  }
  return names;
}

// ---- Names ------------------------------------------------------------------------------------

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Edits (insert, delete, change, swap two neighbours) between two names, case ignored.
size_t EditDistance(const std::string& a_, const std::string& b_) {
  const std::string a = Lower(a_), b = Lower(b_);
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Close enough to be a slip of the keyboard rather than another word.
bool CloseName(const std::string& written, const std::string& real) {
  if (SameName(written, real)) return false;
  const size_t limit = real.size() >= 6 ? 2 : 1;
  return EditDistance(written, real) <= limit;
}

// Text for a message: quoted, cut, and with control bytes shown as '?', so that a hostile file
// cannot mess up the terminal.
std::string Shown(const std::string& text, size_t limit = 40) {
  std::string out;
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F || byte >= 0x80 ? '?' : c;
  }
  if (text.size() > limit) out += "...";
  return out;
}

std::string Quoted(const std::string& text) { return "\"" + Shown(text) + "\""; }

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
std::string FractionText(float fraction) {
  if (!std::isfinite(fraction) || std::fabs(fraction) >= 1e6f) return NumberText(fraction);
  for (int decimals = 0; decimals <= 9; ++decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(fraction), std::chars_format::fixed, decimals);
    const std::string candidate(text, result.ptr);
    if (static_cast<float>(ParseDecimalAtof(candidate.c_str()) * 100) * 0.01f == fraction) return candidate;
  }
  return NumberText(fraction);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

// "a, b, c"
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string KeyText(uint32_t code) {
  const KeyInfo key = DescribeKey(code);
  return key.name.rfind("code ", 0) == 0 ? key.name : key.name + " (" + std::to_string(code) + ")";
}

// ---- The file's own lines ---------------------------------------------------------------------

// A key line as the player wrote it, for what the profile functions do not tell: the lines above
// the first section header, and which of two lines of one key is read. A file in UTF-16 has no
// such lines, and the checker then says less.
struct WrittenLine {
  int sectionNumber = 0;  // 0 above the first header, 1 under the first, 2 under the second...
  std::string section;    // the header's name, as written
  std::string name;       // without the blanks around it
  std::string value;      // without the blanks around it, quotes kept
};

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

std::vector<WrittenLine> WrittenLines(const std::string& bytes) {
  std::vector<WrittenLine> lines;
  int sectionNumber = 0;
  std::string section;
  size_t at = bytes.rfind(kBom, 0) == 0 ? 3 : 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trimmed(bytes.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.find(']') != std::string::npos) {
      ++sectionNumber;
      section = Trimmed(line.substr(1, line.find(']') - 1));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    lines.push_back({sectionNumber, section, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))});
  }
  return lines;
}

// The lines of `key` in the first section named `section`, in the file's order.
std::vector<WrittenLine> LinesOfKey(const std::vector<WrittenLine>& lines, const std::string& section,
                                    const std::string& key) {
  int first = 0;
  std::vector<WrittenLine> found;
  for (const WrittenLine& line : lines) {
    if (line.sectionNumber == 0 || !SameName(line.section, section)) continue;
    if (first == 0) first = line.sectionNumber;
    if (line.sectionNumber == first && SameName(line.name, key)) found.push_back(line);
  }
  return found;
}

// A value without the one pair of quotes the profile functions take off.
std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// ---- One plug-in ------------------------------------------------------------------------------

enum class FileState { Missing, Readable, Unreadable };

struct FileLook {
  FileState state = FileState::Missing;
  std::string problem;
  std::string bytes;  // the start of the file, for what the profile functions do not show
};

FileLook LookAtFile(const fs::path& path) {
  FileLook look;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return look;
  look.state = FileState::Unreadable;
  if (fs::is_directory(status)) {
    look.problem = "it is a folder, not a file";
    return look;
  }
  if (!fs::is_regular_file(status)) {
    look.problem = "it is not an ordinary file";
    return look;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    look.problem = "it cannot be opened (no permission, or another program holds it)";
    return look;
  }
  look.bytes.resize(1 << 20);
  file.read(look.bytes.data(), static_cast<std::streamsize>(look.bytes.size()));
  look.bytes.resize(static_cast<size_t>(file.gcount()));
  look.state = FileState::Readable;
  return look;
}

// What one plug-in's file looks like through the profile functions.
struct FileView {
  const char* file;  // as the plug-in names it
  const char* section;
  FileLook look;
  std::vector<std::string> sections;
  bool hasSection = false;
  std::vector<std::string> keys;  // of the first section of that name
};

FileView ViewFile(const char* file, const char* section, const fs::path& hostPath) {
  FileView view{file, section, LookAtFile(hostPath), {}, false, {}};
  view.sections = ListNames(file, nullptr);
  for (const std::string& name : view.sections) view.hasSection |= SameName(name, section);
  if (view.hasSection) view.keys = ListNames(file, section);
  return view;
}

// Why a missing key takes its default.
std::string DefaultSource(const FileView& view, const char* key) {
  switch (view.look.state) {
    case FileState::Missing: return "default: no settings file";
    case FileState::Unreadable: return "default: the file cannot be read";
    case FileState::Readable: break;
  }
  if (!view.hasSection) return std::string("default: no [") + view.section + "] section";
  return std::string("default: no ") + key + " line in [" + view.section + "]";
}

// The leading number GetPrivateProfileIntA reads: blanks, an optional sign, decimal digits.
size_t IntegerLength(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i > digits ? i : 0;
}

// What GetPrivateProfileIntA makes of a text under Wine: only the first 29 characters; any
// blank or control character skipped before an optional sign; a lower-case 0x, 0o or 0b prefix
// read; wrapped to 32 bits.
uint32_t WineInteger(const std::string& raw) {
  const std::string text = raw.substr(0, 29);
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b')) {
    base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
    i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

// A number behind a C prefix: 0x hexadecimal, 0o octal, 0b binary. Windows reads only decimal,
// so the 0 and no more; Wine reads a lower-case prefix's number.
struct PrefixedNumber {
  const char* kind;              // "hexadecimal", "octal", "binary"
  unsigned long long magnitude;  // the number the prefix means, without its sign
  bool wineReads;                // a lower-case prefix
};

std::optional<PrefixedNumber> Prefixed(const std::string& text) {
  const size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() < i + 3 || text[i] != '0') return std::nullopt;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  const int base = letter == 'x' ? 16 : letter == 'o' ? 8 : letter == 'b' ? 2 : 0;
  if (base == 0) return std::nullopt;
  const size_t digits = i + 2;
  size_t end = digits;
  unsigned long long magnitude = 0;
  for (; end < text.size(); ++end) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[end])));
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) break;
    magnitude = magnitude > (~0ULL - digit) / base ? ~0ULL : magnitude * base + digit;
  }
  if (end == digits) return std::nullopt;
  return PrefixedNumber{base == 16 ? "hexadecimal" : base == 8 ? "octal" : "binary", magnitude, letter == text[i + 1]};
}

// How Windows and Wine read `text`, a prefixed number, and which of them `value`, the reading
// here, is.
std::string PrefixReadings(const std::string& text, const PrefixedNumber& number, uint32_t value) {
  if (!number.wineReads) return std::string("which neither Windows nor Wine reads: it reads as 0");
  return std::string("which Windows does not read: it reads as 0 there and as ") + std::to_string(WineInteger(text)) +
         " under Wine (here " + std::to_string(value) + ", as " + (value == 0 ? "on Windows" : "under Wine") + ")";
}

// Whether `text` is `value` with leading zeros (and a sign) in front, so that the number alone
// says the same.
bool LeadingZerosOnly(const std::string& text, uint32_t value) {
  const size_t digits = text.find_first_not_of("+-0");
  return digits != std::string::npos && text.substr(digits) == std::to_string(value);
}

// What GetPrivateProfileIntA makes of a text on Windows: blanks, a sign, decimal digits, wrapped
// to 32 bits.
uint32_t WindowsInteger(const std::string& text) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  uint32_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? 0u - value : value;
}

struct IntegerKey {
  const char* name;
  uint32_t defaultValue;
};

// The reading of a number key, its source and the warnings its text alone deserves; `advice`
// says what to write instead of a text that is not a number.
struct IntegerReading {
  bool present = false;
  std::string raw;
  uint32_t value = 0;
  bool valueWarned = false;  // a warning already explains the value
};

IntegerReading ReadIntegerKey(const FileView& view, const IntegerKey& key, uint32_t value, PluginReport& report,
                              SettingReading& reading, const std::function<std::string(const std::string&)>& advice) {
  IntegerReading result;
  result.value = value;
  result.present = KeyPresent(view.file, view.section, key.name);
  reading.name = key.name;
  reading.value = std::to_string(value);
  if (!result.present) {
    reading.source = DefaultSource(view, key.name);
    return result;
  }
  result.raw = ReadValue(view.file, view.section, key.name);
  const std::string written = std::string(key.name) + "=" + Shown(result.raw);
  const size_t length = IntegerLength(result.raw);
  if (result.raw.empty()) {
    reading.source = value == 0 ? "empty, read as 0" : "empty, read as the default";
    report.warnings.push_back(
        {"empty value", written + " is empty: it reads as " + std::to_string(value) +
                            (value == key.defaultValue ? " here, but Windows may read an empty number as 0" : "") +
                            "; to get the default (" + std::to_string(key.defaultValue) + "), delete the line"});
    result.valueWarned = true;
  } else if (const std::optional<PrefixedNumber> prefixed = Prefixed(result.raw)) {
    const std::string kind = prefixed->kind;
    reading.source =
        "read as " + std::to_string(value) + " from " + (kind == "octal" ? "an " : "a ") + kind + " number";
    report.warnings.push_back({kind, written + " is " + kind + ", " + PrefixReadings(result.raw, *prefixed, value) +
                                         "; write it in decimal: " + std::to_string(prefixed->magnitude)});
    result.valueWarned = true;
  } else if (const uint32_t windows = WindowsInteger(result.raw), wine = WineInteger(result.raw); windows != wine) {
    // A control character before the number, or a number longer than Wine reads.
    const bool control = static_cast<unsigned char>(result.raw[0]) < 0x20 && result.raw[0] != '\t';
    reading.source = "read as " + std::to_string(value) + (value == windows ? ", as on Windows" : ", as under Wine");
    report.warnings.push_back(
        {"read otherwise under Wine",
         written + " reads as " + std::to_string(windows) + " on Windows and as " + std::to_string(wine) +
             " under Wine (here " + std::to_string(value) + ", as " + (value == windows ? "on Windows" : "under Wine") +
             "): " +
             (control ? "Wine skips the control character in front of the number, Windows does not; delete it: " +
                            std::to_string(wine)
                      : "Wine reads only the first 29 characters of a number, Windows all of it" +
                            (LeadingZerosOnly(result.raw, windows)
                                 ? "; write it without the leading zeros: " + std::to_string(windows)
                                 : std::string()))});
    result.valueWarned = true;
  } else if (length == 0) {
    reading.source = "not a number, read as " + std::to_string(value);
    report.warnings.push_back(
        {"not a number", written + " is not a number and reads as " + std::to_string(value) + advice(result.raw)});
    result.valueWarned = true;
  } else {
    reading.source =
        length == result.raw.size() ? "as written" : "read partly: " + Quoted(result.raw.substr(length)) + " ignored";
    // The number as written, without blanks, '+' and leading zeros, against what came out.
    std::string digits = result.raw.substr(0, length);
    digits.erase(0, digits.find_first_not_of(" \t+"));
    const bool negative = !digits.empty() && digits[0] == '-';
    digits.erase(0, std::min(digits.find_first_not_of("-0"), digits.size()));
    if (digits.empty()) digits = "0";
    if ((negative && digits != "0") || digits != std::to_string(value)) reading.source += ", wrapped to 32 bits";
  }
  return result;
}

// The hot key's line and what a key that cannot fire does to the plug-in.
void DescribeHotKey(const IntegerReading& key, const char* name, const std::string& whenDead, PluginReport& report,
                    SettingReading& reading) {
  const KeyInfo info = DescribeKey(key.value);
  std::string line = "hot key: " + KeyText(key.value);
  const std::string written = std::string(name) + "=" + Shown(key.present ? key.raw : std::to_string(key.value));
  const std::string wrapped =
      key.present && !key.raw.empty() && key.raw.find('-') != std::string::npos && key.value >= 255
          ? " (" + Shown(key.raw) + " wraps to " + std::to_string(key.value) + ")"
          : "";
  switch (info.reach) {
    case KeyReach::Keyboard: line += ", can fire"; break;
    case KeyReach::UncommonKey: line += ", can fire, but only some keyboards have this key"; break;
    case KeyReach::MouseButton:
      line += ", never fires: a mouse button";
      report.warnings.push_back({"key never fires", written + " is the " + Lower(info.name) +
                                                        ", but the plug-in hears only the keyboard: " + whenDead});
      break;
    case KeyReach::NoKey:
      line += ", never fires: no key sends this code";
      if (!key.valueWarned)
        report.warnings.push_back(
            {"key never fires", written + ": no key sends code " + std::to_string(key.value) + ", so " + whenDead});
      break;
    case KeyReach::OutOfTable:
      line += ", never fires: only codes 0 to 254 can";
      report.warnings.push_back(
          {"key never fires", written + wrapped + ": only codes 0 to 254 can fire, so " + whenDead});
      break;
  }
  if (key.value >= 0xA0 && key.value <= 0xA5) {
    line += "; if it does not, Windows may be reporting it as " + KeyText(key.value <= 0xA1   ? 0x10
                                                                          : key.value <= 0xA3 ? 0x11
                                                                                              : 0x12);
  }
  reading.details.push_back(line);
}

std::string NameAdvice(const std::string& raw) {
  if (const std::optional<uint32_t> code = KeyCodeByName(raw))
    return ", which no key sends; write " + std::to_string(*code) + " for " + DescribeKey(*code).name;
  return ", which no key sends; write the key's code as a decimal number";
}

// A position with a decimal comma where the number stops after `length` characters ("12,5"), as
// it should have been written ("12.5").
std::optional<std::string> PointedDecimal(const std::string& read, size_t length) {
  if (length == 0 || length + 1 >= read.size() || read[length] != ',' ||
      !std::isdigit(static_cast<unsigned char>(read[length + 1])))
    return std::nullopt;
  size_t decimals = length + 1;
  while (decimals < read.size() && std::isdigit(static_cast<unsigned char>(read[decimals]))) ++decimals;
  return read.substr(0, length) + "." + read.substr(length + 1, decimals - length - 1);
}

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
    case KeyReach::MouseButton: return "it is the " + Lower(info.name) + ", but the plug-in hears only the keyboard";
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

// A clock position as the plug-in reads it, and as the player wrote it.
struct PositionReading {
  float fraction = 0;   // of the screen
  std::string written;  // "XCoord=95", or "" when the default is taken
  bool warned = false;  // a warning already says the place is off the screen or none at all
};

// A clock position, read as the plug-in reads it: the fraction of the screen it gives.
PositionReading ReadPositionKey(const FileView& view, const char* name, double defaultPercent, const char* edge,
                                const char* dimension, PluginReport& report) {
  const ClockPositionText text = ReadClockPositionText(name, defaultPercent);
  const float fraction = ClockPositionFromText(text.text);
  size_t length = 0;
  const double percent = ParseDecimalPrefix(text.text, &length);
  SettingReading reading;
  reading.name = name;
  reading.value = NumberText(percent) + " %";
  reading.details.push_back(std::isfinite(fraction) ? std::string(edge) + " edge at " + FractionText(fraction) +
                                                          " of the screen's " + dimension
                                                    : std::string("no place on the screen"));
  const bool present = KeyPresent(view.file, view.section, name);
  if (!present) {
    reading.source = DefaultSource(view, name);
    report.readings.push_back(reading);
    return {fraction, "", false};
  }
  const std::string raw = ReadValue(view.file, view.section, name);
  const std::string written = std::string(name) + "=" + Shown(raw);
  const std::string read(text.text);
  if (raw.empty()) {
    reading.source = "empty, read as 0";
    report.warnings.push_back({"empty value", written + " is empty and reads as 0 %, against the " + edge +
                                                  " edge of the screen; to get the default (" +
                                                  NumberText(defaultPercent) + " %), delete the line"});
  } else if (length == 0) {
    reading.source = "not a number, read as 0";
    report.warnings.push_back(
        {"not a number", written + " is not a number and reads as 0 %, against the " + edge + " edge of the screen"});
  } else {
    std::string ignored;
    if (length < read.size()) ignored = Quoted(read.substr(length)) + " ignored";
    if (raw.size() > read.size())
      ignored += (ignored.empty() ? "" : ", ") + std::string("cut to its first ") + std::to_string(read.size()) +
                 " characters";
    reading.source = ignored.empty() ? "as written" : "read partly: " + ignored;
    if (const std::optional<std::string> pointed = PointedDecimal(read, length)) {
      report.warnings.push_back({"decimal comma", written + " reads as " + NumberText(percent) +
                                                      " %: only a point separates decimals, whatever "
                                                      "the computer's regional settings; write " +
                                                      Shown(*pointed)});
    }
  }
  const bool warned = !std::isfinite(percent) || !std::isfinite(fraction) || percent < 0 || percent > 100;
  if (!std::isfinite(percent) || !std::isfinite(fraction)) {
    report.warnings.push_back(
        {"not a finite number", written + " reads as " + NumberText(percent) +
                                    ", which is no place on the screen: the game shows the clock at an "
                                    "undefined place or not at all"});
  } else if (percent < 0 || percent > 100) {
    report.warnings.push_back({"off the screen", written + " puts the clock's " + edge + " edge at " +
                                                     NumberText(percent) + " % of the screen's " + dimension +
                                                     ", off the screen: 0 to 100 % is on it"});
  }
  report.readings.push_back(reading);
  return {fraction, written, warned};
}

// Whether the clock's line lies wholly on the screen, by the box the pictures draw it in; either
// clock's, whichever is wider, at any time (the font's digits are all as wide). Each position is
// on the screen here: a line past the right or bottom edge is cut by the game.
void CheckClockOnScreen(const PositionReading& x, const PositionReading& y, PluginReport& report) {
  std::optional<screen::ScreenBox> widest;
  for (const char* label : {kGameClockLabel, kRealClockLabel}) {
    char text[128];
    std::snprintf(text, sizeof text, kClockLineFormat, label, 0, 0);
    const std::optional<screen::ScreenBox> box =
        screen::LineBox({text, kClockScale, kClockCentred, x.fraction, y.fraction});
    if (box && (!widest || box->right > widest->right)) widest = box;
  }
  if (!widest) return;
  const bool pastRight = widest->right > 1, pastBottom = widest->bottom > 1;
  if (!pastRight && !pastBottom) return;
  auto named = [](const PositionReading& position, const char* name, double defaultPercent) {
    return position.written.empty() ? std::string(name) + "'s default, " + NumberText(defaultPercent) + " %,"
                                    : position.written;
  };
  std::string causes;
  if (pastRight) causes = named(x, kXCoordName, kXCoordDefaultPercent);
  if (pastBottom) causes += (causes.empty() ? "" : " and ") + named(y, kYCoordName, kYCoordDefaultPercent);
  auto percent = [](double fraction) { return NumberText(std::round(fraction * 1000) / 10); };
  std::string keep;
  if (pastRight)
    keep = std::string(kXCoordName) + " at most " + NumberText(std::floor((1 - (widest->right - widest->left)) * 100));
  if (pastBottom)
    keep += (keep.empty() ? "" : " and ") + std::string(kYCoordName) + " at most " +
            NumberText(std::floor((1 - (widest->bottom - widest->top)) * 100));
  const bool shows = widest->left < 1 && widest->top < 1;
  report.warnings.push_back({shows ? "partly off the screen" : "off the screen",
                             causes + (pastRight && pastBottom ? " put" : " puts") + " the clock's line " +
                                 (shows ? "partly" : "wholly") + " off the screen: it covers " + percent(widest->left) +
                                 " to " + percent(widest->right) + " % across, " + percent(widest->top) + " to " +
                                 percent(widest->bottom) + " % down, and the game cuts " +
                                 (shows ? "what lies" : "all that lies") + " past the " +
                                 (pastRight && pastBottom ? "right and bottom edges"
                                  : pastRight             ? "right edge"
                                                          : "bottom edge") +
                                 "; " + keep + " keep" + (pastRight && pastBottom ? "" : "s") +
                                 " it whole (measured with the checker's font; the game's is a little different)"});
}

// What the checker knows of a plug-in: its name, its settings file and its keys.
struct PluginFiles {
  const char* name;
  const char* settingsFile;  // as the plug-in names it, "./asi/..."
  const char* section;
  std::vector<std::string> keys;

  std::string SettingsName() const { return std::string(settingsFile).substr(2); }  // without "./"
};

const PluginFiles kClock = {
    "Tarquel Clock", kClockSettingsFile, kClockSettingsSection, {kSwitchClockKeyName, kXCoordName, kYCoordName}};
const PluginFiles kHaltGlimmer = {"Tarquel HaltGlimmer",
                                  kHaltGlimmerSettingsFile,
                                  kHaltGlimmerSettingsSection,
                                  {kDisableKeyName, kEnableAtStartName}};

// Keys of this plug-in written where it does not look, and keys in its section it does not know.
void CheckKeyNames(const FileView& view, const PluginFiles& self, const PluginFiles& other, PluginReport& report) {
  const std::vector<std::string>& known = self.keys;
  // The real key a name is or is close to, or "".
  auto realKeyFor = [&](const std::string& name) -> std::string {
    for (const std::string& real : known) {
      if (SameName(name, real) || CloseName(name, real)) return real;
    }
    return "";
  };
  const std::string section = view.section;
  const std::vector<WrittenLine> lines = WrittenLines(view.look.bytes);
  // In [Settings]: repeats and names the plug-in does not read.
  std::vector<std::string> seen;
  for (const std::string& key : view.keys) {
    if (Contains(seen, key)) {
      if (!Contains(known, key)) continue;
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
            *std::find_if(seen.begin(), seen.end(), [&](const std::string& s) { return SameName(s, key); });
        text = Shown(first) + " is written more than once in [" + section + "]: only the first is read (" +
               Shown(first) + "=" + Shown(ReadValue(view.file, view.section, key.c_str())) + ")";
      }
      report.warnings.push_back({"repeated key", text});
      continue;
    }
    seen.push_back(key);
    if (Contains(known, key)) continue;
    const std::string value = ReadValue(view.file, view.section, key.c_str());
    const std::string written = Shown(key) + "=" + Shown(value);
    if (Contains(other.keys, key)) {
      const std::string real =
          *std::find_if(other.keys.begin(), other.keys.end(), [&](const std::string& k) { return SameName(k, key); });
      report.warnings.push_back({"other plug-in's key", Shown(key) + " is a setting of " + other.name +
                                                            ": it belongs in " + other.SettingsName() +
                                                            "; here it is ignored" +
                                                            AlsoWrong("There", real, written, value)});
      continue;
    }
    const std::string real = realKeyFor(key);
    if (!real.empty()) {
      const bool realThere = Contains(view.keys, real);
      report.warnings.push_back(
          {"misspelt key", Shown(key) + " is not a setting of " + self.name + ": did you mean " + real +
                               "? As it is, the line is ignored" +
                               (realThere ? "" : " and " + real + " takes its default") +
                               AlsoWrong("Once renamed", real, real + "=" + Shown(value), value)});
    } else {
      report.warnings.push_back({"unknown key", Shown(key) + " is not a setting of " + self.name + " and is ignored"});
    }
  }
  // Other sections: each is ignored whole.
  int settingsSections = 0;
  for (const std::string& name : view.sections) {
    if (SameName(name, section)) {
      ++settingsSections;
      continue;
    }
    if (name.rfind(kBom, 0) == 0) continue;  // told with the byte-order mark
    std::vector<std::string> strays;
    std::string alsoWrong;
    for (const std::string& key : ListNames(view.file, name.c_str())) {
      const std::string real = realKeyFor(key);
      if (real.empty()) continue;
      strays.push_back(Shown(key));
      const std::string value = ReadValue(view.file, name.c_str(), key.c_str());
      alsoWrong += AlsoWrong("Once moved", real, Shown(key) + "=" + Shown(value), value);
    }
    if (strays.empty()) continue;
    const std::string hint = CloseName(name, section) ? " (did you mean [" + section + "]?)" : "";
    report.warnings.push_back({"outside [" + section + "]", Listed(strays) + (strays.size() > 1 ? " are" : " is") +
                                                                " in the section [" + Shown(name) + "]" + hint +
                                                                ", but the plug-in reads only [" + section + "]" +
                                                                alsoWrong});
  }
  if (settingsSections > 1)
    report.warnings.push_back(
        {"repeated section", "[" + section + "] is written " + std::to_string(settingsSections) +
                                 " times; keep one: here only the first is read, the keys of the others are ignored"});
  // Lines above the first section header belong to no section: the profile functions never
  // show them, so they are looked for in the file's own lines.
  std::vector<std::string> above;
  std::string alsoWrong;
  for (const WrittenLine& line : lines) {
    if (line.sectionNumber != 0) break;
    const std::string real = realKeyFor(line.name);
    if (real.empty()) continue;
    above.push_back(Shown(line.name));
    alsoWrong += AlsoWrong("Once moved", real, Shown(line.name + "=" + line.value), Unquoted(line.value));
  }
  if (!above.empty()) {
    report.warnings.push_back(
        {"outside [" + section + "]", Listed(above) + (above.size() > 1 ? " stand" : " stands") +
                                          " above the first section header, where nothing is read: "
                                          "put a line [" +
                                          section + "] above " + (above.size() > 1 ? "them" : "it") + alsoWrong});
  }
}

void CheckByteOrderMark(const FileView& view, PluginReport& report) {
  const std::string& bytes = view.look.bytes;
  if (bytes.rfind(kBom, 0) != 0) return;
  const std::string section = view.section;
  // Only a mark in front of the section's own header makes the two systems read the settings
  // differently; in front of a comment or another line it costs nothing but that line.
  const std::string firstLine = Trimmed(bytes.substr(3, bytes.find_first_of("\r\n", 3) - 3));
  const size_t close = firstLine.find(']');
  const bool hidesSection = !firstLine.empty() && firstLine[0] == '[' && close != std::string::npos &&
                            SameName(Trimmed(firstLine.substr(1, close - 1)), section);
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

// The folders a player plausibly puts a plug-in's files in besides the right one: the game's main
// folder, asi/, and the folders other mods use.
const char* const kPlaces[] = {"", "asi/", "scripts/", "plugins/"};

const char kHiddenEnding[] =
    " (Windows hides a .txt ending unless File name extensions is ticked in Explorer's View menu)";

// Where `name` is in `folder` besides `right`, each place with and without a .txt ending that an
// editor or a download added; relative to the folder, with '/'.
std::vector<std::string> FoundElsewhere(const fs::path& folder, const std::string& name, const std::string& right,
                                        bool skipTop) {
  std::vector<std::string> found;
  std::error_code error;
  for (const char* place : kPlaces) {
    if (skipTop && place[0] == '\0') continue;
    for (const std::string& file : {name, name + ".txt"}) {
      const std::string relative = place + file;
      if (relative != right && fs::exists(folder / relative, error)) found.push_back(relative);
    }
  }
  return found;
}

bool EndsWithTxt(const std::string& path) { return path.size() > 4 && Lower(path.substr(path.size() - 4)) == ".txt"; }

// What to do with a plug-in file found where the game does not load it.
std::string MisplacedPluginText(const std::string& found, const PluginReport& report) {
  const std::string top = found.find('/') == std::string::npos ? "" : found.substr(0, found.find('/'));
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
  if (top.empty()) return text + "rename it to " + report.asiFile + kHiddenEnding;
  text += "move it to the game's main folder, next to the game's .exe";
  if (EndsWithTxt(found)) text += ", and rename it to " + report.asiFile + kHiddenEnding;
  return text;
}

// What to do with a settings file found where the plug-in does not read it.
std::string MisplacedSettingsText(const std::string& found, const PluginReport& report, bool rightThere) {
  const std::string name = fs::path(report.settings).filename().string();
  std::string text = found + " is never read: the plug-in reads only " + report.settings + "; ";
  if (rightThere)
    return text + report.settings + " is there too: keep the settings you want in that one and delete this one";
  const bool inAsi = fs::path(found).parent_path() == fs::path(report.settings).parent_path();
  if (!inAsi) text += "move it into the asi folder of the game's main folder";
  if (EndsWithTxt(found)) text += std::string(inAsi ? "" : ", and ") + "rename it to " + name + kHiddenEnding;
  return text;
}

PluginCheck StartCheck(const fs::path& folder, const PluginFiles& plugin, bool checkingAsiFolder) {
  PluginCheck check{ViewFile(plugin.settingsFile, plugin.section, folder / plugin.settingsFile), {}};
  const FileView& view = check.view;
  PluginReport& report = check.report;
  report.plugin = plugin.name;
  report.asiFile = std::string(plugin.name) + ".asi";
  report.settings = plugin.SettingsName();
  std::error_code error;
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
  const std::vector<std::string> plugins = FoundElsewhere(folder, report.asiFile, report.asiFile, false);
  for (const std::string& found : plugins) {
    if (report.asiFoundAt.empty() && !EndsWithTxt(found)) report.asiFoundAt = found;
    report.warnings.push_back({"misplaced plug-in", MisplacedPluginText(found, report)});
  }
  if (!report.asiPresent && settingsThere && plugins.empty()) {
    report.warnings.push_back({"plug-in missing", report.settings + " is here, but " + report.asiFile +
                                                      " is not: without it these settings do nothing"});
  }
  // In an asi folder checked as if it were the game's, the settings files at its top are where
  // they belong; the folder's warning says so.
  const std::string name = fs::path(report.settings).filename().string();
  for (const std::string& found : FoundElsewhere(folder, name, report.settings, checkingAsiFolder))
    report.warnings.push_back({"misplaced file", MisplacedSettingsText(found, report, settingsThere)});
  CheckByteOrderMark(view, report);
  return check;
}

void CheckClock(const fs::path& folder, bool checkingAsiFolder, FolderReport& out) {
  auto [view, report] = StartCheck(folder, kClock, checkingAsiFolder);

  SettingReading key;
  const IntegerReading switchKey = ReadIntegerKey(view, {kSwitchClockKeyName, kSwitchClockKeyDefault},
                                                  ReadSwitchClockKey(), report, key, NameAdvice);
  DescribeHotKey(switchKey, kSwitchClockKeyName, "the clock always shows the game clock", report, key);
  report.readings.push_back(key);
  out.switchClockKey = switchKey.value;
  // In the plug-in's order: XCoord, then YCoord.
  const PositionReading x = ReadPositionKey(view, kXCoordName, kXCoordDefaultPercent, "left", "width", report);
  const PositionReading y = ReadPositionKey(view, kYCoordName, kYCoordDefaultPercent, "top", "height", report);
  out.clockX = x.fraction;
  out.clockY = y.fraction;
  if (!x.warned && !y.warned) CheckClockOnScreen(x, y, report);

  CheckKeyNames(view, kClock, kHaltGlimmer, report);
  out.clock = std::move(report);
}

void CheckHaltGlimmer(const fs::path& folder, bool checkingAsiFolder, FolderReport& out) {
  auto [view, report] = StartCheck(folder, kHaltGlimmer, checkingAsiFolder);

  SettingReading key;
  const IntegerReading disableKey =
      ReadIntegerKey(view, {kDisableKeyName, kDisableKeyDefault}, ReadDisableKey(), report, key, NameAdvice);
  out.disableKey = disableKey.value;

  SettingReading start;
  const int32_t enabled = ReadEnableAtStart();
  const IntegerReading startValue =
      ReadIntegerKey(view, {kEnableAtStartName, static_cast<uint32_t>(kEnableAtStartDefault)},
                     static_cast<uint32_t>(enabled), report, start, [](const std::string&) {
                       return std::string(", so the feature starts off; write 1 to start it on, 0 to start it off");
                     });
  start.value = std::to_string(enabled);
  start.details.push_back(enabled == 1   ? std::string("the feature starts on")
                          : enabled == 0 ? std::string("the feature starts off")
                                         : "the feature starts off, and the first press shows OFF");
  if (enabled != 0 && enabled != 1 && !startValue.valueWarned) {
    report.warnings.push_back({"start value", std::string(kEnableAtStartName) + "=" + Shown(startValue.raw) +
                                                  ": it takes 1 (on) or 0 (off); " + std::to_string(enabled) +
                                                  " starts the feature off, the first press of the key then "
                                                  "shows OFF and the second turns it on"});
  }
  out.enableAtStart = enabled;

  const std::string whenDead =
      std::string("the feature stays ") + (enabled == 1 ? "on" : "off") + ", as EnableAtStart sets it";
  DescribeHotKey(disableKey, kDisableKeyName, whenDead, report, key);
  report.readings.push_back(key);
  report.readings.push_back(start);

  CheckKeyNames(view, kHaltGlimmer, kClock, report);
  out.haltGlimmer = std::move(report);
}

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

void WriteWarnings(std::ostream& out, const std::vector<Warning>& warnings, const std::string& indent) {
  for (const Warning& warning : warnings)
    WriteWrapped(out, "warning (" + warning.kind + "): " + warning.text, indent, indent + "    ");
}

void WritePlugin(std::ostream& out, const PluginReport& report) {
  out << report.plugin << "\n";
  if (!report.installed) {
    out << "  not installed here: neither " << report.asiFile << " nor " << report.settings << " is in this folder\n";
    // What is found elsewhere is still told, and counted in the total.
    WriteWarnings(out, report.warnings, "  ");
    return;
  }
  out << "  " << report.asiFile << ": "
      << (report.asiPresent           ? "here"
          : report.asiFoundAt.empty() ? "not here"
                                      : "not here, but in " + report.asiFoundAt)
      << "\n";
  out << "  " << report.settings << ": " << report.fileState << "\n";
  for (const SettingReading& reading : report.readings) {
    std::string line = "    " + reading.name;
    line.resize(std::max<size_t>(line.size() + 1, 20), ' ');
    line += reading.value;
    line.resize(std::max<size_t>(line.size() + 1, 32), ' ');
    out << line << reading.source << "\n";
    for (const std::string& detail : reading.details)
      WriteWrapped(out, detail, std::string(20, ' '), std::string(22, ' '));
  }
  WriteWarnings(out, report.warnings, "  ");
}

}  // namespace

size_t FolderReport::WarningCount() const {
  return warnings.size() + clock.warnings.size() + haltGlimmer.warnings.size();
}

int FolderReport::ExitStatus() const {
  if (!folderProblem.empty() || clock.unreadable || haltGlimmer.unreadable) return 2;
  return WarningCount() > 0 ? 1 : 0;
}

FolderReport CheckGameFolder(const fs::path& folder) {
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
  if (Lower(name.string()) == "asi") {
    for (const PluginFiles* plugin : {&kClock, &kHaltGlimmer}) {
      const std::string file = fs::path(plugin->SettingsName()).filename().string();
      for (const std::string& found : {file, file + ".txt"})
        if (fs::exists(folder / found, error)) settingsAtTop.push_back(found);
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

void WriteReport(std::ostream& out, const FolderReport& report) {
  out << "Game folder: " << report.folder << "\n";
  if (!report.folderProblem.empty()) {
    out << "  cannot be checked: " << report.folderProblem << "\n";
    out << "\nNot checked.\n";
    return;
  }
  out << "\n";
  WritePlugin(out, report.clock);
  out << "\n";
  WritePlugin(out, report.haltGlimmer);
  if (!report.warnings.empty()) {
    out << "\n";
    WriteWarnings(out, report.warnings, "");
  }
  out << "\n";
  const size_t count = report.WarningCount();
  if (report.ExitStatus() == 2) {
    out << "A settings file cannot be read";
    if (count > 0) out << "; " << count << (count == 1 ? " warning" : " warnings");
    out << ".\n";
  } else if (count == 0) {
    out << "No warnings: the plug-ins will do what these settings say.\n";
  } else {
    out << count << (count == 1 ? " warning.\n" : " warnings.\n");
  }
}

std::vector<ScreenFrame> PreviewFrames(const FolderReport& report, ClockTime gameTime, ClockTime realTime) {
  auto clockLine = [&](const char* label, ClockTime time) {
    char text[128];
    std::snprintf(text, sizeof text, kClockLineFormat, label, time.hours, time.minutes);
    return ScreenLine{text, kClockScale, kClockCentred, report.clockX, report.clockY};
  };
  const bool stepping = CanFire(DescribeKey(report.switchClockKey).reach);
  const std::string unreachable = stepping ? "" : " (never shown: the switch key never fires)";
  const bool toggling = CanFire(DescribeKey(report.disableKey).reach);
  return {
      {"Tarquel Clock: game clock", {clockLine(kGameClockLabel, gameTime)}},
      {"Tarquel Clock: real clock" + unreachable, {clockLine(kRealClockLabel, realTime)}},
      {"Tarquel Clock: nothing" + unreachable, {}},
      {toggling ? "Tarquel HaltGlimmer: ON, for 2 s after a press of " + DescribeKey(report.disableKey).name
                : std::string("Tarquel HaltGlimmer: ON (never shown: its key never fires)"),
       {{kOnText, kNotificationScale, kNotificationCentred, kNotificationX, kNotificationY}}},
  };
}

}  // namespace tarquel::check
