// Where Wine's profile functions read a settings file otherwise than Windows' do.
#include "shared/settings_files/wine_readings.h"

#include <cctype>
#include <string>

#include "shared/settings_files/settings_lines.h"
#include "shared/text/plain_text.h"

namespace tarquel::profile {

namespace {

// Wine reads a number through a buffer of 30 characters, its NUL among them.
constexpr size_t kWineNumberLength = 29;

}  // namespace

uint32_t WineProfileNumber(std::string_view value) {
  const std::string_view text = value.substr(0, kWineNumberLength);
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'o' || text[i + 1] == 'b')) {
    base = text[i + 1] == 'x' ? 16 : text[i + 1] == 'o' ? 8 : 2;
    i += 2;
  }
  uint32_t number = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    const uint32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) break;
    number = number * base + digit;
  }
  return negative ? 0u - number : number;
}

bool ByteOrderMarkHidesSection(std::string_view text, std::string_view section) {
  if (!text.starts_with(kUtf8ByteOrderMark)) return false;
  // Only the first line after the mark counts: in front of a comment or another line the mark
  // costs nothing but that line, read alike by both.
  text.remove_prefix(std::string_view(kUtf8ByteOrderMark).size());
  const SettingsLine first = ParseSettingsLine(text.substr(0, text.find_first_of("\r\n")));
  return first.kind == LineKind::Section && text::SameName(first.name, section);
}

std::vector<WineReading> WineReadings(std::string_view bytes, std::string_view section,
                                      const std::vector<std::string>& numberKeys) {
  const std::string text = NarrowedText(std::string(bytes));
  if (ByteOrderMarkHidesSection(text, section)) return {{WineReading::Kind::ByteOrderMark, 1, {}, {}, 0, 0}};
  std::vector<WineReading> readings;
  std::vector<bool> found(numberKeys.size(), false);
  // 0 before the first section of that name, 1 in it, 2 past it.
  int inSection = 0;
  int number = 0;
  SettingsLines lines(text);
  for (SettingsLine line; lines.Next(line) && inSection < 2;) {
    ++number;
    if (line.kind == LineKind::Section) {
      if (inSection == 1 || text::SameName(line.name, section)) ++inSection;
      continue;
    }
    if (inSection != 1 || line.kind != LineKind::Key) continue;
    for (size_t k = 0; k < numberKeys.size(); ++k) {
      if (found[k] || !text::SameName(line.name, numberKeys[k])) continue;
      found[k] = true;
      const std::string_view value = Unquote(line.value);
      const uint32_t windows = ProfileNumber(value), wine = WineProfileNumber(value);
      if (!value.empty() && windows != wine)
        readings.push_back(
            {WineReading::Kind::Number, number, std::string(line.name), std::string(value), windows, wine});
    }
  }
  return readings;
}

}  // namespace tarquel::profile
