// Numbers as Windows and Wine read them from a settings file, where the two differ.
#include "checker/checks.h"

#include <cctype>
#include <optional>
#include <string>

#include "shared/settings_files/settings_lines.h"
#include "shared/settings_files/wine_readings.h"

namespace tarquel::check {

// Returns the index just past the digits of a leading decimal integer: spaces and tabs are
// skipped, then one sign, then the digits. With no digit it returns 0. Example: "  -42x" skips to
// 2, passes the sign to 3, and stops at 5, so 5 is returned.
size_t IntegerLength(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  return i > digits ? i : 0;
}

std::optional<PrefixedNumber> Prefixed(const std::string& text) {
  const size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Needs a '0', a letter and at least one character after it.
  if (text.size() < i + 3 || text[i] != '0') return std::nullopt;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  const int base = letter == 'x' ? 16 : letter == 'o' ? 8 : letter == 'b' ? 2 : 0;
  if (base == 0) return std::nullopt;
  const size_t digits = i + 2;
  size_t end = digits;
  unsigned long long magnitude = 0;
  for (; end < text.size(); ++end) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[end])));
    // A character that is no digit in any base maps to `base` itself, so the loop stops there.
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) break;
    // Saturates at the largest unsigned long long instead of wrapping, and stays there for any
    // later digit.
    magnitude = magnitude > (~0ULL - digit) / base ? ~0ULL : magnitude * base + digit;
  }
  if (end == digits) return std::nullopt;
  // The last field is true only when the prefix letter was written in lower case; PrefixReadings
  // reads it as `wineReads`.
  return PrefixedNumber{base == 16 ? "hexadecimal" : base == 8 ? "octal" : "binary", magnitude, letter == text[i + 1]};
}

std::string PrefixReadings(const std::string& text, const PrefixedNumber& number, uint32_t value) {
  if (!number.wineReads) return std::string("which neither Windows nor Wine reads: it reads as 0");
  return std::string("which Windows does not read: it reads as 0 there and as ") +
         std::to_string(profile::WineProfileNumber(text)) + " under Wine (here " + std::to_string(value) + ", as " +
         (value == 0 ? "on Windows" : "under Wine") + ")";
}

// True when `text` is `value` in decimal with only leading signs and zeros before it. Example:
// "007" with 7 gives true. "0" gives false, because no character is left after the zeros.
bool LeadingZerosOnly(const std::string& text, uint32_t value) {
  const size_t digits = text.find_first_not_of("+-0");
  return digits != std::string::npos && text.substr(digits) == std::to_string(value);
}

uint32_t WindowsInteger(const std::string& text) { return profile::ProfileNumber(text); }

}  // namespace tarquel::check
