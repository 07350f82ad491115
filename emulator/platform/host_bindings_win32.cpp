// The emulator bound to Windows: our stand-in DLL bound, and the plug-ins' imports answered.
//
// The emulated host on Windows: binds itself to our stand-in for the script host's DLL, and
// supplies the functions a loaded plug-in's imports are pointed at (the tick, and settings reads
// that are recorded on their way to the system's own profile functions).
#include <windows.h>

#include <psapi.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "emulator/core/host.h"
#include "emulator/core/host_platform.h"
#include "emulator/platform/host_bindings.h"
#include "emulator/platform/plugin_imports_win32.h"
#include "emulator/platform/this_platform.h"
#include "emulator/stand_in/script_host_stand_in.h"

namespace tarquel::emu {

namespace {

// The plug-in's callback as Windows types it: DWORD is unsigned long here, not the host's uint32_t.
using HandlerFn = void (*)(DWORD, WORD, BYTE, BOOL, BOOL, BOOL, BOOL);

void CallWin32Handler(const void* address, const KeyMessage& m) {
  reinterpret_cast<HandlerFn>(const_cast<void*>(address))(m.key, m.repeats, m.scanCode, m.extended, m.altHeld,
                                                          m.previouslyDown, m.released);
}

const ScriptHostCalls kCalls = {
    [](HMODULE module, void (*entry)()) { Host::Instance().ScriptRegister(module, entry); },
    [](void (*entry)()) { Host::Instance().ScriptUnregister(entry); },
    [](HandlerFn handler) {
      Host::Instance().KeyboardRegister(
          {reinterpret_cast<const void*>(handler), handler != nullptr ? CallWin32Handler : nullptr});
    },
    [](HandlerFn handler) { Host::Instance().KeyboardUnregister(reinterpret_cast<const void*>(handler)); },
    [](DWORD ms) { Host::Instance().ScriptWait(ms); },
    [](UINT64 hash) { Host::Instance().NativeInit(hash); },
    [](UINT64 slot) { Host::Instance().NativePush(slot); },
    []() -> PUINT64 { return Host::Instance().NativeCall(); },
};

DWORD WINAPI EmulatedGetTickCount() { return Host::Instance().Tick(); }

// The plug-in's calendar time: the host's set clock once a scenario or the command line sets it,
// else the system's.
__time64_t __cdecl EmulatedTime64(__time64_t* out) {
  const std::optional<int64_t> set = Host::Instance().SetClockTime();
  const __time64_t now = set ? *set : _time64(nullptr);
  if (out != nullptr) *out = now;
  return now;
}

// Its local-time conversion: this program's own runtime, the one that turned the set time of day
// into a calendar time (Win32Platform::TodayAt), so that the two agree on the zone.
errno_t __cdecl EmulatedLocalTime64(struct tm* record, const __time64_t* time) { return _localtime64_s(record, time); }

UINT WINAPI RecordedGetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return Host::Instance().ProfileInt(section, key, defaultValue, fileName);
}

DWORD WINAPI RecordedGetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size,
                                              LPCSTR fileName) {
  return Host::Instance().ProfileString(section, key, defaultValue, out, size, fileName);
}

class Win32Platform final : public HostPlatform {
 public:
  std::unique_ptr<ScriptContext> NewScriptContext(ScriptContext::Entry entry) const override {
    return NewScriptContextHere(entry);
  }

  uint32_t SystemTickMs() const override { return GetTickCount(); }

  int64_t TodayAt(int32_t minutesSinceMidnight) const override {
    const __time64_t now = _time64(nullptr);
    struct tm local {};
    _localtime64_s(&local, &now);
    local.tm_hour = minutesSinceMidnight / 60;
    local.tm_min = minutesSinceMidnight % 60;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return _mktime64(&local);
  }

  uint32_t ReadProfileInt(const Host&, const char* section, const char* key, int32_t defaultValue,
                          const char* fileName) const override {
    return ::GetPrivateProfileIntA(section, key, defaultValue, fileName);
  }

  uint32_t ReadProfileString(const Host&, const char* section, const char* key, const char* defaultValue, char* out,
                             uint32_t size, const char* fileName) const override {
    return ::GetPrivateProfileStringA(section, key, defaultValue, out, size, fileName);
  }
};

}  // namespace

const HostPlatform& ThisPlatform() {
  static const Win32Platform platform;
  return platform;
}

// The plug-ins call our stand-in DLL, which hands their calls on to the table bound here; their
// settings reads are repointed at load (plugin_library_win32.cpp).
void RoutePluginCallsToHost() { TarquelBindScriptHost(&kCalls); }

uint64_t CommittedMemoryBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  // Wine fills the pagefile figure, which is what Windows commits for the process too.
  return counters.PagefileUsage;
}

std::filesystem::path ProgramPath() {
  wchar_t path[32768] = {};
  GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return std::filesystem::path(path);
}

std::string EnterGameFolder(const std::string& folder) {
  wchar_t previous[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, previous);
  SetCurrentDirectoryW(std::filesystem::path(folder).wstring().c_str());
  return std::filesystem::path(previous).string();
}

void LeaveGameFolder(const std::string& previous) {
  if (!previous.empty()) SetCurrentDirectoryW(std::filesystem::path(previous).wstring().c_str());
}

bool HostIsWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Not ExitProcess, which would call every DLL's DllMain, the plug-ins' among them, on this thread
// while the game's thread may still hold a lock they need.
void EndProcessNow(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) Sleep(INFINITE);  // TerminateProcess of the process itself does not return
}

std::vector<ImportReplacement> PluginImportReplacements(bool emulatedTick) {
  std::vector<ImportReplacement> replacements = {
      {"GetPrivateProfileIntA", reinterpret_cast<void*>(&RecordedGetPrivateProfileIntA)},
      {"GetPrivateProfileStringA", reinterpret_cast<void*>(&RecordedGetPrivateProfileStringA)},
      {"_time64", reinterpret_cast<void*>(&EmulatedTime64)},
      {"_localtime64_s", reinterpret_cast<void*>(&EmulatedLocalTime64)},
  };
  if (emulatedTick) replacements.push_back({"GetTickCount", reinterpret_cast<void*>(&EmulatedGetTickCount)});
  return replacements;
}

}  // namespace tarquel::emu
