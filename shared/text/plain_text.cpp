// Small things every tool does with text.
#include "shared/text/plain_text.h"

#include <algorithm>

namespace tarquel::text {

namespace {

char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), LowerByte);
  return lower;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerByte(x) == LowerByte(y); });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string TwoDigits(int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace tarquel::text
