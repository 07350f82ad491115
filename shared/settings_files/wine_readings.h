// Where Wine's profile functions read a settings file otherwise than Windows' do.
//
// Where Wine's GetPrivateProfileIntA and GetPrivateProfileStringA read a settings file otherwise
// than Windows' do, as far as a player's file can show it: the checker tells the player, and the
// Windows emulator, which reads through the system's own functions, says so when they are Wine's.
// The reader (profile_reader.h) reads as Windows does.
//
// - A UTF-8 byte-order mark: Windows reads its bytes as text of the first line, so a section header
//   behind it is no header and the keys under it belong to no section; Wine skips the mark.
// - GetPrivateProfileIntA's number: Wine reads only a value's first 29 characters, skips any
//   control character (not only blanks) in front of it, and reads a lower-case 0x, 0o or 0b prefix
//   as hexadecimal, octal or binary; Windows reads decimal digits only, as many as there are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarquel::profile {

inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The number Wine's GetPrivateProfileIntA reads from a value (quotes removed), wrapped to 32 bits;
// ProfileNumber (settings_lines.h) is Windows' reading.
uint32_t WineProfileNumber(std::string_view value);

// Whether `text` starts with a UTF-8 byte-order mark right in front of the header of `section`
// (any case), which Wine then finds and Windows does not.
bool ByteOrderMarkHidesSection(std::string_view text, std::string_view section);

// A place in a file that Wine reads otherwise than Windows.
struct WineReading {
  enum class Kind {
    ByteOrderMark,  // a mark that hides the section: under Wine its keys are read, on Windows none
    Number,         // a number key's value
  };
  Kind kind = Kind::Number;
  int line = 0;          // from 1
  std::string key;       // a number's key, as written
  std::string value;     // its value, as GetPrivateProfileIntA takes it (blanks and quotes removed)
  uint32_t windows = 0;  // a number as Windows reads it
  uint32_t wine = 0;     // and as Wine does
};

// The places, in the file's order, where a reader of `section` that reads `numberKeys` with
// GetPrivateProfileIntA gets otherwise under Wine from a file of these bytes. Of each key, the line
// Windows reads: the first of that name in the first section of that name. A byte-order mark that
// hides the section is all there is to tell, since Windows then reads none of its keys.
std::vector<WineReading> WineReadings(std::string_view bytes, std::string_view section,
                                      const std::vector<std::string>& numberKeys);

}  // namespace tarquel::profile
