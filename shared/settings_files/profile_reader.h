// GetPrivateProfileIntA and GetPrivateProfileStringA as Windows answers them, over a file here.
//
// GetPrivateProfileIntA and GetPrivateProfileStringA as Windows answers them, over a file of this
// machine: off Windows the plug-ins', the checker's and the emulator's settings reads come here
// (profile_functions.h), so it has to read a file exactly as Windows does, or a plug-in tested here
// would meet different settings there.
//
// How a file is read, for both functions, besides how its lines are read (settings_lines.h):
// - Each call reads the file afresh; nothing is cached, so an edit shows at the next call.
// - A missing file, one that cannot be read, or anything that is not a regular file (a
//   directory, a pipe, a device) reads as missing: the caller gets its default.
// - Section and key names compare case-insensitively (ASCII). An empty section name never
//   matches; an empty key name finds a line such as "=value".
// - Lines before the first section header belong to no section and are never found.
// - When a name repeats, only the first section of that name is searched, and within it
//   the first key of a name wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarquel::profile {

// Turns a Win32 file name as a plug-in passes it (e.g. "./asi/Tarquel Clock.ini" or
// ".\\asi\\x.ini") into a host path. Backslashes become '/'. A name holding a '/' or '\\'
// is resolved against currentDirectory, unless it is absolute (starts with a separator),
// in which case it stays as it is. A bare name, with no separator at all, is looked for
// in windowsDirectory, as Windows does. Drive letters are not mapped: "C:\\x.ini" is an
// ordinary relative name and will normally read as missing.
std::string ResolveProfilePath(std::string_view fileName, const std::string& currentDirectory,
                               const std::string& windowsDirectory);

// GetPrivateProfileStringA over the file at hostPath (already resolved).
//
// out == nullptr or size == 0: returns 0 and writes nothing; size 1 writes only a NUL.
//
// section and key given: copies the value of the key, without one pair of matching quotes
// ("..." or '...', at least two characters) around it. A present key with an empty value
// gives "" and returns 0; only a missing file, section or key gives defaultValue (nullptr
// means ""), copied with its trailing spaces removed. Text longer than the buffer is cut
// to size-1 characters plus NUL. Returns the number of characters copied, NUL not counted.
//
// section == nullptr lists the section names (key is then ignored); key == nullptr lists
// the key names of the section. Every header (but an empty one) or key line is listed as it
// stands, in file order, repeats included; each name is NUL-terminated and the list ends with
// one more NUL. The return value counts the bytes before that final NUL. A list that does not
// fit - and, as on Windows, one whose final NUL lands on the last byte of the buffer - is cut
// inside its last name so that the buffer ends with two NULs, and the call returns size-2.
// A key list that would start with its final NUL (the section missing or empty, or its first
// key nameless) is replaced by the trimmed default as plain text; the section list never
// uses the default: a missing file lists nothing.
uint32_t ProfileGetString(const std::string& hostPath, const char* section, const char* key, const char* defaultValue,
                          char* out, uint32_t size);

// GetPrivateProfileIntA over the file at hostPath.
//
// Reads the value as ProfileGetString would (quotes removed) and its number as ProfileNumber
// does (settings_lines.h): a value that does not start with a number gives 0, not the default;
// "0x10" is 0 too, no hex is read. A null
// section or key reads the number from the first name of that list. A list that starts
// empty, a missing file, section or key, or an empty value gives defaultValue, wrapped to
// 32 bits unsigned.
uint32_t ProfileGetInt(const std::string& hostPath, const char* section, const char* key, int32_t defaultValue);

// ProfileGetString and ProfileGetInt over a file's bytes held in memory rather than read from a
// path, for settings not yet saved: `bytes` as the file would hold them, nullopt for no file.
uint32_t ProfileGetStringOf(const std::optional<std::string>& bytes, const char* section, const char* key,
                            const char* defaultValue, char* out, uint32_t size);
uint32_t ProfileGetIntOf(const std::optional<std::string>& bytes, const char* section, const char* key,
                         int32_t defaultValue);

}  // namespace tarquel::profile
