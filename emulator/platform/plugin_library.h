// Loading a plug-in the way the game's plug-in loader does, and unloading it.
//
// Loading a plug-in the way the game's plug-in loader does: map it (its static initialisers run
// and read the settings), then DllMain with process attach; at the end DllMain with process
// detach, then unmap it, so that the next load starts again from the statics' load values.
#pragma once

#include <string>

#include "emulator/core/host.h"
#include "emulator/platform/emulator_error.h"

namespace tarquel::emu {

class PluginLibrary {
 public:
  // Throws PluginLoadError, saying why in words, when the file cannot be a plug-in for this
  // build; returns when its headers say it can.
  static void CheckLoadable(const std::string& path);

  // Loads and attaches the plug-in at `path` (absolute) into the host, as the plug-in `name`.
  // Throws PluginLoadError when the file cannot be loaded.
  PluginLibrary(const std::string& path, const std::string& name);
  // Detaches and unloads; a plug-in that stays mapped afterwards is a violation.
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  PluginId Id() const { return id_; }
  // The module handle DllMain received.
  const void* Module() const { return module_; }
  // What the system does when a thread starts and ends in the process: DllMain with reasons 2
  // and 3.
  void StartAndEndThread();

 private:
  std::string path_;
  PluginId id_ = kNoPlugin;
  void* handle_ = nullptr;
  const void* module_ = nullptr;
  void* dllMain_ = nullptr;  // the plug-in's DllMain, where the platform calls it from here
};

}  // namespace tarquel::emu
