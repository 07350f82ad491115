// The emulator bound to Linux: the host's functions and the tick, as a plug-in links them.
//
// The emulator bound to Linux: the script host's functions and GetTickCount as a plug-in built for
// Linux links against them, each forwarding to the one host, and the host's settings reads routed
// to it through the shared reader.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "common/script_host.h"
#include "emulator/core/host.h"
#include "emulator/core/host_platform.h"
#include "emulator/platform/host_bindings.h"
#include "emulator/platform/this_platform.h"
#include "shared/settings_files/profile_functions.h"
#include "shared/settings_files/profile_reader.h"

using tarquel::emu::Host;

namespace {

// The one host, found once as the library loads: a plain load at each of the dozens of calls the
// scripts make a frame, where Host::Instance() would check its guard and call.
Host* const theHost = &Host::Instance();

Host& TheHost() { return *theHost; }

}  // namespace

void scriptRegister(HMODULE module, ScriptEntryFunction entry) { TheHost().ScriptRegister(module, entry); }

void scriptUnregister(ScriptEntryFunction entry) { TheHost().ScriptUnregister(entry); }

// Off Windows the plug-in's callback has the host's own argument types.
void keyboardHandlerRegister(KeyboardHandlerFunction handler) {
  TheHost().KeyboardRegister(tarquel::emu::HostTypedHandler(handler));
}

void keyboardHandlerUnregister(KeyboardHandlerFunction handler) {
  TheHost().KeyboardUnregister(reinterpret_cast<const void*>(handler));
}

void scriptWait(DWORD ms) { TheHost().ScriptWait(ms); }

void nativeInit(UINT64 hash) { TheHost().NativeInit(hash); }

void nativePush64(UINT64 slot) { TheHost().NativePush(slot); }

PUINT64 nativeCall() { return TheHost().NativeCall(); }

extern "C" DWORD GetTickCount() { return TheHost().Tick(); }

namespace {

time_t SystemTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

}  // namespace

// The calendar time, for the plug-ins and for this whole process: the host's set clock once a
// scenario or the command line sets it, else the system's. Defined here, it comes before the C
// library's in the order the loader looks, as GetTickCount's does.
extern "C" time_t time(time_t* out) noexcept {
  const std::optional<int64_t> set = TheHost().SetClockTime();
  const time_t now = set ? static_cast<time_t>(*set) : SystemTime();
  if (out != nullptr) *out = now;
  return now;
}

namespace tarquel::emu {

namespace {

std::string ResolvedFor(const Host& host, const char* fileName) {
  return profile::ResolveProfilePath(fileName != nullptr ? fileName : "", host.CurrentDirectory(),
                                     host.WindowsDirectory());
}

class PosixPlatform final : public HostPlatform {
 public:
  std::unique_ptr<ScriptContext> NewScriptContext(ScriptContext::Entry entry) const override {
    return NewScriptContextHere(entry);
  }

  uint32_t SystemTickMs() const override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  int64_t TodayAt(int32_t minutesSinceMidnight) const override {
    const time_t now = SystemTime();
    tm local{};
    localtime_r(&now, &local);
    local.tm_hour = minutesSinceMidnight / 60;
    local.tm_min = minutesSinceMidnight % 60;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return mktime(&local);
  }

  uint32_t ReadProfileInt(const Host& host, const char* section, const char* key, int32_t defaultValue,
                          const char* fileName) const override {
    return profile::ProfileGetInt(ResolvedFor(host, fileName), section, key, defaultValue);
  }

  uint32_t ReadProfileString(const Host& host, const char* section, const char* key, const char* defaultValue,
                             char* out, uint32_t size, const char* fileName) const override {
    return profile::ProfileGetString(ResolvedFor(host, fileName), section, key, defaultValue, out, size);
  }
};

// What a plug-in's GetPrivateProfileIntA and GetPrivateProfileStringA reach: the host, which
// records the read as the calling plug-in's and reads through the platform above.
const profile::ProfileRoute kToHost = {
    [](const char* section, const char* key, int32_t defaultValue, const char* fileName) {
      return TheHost().ProfileInt(section, key, defaultValue, fileName);
    },
    [](const char* section, const char* key, const char* defaultValue, char* out, uint32_t size, const char* fileName) {
      return TheHost().ProfileString(section, key, defaultValue, out, size, fileName);
    },
};

}  // namespace

const HostPlatform& ThisPlatform() {
  static const PosixPlatform platform;
  return platform;
}

// The plug-ins link against this library's own functions above; their settings reads come through
// the shared reader's profile functions.
void RoutePluginCallsToHost() { profile::RouteProfileReads(&kToHost); }

bool HostIsWine() { return false; }

void EndProcessNow(int status) { std::_Exit(status); }

std::filesystem::path ProgramPath() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

std::string EnterGameFolder(const std::string&) { return {}; }

void LeaveGameFolder(const std::string&) {}

uint64_t CommittedMemoryBytes() {
  // Pages mapped and touched: the resident set of /proc/self/statm, its second field.
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace tarquel::emu
