// Words for the checker's messages: quoted and cut, numbers, key codes.
#include "checker/checks.h"

#include <cmath>
#include <string>

#include "clock_overlay/clock_settings.h"
#include "clock_overlay/locale_free_number.h"
#include "shared/keys/key_names.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

// Each control byte, DEL and non-ASCII byte becomes '?', so a multi-byte character shows as
// several. Text longer than `limit` is cut at `limit` bytes and ends in "...".
std::string Shown(const std::string& text, size_t limit) {
  std::string out;
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F || byte >= 0x80 ? '?' : c;
  }
  if (text.size() > limit) out += "...";
  return out;
}

std::string QuotedShown(const std::string& text) { return text::Quoted(Shown(text)); }

// Tries 0 to 9 decimals and returns the first text that reads back to exactly `fraction`.
// Non-finite or very large values, and values that no attempt matches, go to NumberText.
std::string FractionText(float fraction) {
  if (!std::isfinite(fraction) || std::fabs(fraction) >= 1e6f) return NumberText(fraction);
  for (int decimals = 0; decimals <= 9; ++decimals) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, static_cast<double>(fraction), std::chars_format::fixed, decimals);
    std::string candidate(text, result.ptr);
    // The read-back goes through the same float steps, times 100 and then times 0.01f.
    if (static_cast<float>(ParseDecimalAtof(candidate.c_str()) * 100) * 0.01f == fraction) return candidate;
  }
  return NumberText(fraction);
}

// Shows the fraction as a percent. It picks the fewest decimals whose text ClockPositionFromText
// reads back as the same fraction.
std::string PercentText(float fraction) {
  if (!std::isfinite(fraction) || std::fabs(fraction) >= 1e4f) return NumberText(fraction * 100);
  for (int decimals = 0; decimals <= 9; ++decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(fraction) * 100,
                                      std::chars_format::fixed, decimals);
    *result.ptr = '\0';
    if (ClockPositionFromText(text) == fraction) return std::string(text, result.ptr);
  }
  return NumberText(static_cast<double>(fraction) * 100);
}

std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

std::string KeyText(uint32_t code) {
  const keys::KeyInfo key = keys::DescribeKey(code);
  // The code is added in parentheses unless the key's naming is None.
  return key.naming == keys::KeyNaming::None ? key.name : key.name + " (" + std::to_string(code) + ")";
}

}  // namespace tarquel::check
