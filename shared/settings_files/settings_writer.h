// Settings written into a settings file's bytes, where the profile functions will read them.
//
// Settings written into a settings file's bytes where GetPrivateProfileStringA and
// GetPrivateProfileIntA will read them on Windows, every other byte of the file kept: for a
// settings editor that changes a player's file and nothing else of it. The file is read with the
// walker every reader shares (settings_lines.h), so the writer finds a key where they find it.
//
// - A setting goes into the value of the first line of its key (names compare as Windows compares
//   them, ASCII case ignored) in the first section of its name: the line the profile functions
//   read. Only the value's bytes change; the key's spelling, the blanks around '=' and after the
//   value, what follows a NUL in the line, and the line's ending stay. A line of the key's name
//   alone, without '=', is taken for the key's line too (Wine reads it so, and then reads no line
//   of the key below it), and gets '=' and the value after it. A value the player wrapped
//   in quotes keeps its quotes; a value that would otherwise read back changed (blanks at its ends,
//   or quotes of its own around it) is written in double quotes. The whole value is replaced:
//   "XCoord=50 ; right" holds the value "50 ; right", so it becomes "XCoord=12.5".
// - A key its section lacks is added after the section's last key or text line (see
//   settings_writer.cpp for why there); a section the file lacks is added at its end, after a blank
//   line; an empty file becomes the section and its keys. A key in another section, or above every
//   header, is not where the plug-in reads it: it stays as it is, and the key is added where it is
//   read. A later line of a repeated key, or a later section of a repeated name, stays as it is.
// - A UTF-8 byte-order mark is text of the first line, as Windows reads it: "\xEF\xBB\xBF[Settings]"
//   there is no header, so [Settings] is added further down. (Wine skips the mark and keeps
//   reading the first section: under Wine such a file reads as it did before.)
// - New lines end as the file's first line does (CR LF, LF or CR), CR LF in a file of one line
//   without an ending or in a new file, as Windows writes. A file that did not end with a line
//   ending still does not: a line added after its last line is put after a line ending, and is
//   left without one.
// - A UTF-16 file (behind its byte-order mark, little- or big-endian) stays UTF-16, in its byte
//   order, every code unit not written kept; any other file is written byte for byte.
// - Settings are written in their order: a later setting of the same key overrides an earlier one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarquel::profile {

// One setting to write: its section, its key and its value, as text.
struct SettingValue {
  std::string section;  // "Settings"
  std::string key;      // "XCoord"
  std::string value;    // "12.5"
};

// The file's bytes (as they are on disk, in any encoding the profile functions read; empty for a
// file that does not exist) with each setting written where the profile functions read it, and
// every other byte as it was. Reading the result back gives each value as given.
//
// Throws std::invalid_argument, and writes nothing, for a setting that cannot be written so that
// it reads back as given: a CR, LF or NUL in its section, key or value; an empty section or key;
// a section or key with blanks at either end; a key holding '=' or starting with ';' or '['; or,
// in a UTF-16 file, a byte outside ASCII, since which character it stands for is not known. Those
// are the caller's mistakes, not the player's.
std::string WriteSettings(std::string_view bytes, const std::vector<SettingValue>& settings);

}  // namespace tarquel::profile
