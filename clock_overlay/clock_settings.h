// How Tarquel Clock reads its settings file, for the plug-in and the checker alike.
//
// The file is "./asi/Tarquel Clock.ini", relative to the process's current directory (the
// game's folder), section "Settings"; nothing here ever writes it. A missing file, section or
// key gives the default.
//
//   SwitchClockKey  virtual-key code, read once at load              default 33 (Page Up)
//   XCoord, YCoord  position in percent of the screen, read when      default 89 and 1
//                   the loop starts, 2000 ms after it was entered
// A position that does not begin with a number gives 0; text after a leading number is
// ignored; positions are not clamped. Numbers always use the point, whatever the locale.
#pragma once

#include <stdint.h>

inline constexpr char kClockSettingsFile[] = "./asi/Tarquel Clock.ini";
inline constexpr char kClockSettingsSection[] = "Settings";
inline constexpr char kSwitchClockKeyName[] = "SwitchClockKey";
inline constexpr char kXCoordName[] = "XCoord";
inline constexpr char kYCoordName[] = "YCoord";
inline constexpr uint32_t kSwitchClockKeyDefault = 33;  // Page Up
inline constexpr double kXCoordDefaultPercent = 89.0;
inline constexpr double kYCoordDefaultPercent = 1.0;

// The position's text as the plug-in reads it: 63 characters at most.
struct ClockPositionText {
  char text[64];
};

// SwitchClockKey with GetPrivateProfileIntA: a virtual-key code, wrapped to 32 bits.
uint32_t ReadSwitchClockKey();

// XCoord or YCoord with GetPrivateProfileStringA into a 64-byte buffer. The default is made as
// text ("89.000000"), the way a value in the file would be written, and read back with the rest.
ClockPositionText ReadClockPositionText(const char* key, double defaultPercent);

// The text's leading number (with atof's rules, a point as decimal separator whatever the
// locale; no number gives 0), narrowed to float, times 0.01: a fraction of the screen.
float ClockPositionFromText(const char* text);
