// A settings file's lines as Windows reads them: the one walk that every reader shares.
//
// A settings file's lines as Windows reads them: the one walk over a file's text that the reader,
// the checker and the settings writer share.
//
// - A file starting with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian) is read
//   as UTF-16 and narrowed to Windows-1252, the ANSI code page of English and Western European
//   Windows; a character it lacks becomes '?' (no best-fit replacements). A UTF-8 byte-order mark
//   is not recognised: its bytes are text of the first line (NarrowedText).
// - CR LF, LF and CR each end a line. Leading whitespace of a line is skipped.
// - A line starting with ';' is a comment. '#' is ordinary text, and there are no inline
//   comments: in "X=50 ; right" the value is "50 ; right".
// - A line starting with '[' that holds a ']' is a section header: its name is the text up to
//   the last ']', trimmed; the rest of the line is ignored. A '[' line without ']' is an ordinary
//   line of the current section.
// - "name = value": the first '=' splits; whitespace around the name, around '=' and at the end
//   of the value is dropped. A line without '=' is not a key.
// - A NUL byte does not end a line; a name or value read from that line ends at the NUL, as the
//   C string it is handed out as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarquel::profile {

enum class LineKind {
  Ignored,  // blank or comment
  Section,
  Key,
  Bare,  // text without '=': not a key
};

struct SettingsLine {
  LineKind kind = LineKind::Ignored;
  std::string_view name;    // a section's or a key's name, trimmed
  std::string_view value;   // a key's value, trimmed, quotes kept
  std::string_view text;    // the whole line as it stands, without its line end
  std::string_view ending;  // "\r\n", "\n", "\r", or "" for a last line without one
};

// Hands out a text's lines one at a time, each parsed.
class SettingsLines {
 public:
  explicit SettingsLines(std::string_view text) : rest_(text) {}
  // The next line; false once the text is through.
  bool Next(SettingsLine& line);

 private:
  std::string_view rest_;
};

// One line's parse, its text without a line end.
SettingsLine ParseSettingsLine(std::string_view text);

// How a file's bytes hold its text: behind a UTF-16 byte-order mark (FF FE or FE FF), or as 8-bit
// text, whatever else they start with (a UTF-8 byte-order mark too).
enum class FileEncoding { EightBit, Utf16LittleEndian, Utf16BigEndian };
FileEncoding EncodingOf(std::string_view bytes);

// The file's bytes as the profile functions read them: a UTF-16 file narrowed to 8-bit text, one
// character a code unit, any other as it is.
std::string NarrowedText(std::string bytes);

// A value without one pair of matching quotes ("..." or '...', at least two characters) around it.
std::string_view Unquote(std::string_view value);

// The number GetPrivateProfileIntA reads from a value: leading whitespace skipped, an optional
// '+' or '-', the decimal digits after it up to the first non-digit ("42A9" gives 42), wrapped to
// 32 bits unsigned for any count of digits ("-1" gives 4294967295). No number gives 0.
uint32_t ProfileNumber(std::string_view value);

}  // namespace tarquel::profile
