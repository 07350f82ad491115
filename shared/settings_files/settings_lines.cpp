// A settings file's lines as Windows reads them.
#include "shared/settings_files/settings_lines.h"

#include <iterator>
#include <string>

namespace tarquel::profile {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// Names and values reach the plug-in as C strings, so a NUL read from the file ends them.
std::string_view UpToNul(std::string_view s) {
  const size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// The ANSI code page a UTF-16 file is narrowed to: Windows-1252, that of English and Western
// European Windows. Latin-1 characters keep their code; these are the ones 1252 places in
// 0x80-0x9F instead of the C1 controls, whose five unassigned bytes stand for themselves.
char NarrowToAnsi(unsigned unit) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
  };
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (unsigned i = 0; i < std::size(kHigh); ++i) {
    if (kHigh[i] == unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

SettingsLine ParseSettingsLine(std::string_view text) {
  SettingsLine parsed;
  parsed.text = text;
  const std::string_view line = TrimLeft(text);
  if (line.empty() || line.front() == ';') return parsed;
  if (line.front() == '[') {
    const size_t close = line.rfind(']');
    // Without a closing bracket the line is no header but an ordinary line of the section it
    // stands in.
    if (close != std::string_view::npos) {
      parsed.kind = LineKind::Section;
      parsed.name = Trim(UpToNul(line.substr(1, close - 1)));
      return parsed;
    }
  }
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    parsed.kind = LineKind::Bare;
    parsed.name = Trim(UpToNul(line));
    return parsed;
  }
  parsed.kind = LineKind::Key;
  parsed.name = Trim(UpToNul(line.substr(0, eq)));
  parsed.value = Trim(UpToNul(line.substr(eq + 1)));
  return parsed;
}

bool SettingsLines::Next(SettingsLine& line) {
  if (rest_.empty()) return false;
  const size_t end = rest_.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line = ParseSettingsLine(rest_);
    line.ending = {};
    rest_ = {};
    return true;
  }
  const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
  line = ParseSettingsLine(rest_.substr(0, end));
  line.ending = rest_.substr(end, crlf ? 2 : 1);
  rest_.remove_prefix(end + (crlf ? 2 : 1));
  return true;
}

FileEncoding EncodingOf(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 2);
  if (head == "\xFF\xFE") return FileEncoding::Utf16LittleEndian;
  if (head == "\xFE\xFF") return FileEncoding::Utf16BigEndian;
  return FileEncoding::EightBit;
}

// Windows turns a file starting with a UTF-16 byte-order mark into 8-bit text of the ANSI code
// page before reading it; what that page lacks comes out as '?'. Any other file, a UTF-8 one
// with its byte-order mark included, is taken byte for byte.
std::string NarrowedText(std::string raw) {
  const FileEncoding encoding = EncodingOf(raw);
  if (encoding == FileEncoding::EightBit) return raw;
  const bool little = encoding == FileEncoding::Utf16LittleEndian;

  std::string text;
  text.reserve(raw.size() / 2);
  // A stray last byte is half a code unit; it is dropped.
  for (size_t i = 2; i + 1 < raw.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(raw[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(raw[little ? i + 1 : i]);
    const unsigned unit = (static_cast<unsigned>(hi) << 8) | lo;
    text.push_back(NarrowToAnsi(unit));
  }
  return text;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

uint32_t ProfileNumber(std::string_view s) {
  s = TrimLeft(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Unsigned arithmetic wraps modulo 2^32, which is the result wanted for any length.
  uint32_t number = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') break;
    number = number * 10u + static_cast<uint32_t>(c - '0');
  }
  return negative ? 0u - number : number;
}

}  // namespace tarquel::profile
