// Where GetPrivateProfileIntA and GetPrivateProfileStringA send their reads off Windows.
//
// Where GetPrivateProfileIntA and GetPrivateProfileStringA send their reads off Windows, as a
// plug-in or the checker calls them (common/win32_stand_in.h declares them). This library defines
// the two functions, once for every process. By default they read with the reader here, a
// relative name resolved against the process's current directory and a bare one against no
// Windows folder at all; the host emulator routes them to itself, to resolve names against the
// game's folder and to record each read as the plug-in's.
#pragma once

#include <cstdint>

namespace tarquel::profile {

struct ProfileRoute {
  uint32_t (*readInt)(const char* section, const char* key, int32_t defaultValue, const char* fileName);
  uint32_t (*readString)(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                         const char* fileName);
};

// Sends every read through `route` from now on; nullptr goes back to the default.
void RouteProfileReads(const ProfileRoute* route);

}  // namespace tarquel::profile
