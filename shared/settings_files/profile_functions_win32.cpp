// The executable's own import pointers of the two profile functions, routed, the system's by default.
//
// A call of GetPrivateProfileIntA or GetPrivateProfileStringA goes through the import pointer the
// compiler names __imp_GetPrivateProfileIntA (windows.h declares both dllimport). Defined here,
// they win over kernel32's import library at link: the executable then imports neither from
// KERNEL32, and every call of its own code, the plug-ins' settings code it links among it, comes
// to the route. By default the route is the system's functions themselves, found in kernel32.dll
// as it is loaded, so that a program reads as the game on that computer reads.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "shared/settings_files/profile_functions.h"

namespace tarquel::profile {

namespace {

using IntFunction = UINT(WINAPI*)(LPCSTR, LPCSTR, INT, LPCSTR);
using StringFunction = DWORD(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);

// The system's function of that name, as kernel32.dll exports it; every process has kernel32.dll
// loaded, and both functions are in every Windows.
template <typename Function>
Function SystemFunction(const char* name) {
  // GetProcAddress hands every function out under one type; through void* to the type it has.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

uint32_t SystemInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  static const IntFunction function = SystemFunction<IntFunction>("GetPrivateProfileIntA");
  return function(section, key, defaultValue, fileName);
}

uint32_t SystemString(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                      const char* fileName) {
  static const StringFunction function = SystemFunction<StringFunction>("GetPrivateProfileStringA");
  return function(section, key, defaultValue, out, size, fileName);
}

constexpr ProfileRoute kSystem = {SystemInt, SystemString};

// Routed by the thread that checks, and read by every thread that reads settings.
std::atomic<const ProfileRoute*> route{&kSystem};

UINT WINAPI RoutedInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return route.load()->readInt(section, key, defaultValue, fileName);
}

DWORD WINAPI RoutedString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size, LPCSTR fileName) {
  return route.load()->readString(section, key, defaultValue, out, size, fileName);
}

}  // namespace

void RouteProfileReads(const ProfileRoute* to) { route.store(to != nullptr ? to : &kSystem); }

const ProfileRoute* CurrentProfileRoute() { return route.load(); }

}  // namespace tarquel::profile

extern "C" {
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's own name for the import pointer
tarquel::profile::IntFunction __imp_GetPrivateProfileIntA = tarquel::profile::RoutedInt;
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's own name for the import pointer
tarquel::profile::StringFunction __imp_GetPrivateProfileStringA = tarquel::profile::RoutedString;
}
