// Number settings as the plug-ins read them, and what their hot keys can do.
#include "checker/checks.h"

#include <functional>
#include <optional>
#include <string>

#include "shared/keys/key_names.h"
#include "shared/settings_files/wine_readings.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

// `value` is the number the caller already read; the raw text is only judged here. A present key's
// text falls into the first matching case: empty, a C prefix, readings that differ between Windows
// and Wine, no leading number, or a plain number. Every case but the last sets valueWarned.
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
    // An empty value that read as 0 is told as such; any other value means the default took its
    // place.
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
    // The prefix's magnitude, without its sign and cut to 32 bits, is what the advised decimal
    // text reads as.
    result.meant = static_cast<uint32_t>(prefixed->magnitude);
  } else if (const uint32_t windows = WindowsInteger(result.raw), wine = profile::WineProfileNumber(result.raw);
             windows != wine) {
    // A control character before the number, or a number longer than Wine reads.
    const bool control = static_cast<unsigned char>(result.raw[0]) < 0x20 && result.raw[0] != '\t';
    // Both readings are computed in the else-if condition and stay in scope here; this branch runs
    // only when they differ. A tab before the number counts as a blank, not as a control
    // character.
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
    // The code the advice leads to: with the control character deleted, both read Wine's number;
    // otherwise the full number, which is Windows's reading.
    result.meant = control ? wine : windows;
  } else if (length == 0) {
    // There is no leading number at all; `advice` appends what to write instead, such as
    // NameAdvice's key code.
    reading.source = "not a number, read as " + std::to_string(value);
    report.warnings.push_back(
        {"not a number", written + " is not a number and reads as " + std::to_string(value) + advice(result.raw)});
    result.valueWarned = true;
  } else {
    // For example, "123abc" has length 3 and gives: read partly: "abc" ignored.
    reading.source = length == result.raw.size()
                         ? "as written"
                         : "read partly: " + QuotedShown(result.raw.substr(length)) + " ignored";
    // The number as written, without blanks, '+' and leading zeros, against what came out.
    std::string digits = result.raw.substr(0, length);
    // Worked cases: "+0042" leaves digits 42, equal to a value of 42, so nothing is added; "-1" is
    // negative with digits 1, so it is marked as wrapped whatever the value; "-0" leaves 0 and is
    // not marked.
    digits.erase(0, digits.find_first_not_of(" \t+"));
    const bool negative = !digits.empty() && digits[0] == '-';
    // For an all-zero text such as "000", find_first_not_of gives npos, and the min turns that
    // into the size, so everything is erased and the next line restores "0".
    digits.erase(0, std::min(digits.find_first_not_of("-0"), digits.size()));
    if (digits.empty()) digits = "0";
    if ((negative && digits != "0") || digits != std::to_string(value)) reading.source += ", wrapped to 32 bits";
  }
  return result;
}

namespace {

// Why the hot key of code `code`, written as `key` says, can never fire, when it cannot; nothing
// when it can, or when a warning about its text already explains a code no key sends.
std::optional<std::string> WhyDead(const IntegerReading& key, uint32_t code, const std::string& written,
                                   const std::string& whenDead) {
  // Keyboard and uncommon keys can fire, so nothing is returned for them; a code no key sends is
  // left unsaid when a warning on its text already covers it. The wrapped note appears only for a
  // written minus sign giving a code of 255 or more, such as "-1".
  const KeyInfo info = DescribeKey(code);
  const std::string wrapped = key.present && !key.raw.empty() && key.raw.find('-') != std::string::npos && code >= 255
                                  ? " (" + Shown(key.raw) + " wraps to " + std::to_string(code) + ")"
                                  : "";
  switch (info.reach) {
    case KeyReach::Keyboard:
    case KeyReach::UncommonKey: break;
    case KeyReach::MouseButton:
      return written + " is the " + text::Lower(info.name) + ", but the plug-in hears only the keyboard: " + whenDead;
    case KeyReach::NoKey:
      if (key.valueWarned) break;
      return written + ": no key sends code " + std::to_string(code) + ", so " + whenDead;
    case KeyReach::OutOfTable: return written + wrapped + ": only codes 0 to 254 can fire, so " + whenDead;
  }
  return std::nullopt;
}

}  // namespace

void DescribeHotKey(const IntegerReading& key, const char* name, const std::string& whenDead, PluginReport& report,
                    SettingReading& reading) {
  // The detail line names the code read and whether it can fire; `written` shows the raw text, or
  // the default's number when the key is absent.
  const KeyInfo info = DescribeKey(key.value);
  std::string line = "hot key: " + KeyText(key.value);
  const std::string written = std::string(name) + "=" + Shown(key.present ? key.raw : std::to_string(key.value));
  switch (info.reach) {
    case KeyReach::Keyboard: line += ", can fire"; break;
    case KeyReach::UncommonKey: line += ", can fire, but only some keyboards have this key"; break;
    case KeyReach::MouseButton: line += ", never fires: a mouse button"; break;
    case KeyReach::NoKey: line += ", never fires: no key sends this code"; break;
    case KeyReach::OutOfTable: line += ", never fires: only codes 0 to 254 can"; break;
  }
  // The code read here, and the one the text means where Windows and Wine read it otherwise: a
  // code that will not fire once written as advised is told by both builds alike.
  std::optional<std::string> dead = WhyDead(key, key.value, written, whenDead);
  if (dead) report.warnings.push_back({"key never fires", *dead});
  // The meant code is checked only when it differs from the value read, and its warning is added
  // only if its text differs from the first, so one fault is not told twice.
  if (key.meant && *key.meant != key.value) {
    const std::optional<std::string> meantDead = WhyDead(key, *key.meant, written, whenDead);
    if (meantDead && meantDead != dead) report.warnings.push_back({"key never fires", *meantDead});
  }
  // 0xA0 to 0xA5 are the left and right codes of Shift, Ctrl and Alt; each pair maps to 0x10, 0x11
  // or 0x12, the code without a side.
  if (key.value >= 0xA0 && key.value <= 0xA5) {
    line += "; if it does not, Windows may be reporting it as " + KeyText(key.value <= 0xA1   ? 0x10
                                                                          : key.value <= 0xA3 ? 0x11
                                                                                              : 0x12);
  }
  reading.details.push_back(line);
}

// The text begins with ", " because it is appended after "reads as N"; a raw text that names a key
// gets that key's code and name.
std::string NameAdvice(const std::string& raw) {
  if (const std::optional<uint32_t> code = KeyCodeByName(raw))
    return ", which no key sends; write " + std::to_string(*code) + " for " + DescribeKey(*code).name;
  return ", which no key sends; write the key's code as a decimal number";
}

}  // namespace tarquel::check
