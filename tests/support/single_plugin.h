// One plug-in in a throwaway game folder of its own, loaded fresh into the host on each Load.
//
// One plug-in in a throwaway game folder of its own, loaded fresh into the host on each Load: for
// tests and the fuzzer, which play one plug-in at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/platform/game_session.h"

namespace tarquel::test {

class SinglePlugin {
 public:
  explicit SinglePlugin(std::string pluginPath) : path_(std::move(pluginPath)) {}
  ~SinglePlugin() { Unload(); }

  emu::GameFolder& Folder() { return folder_; }
  emu::Host& host() { return emu::Host::Instance(); }

  // Ends the game running, if any, and starts a new one with only this plug-in loaded: statics at
  // their load values, static initialisers, DllMain attach. In real time the plug-in reads the
  // system's own clock and frames take their time.
  void Load(uint32_t startTick = emu::GameSession::kDefaultStartTick, bool realTime = false) {
    Unload();
    session_.emplace(folder_.Path(), startTick, realTime);
    library_ = &session_->Load(path_);
  }
  // DllMain detach and unmap; what the host recorded stays for the test to read.
  void Unload() {
    library_ = nullptr;
    session_.reset();
  }
  bool Loaded() const { return library_ != nullptr; }
  emu::PluginLibrary& Library() { return *library_; }

 private:
  std::string path_;
  emu::GameFolder folder_;
  std::optional<emu::GameSession> session_;
  emu::PluginLibrary* library_ = nullptr;
};

}  // namespace tarquel::test
