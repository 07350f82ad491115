// Loading a plug-in built for Linux with dlopen, as the game's loader loads a DLL.
#include <dlfcn.h>

#include <cstdint>

#include "common/win32_stand_in.h"
#include "emulator/core/host.h"
#include "emulator/platform/plugin_file.h"
#include "emulator/platform/plugin_library.h"
#include "emulator/platform/this_platform.h"

namespace tarquel::emu {

namespace {

// DllMain's own type, as the plug-in defines it: calling it through any other is undefined.
using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);

int CallDllMain(void* dllMain, void* module, DWORD reason) {
  return reinterpret_cast<DllMainFunction>(dllMain)(static_cast<HINSTANCE>(module), reason, nullptr);
}

}  // namespace

void PluginLibrary::CheckLoadable(const std::string& path) {
  CheckPluginFile(path, PluginFileKind::LinuxSharedLibrary);
}

PluginLibrary::PluginLibrary(const std::string& path, const std::string& name) : path_(path) {
  CheckLoadable(path);
  Host& host = BoundHost();
  id_ = host.AddPlugin(name);
  host.SetPhase(id_, Phase::Loading);
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    host.SetPhase(id_, Phase::Unloaded);
    // Plug-ins load on the host's thread alone, so no other dlopen can take this message first.
    const char* why = dlerror();  // NOLINT(concurrency-mt-unsafe)
    throw PluginLoadError("cannot load " + path + ": " + (why != nullptr ? why : "the system would not say why"));
  }
  dllMain_ = dlsym(handle_, "DllMain");
  if (dllMain_ == nullptr) {
    dlclose(handle_);
    host.SetPhase(id_, Phase::Unloaded);
    throw PluginLoadError("cannot load " + path + ": not a plug-in, it has no DllMain");
  }
  // Any stable, distinct value serves as the module handle; Windows passes the image base.
  module_ = handle_;
  host.SetModule(id_, module_);
  host.SetPhase(id_, Phase::Attaching);
  if (CallDllMain(dllMain_, handle_, DLL_PROCESS_ATTACH) != 1) host.AddViolation(id_, "DllMain refused process attach");
  host.SetPhase(id_, Phase::Running);
}

void PluginLibrary::StartAndEndThread() {
  for (unsigned reason : {2u, 3u})
    if (CallDllMain(dllMain_, handle_, reason) != 1)
      BoundHost().AddViolation(id_, "DllMain refused a thread's start or end");
}

PluginLibrary::~PluginLibrary() {
  Host& host = BoundHost();
  host.SetPhase(id_, Phase::Detaching);
  if (CallDllMain(dllMain_, handle_, DLL_PROCESS_DETACH) != 1) host.AddViolation(id_, "DllMain refused process detach");
  host.SetPhase(id_, Phase::Unloaded);
  dlclose(handle_);
  if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD); still != nullptr) {
    dlclose(still);
    host.AddViolation(id_, "the plug-in stayed mapped after unload, so its statics would carry into the next load");
  }
}

}  // namespace tarquel::emu
