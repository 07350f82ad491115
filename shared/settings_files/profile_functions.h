// Where GetPrivateProfileIntA and GetPrivateProfileStringA send a program's own reads.
//
// Where GetPrivateProfileIntA and GetPrivateProfileStringA send the reads of the code a program
// is built with: its own and the plug-ins' settings code it links (the checker).
//
// Off Windows, as a plug-in or the checker calls them (common/win32_stand_in.h declares them),
// this library defines the two functions, once for every process. By default they read with the
// reader here, a relative name resolved against the process's current directory and a bare one
// against no Windows folder at all; the host emulator routes them to itself, to resolve names
// against the game's folder and to record each read as the plug-in's.
//
// On Windows, profile_functions_win32.cpp defines the executable's own import pointers of the
// two, in place of kernel32's import library, so that its calls come here; by default they go on
// to the system's functions. Only a program linked with that object routes: the checker's. The
// emulator is not, and its reads, like a loaded plug-in's, stay the system's own.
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

// Where reads go now: the route last given, or the default (never nullptr), so that a router can
// hand on what it does not take, and put it back when it is done.
const ProfileRoute* CurrentProfileRoute();

}  // namespace tarquel::profile
