// Text as the bytes of a UTF-16 file, behind its byte-order mark.
#pragma once

#include <string>
#include <string_view>

namespace tarquel::test {

// `text` as a UTF-16 file holds it: the byte-order mark (FF FE little-endian, FE FF big-endian),
// then each code unit in that byte order.
inline std::string Utf16Bytes(std::u16string_view text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>(unit >> 8);
    bytes += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
  }
  return bytes;
}

}  // namespace tarquel::test
