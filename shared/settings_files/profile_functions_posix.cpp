// GetPrivateProfileIntA and GetPrivateProfileStringA off Windows, defined once for every process.
#include <unistd.h>

#include <atomic>
#include <string>

#include "common/win32_stand_in.h"
#include "shared/settings_files/profile_functions.h"
#include "shared/settings_files/profile_reader.h"

namespace tarquel::profile {

namespace {

std::string CurrentDirectory() {
  std::string path(4096, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return ".";
  path.resize(path.find('\0'));
  return path;
}

// A bare file name goes to the Windows folder, which this machine does not have.
constexpr char kNoWindowsDirectory[] = "/nonexistent-windows-folder";

std::string Resolved(const char* fileName) {
  return ResolveProfilePath(fileName != nullptr ? fileName : "", CurrentDirectory(), kNoWindowsDirectory);
}

uint32_t ReadIntHere(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  return ProfileGetInt(Resolved(fileName), section, key, defaultValue);
}

uint32_t ReadStringHere(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                        const char* fileName) {
  return ProfileGetString(Resolved(fileName), section, key, defaultValue, out, size);
}

constexpr ProfileRoute kHere = {ReadIntHere, ReadStringHere};

// Routed once, before any plug-in loads, and read from every thread that reads settings.
std::atomic<const ProfileRoute*> route{&kHere};

}  // namespace

void RouteProfileReads(const ProfileRoute* to) { route.store(to != nullptr ? to : &kHere); }

const ProfileRoute* CurrentProfileRoute() { return route.load(); }

}  // namespace tarquel::profile

extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return tarquel::profile::route.load()->readInt(section, key, defaultValue, fileName);
}

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                          LPCSTR fileName) {
  return tarquel::profile::route.load()->readString(section, key, defaultValue, out, size, fileName);
}
