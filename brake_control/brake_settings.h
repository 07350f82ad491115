// How Tarquel HaltGlimmer reads its settings file, for the plug-in and the checker alike.
//
// The file is "./asi/Tarquel HaltGlimmer.ini", relative to the process's current directory (the
// game's folder), section "Settings"; nothing here ever writes it. A missing file, section or
// key gives the default. Both are read once at load, DisableKey first:
//
//   DisableKey     virtual-key code of the hot key      default 123 (F12); 255 or more never fires
//   EnableAtStart  1 starts the feature on, 0 off       default 1
// Values are used as read: any start value other than 0 and 1 leaves the feature off, and the
// first release then treats it as on (shows OFF).
#pragma once

#include <stdint.h>

inline constexpr char kHaltGlimmerSettingsFile[] = "./asi/Tarquel HaltGlimmer.ini";
inline constexpr char kHaltGlimmerSettingsSection[] = "Settings";
inline constexpr char kDisableKeyName[] = "DisableKey";
inline constexpr char kEnableAtStartName[] = "EnableAtStart";
inline constexpr uint32_t kDisableKeyDefault = 123;  // F12
inline constexpr int32_t kEnableAtStartDefault = 1;

// DisableKey with GetPrivateProfileIntA: a virtual-key code, wrapped to 32 bits.
uint32_t ReadDisableKey();

// EnableAtStart with GetPrivateProfileIntA, as the signed value the switch keeps.
int32_t ReadEnableAtStart();
