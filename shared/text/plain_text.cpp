// Small things every tool does with text.
#include "shared/text/plain_text.h"

#include <algorithm>
#include <vector>

namespace tarquel::text {

namespace {

// Only ASCII A-Z change; bytes from 0x80 up stay as they are, whatever code page they come from.
char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), LowerByte);
  return lower;
}

// std::ranges::equal also compares lengths, so "Key" and "Keys" differ; neither side is trimmed.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerByte(x) == LowerByte(y); });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Only 0 to 9 get the zero: -3 stays "-3" and 123 stays "123".
std::string TwoDigits(int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); }

std::string Escaped(std::string_view text, size_t limit) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The limit counts input bytes, so the output can run to four times as long, one byte becoming
  // \x1f.
  for (const char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

size_t EditDistance(std::string_view written, std::string_view real) {
  const std::string a = Lower(written), b = Lower(real);
  // d[i][j] holds the distance between the first i characters of a and the first j of b.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of two neighbours costs one edit, not two: "xcorod" against "xcoord" gives 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace tarquel::text
