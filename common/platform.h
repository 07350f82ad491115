// The one place that decides where the plug-ins' outside world comes from.
//
// Plug-in sources call the Win32 functions they need (GetTickCount, GetPrivateProfileIntA,
// GetPrivateProfileStringA), the C runtime's time and localtime_s, FormatBounded below, and the
// script host's functions, all by their own names. On Windows those come from the system and from
// the host's import library; everywhere else from the host emulator and the C library. Nothing
// else in a plug-in source depends on the platform.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)

#include <stdio.h>
#include <windows.h>

// Of the C runtime, the plug-ins call three functions of the system's own msvcrt.dll, and the
// link offers them no others (cmake/msvcrt_imports.def). msvcrt.dll is part of every Windows;
// the newer universal runtime is not, on a Windows 7 without its updates. Every Windows the game
// runs on, 64-bit Windows 7 and later, exports all three: `_time64` since Windows 2000, the other
// two since Windows Vista, with the rest of the bounds-checked functions.
// - `_vsnprintf_s`, FormatBounded below: with _TRUNCATE it never writes past the buffer and
//   always ends the text with a NUL, which `_vsnprintf` does not when it cuts the text.
// - `_time64`, what time() is in MinGW's <time.h>: the calendar time in 64 bits, past 2038 too
//   (64-bit Windows has no 32-bit time_t to pick by mistake).
// - `_localtime64_s`, what localtime_s() is in MinGW's <time.h>: it fills our own record, where
//   `_localtime64` hands back the runtime's. MinGW's own library would put in its place a stand-in
//   for Windows XP, which lacks it, built on `_localtime64` and `_errno`: two imports for nothing.

// The side that defines the host's functions (our stand-in for the host) says so itself.
#if !defined(SCRIPT_HOST_API) && defined(__MINGW32__)
// GCC cannot emit the Microsoft-decorated names under which the host exports its functions, so
// the MinGW import library maps these plain C names onto the decorated ones.
#define SCRIPT_HOST_API extern "C" __declspec(dllimport)
#elif !defined(SCRIPT_HOST_API)
#define SCRIPT_HOST_API __declspec(dllimport)
#endif

// The system C runtime's bounded print. MinGW's own snprintf would add about 25 KiB of code.
inline void FormatBoundedV(char* dest, size_t size, const char* format, va_list args) {
  // Cutting the text is what bounded printing is for, so the count it returns is not wanted.
  if (size > 0) (void)_vsnprintf_s(dest, size, _TRUNCATE, format, args);
}

#else

#include "common/win32_stand_in.h"

#define SCRIPT_HOST_API

inline void FormatBoundedV(char* dest, size_t size, const char* format, va_list args) {
  if (size > 0) (void)vsnprintf(dest, size, format, args);
}

#endif

// Bounded formatted print: never writes past `size` bytes and always ends the text with a NUL.
// Integer and string conversions only: the C runtime's locale must not shape what we print.
// A C variadic function, as the C runtime's print that it hands on to takes one, and the compiler
// checks each call's arguments against its format.
__attribute__((format(printf, 3, 4))) inline void FormatBounded(  // NOLINT(cert-dcl50-cpp)
    char* dest, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatBoundedV(dest, size, format, args);
  va_end(args);
}
