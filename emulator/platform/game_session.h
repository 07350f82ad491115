// The game as the emulator runs it: a game folder, and the host with plug-ins loaded into it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator/core/host.h"
#include "emulator/platform/plugin_library.h"
#include "emulator/platform/this_platform.h"

namespace tarquel::emu {

// A game folder: the emulated process's current directory, whose asi/ folder holds the plug-ins'
// settings files.
class GameFolder {
 public:
  // A new, empty throwaway folder under the system's temporary folder, with an asi/ folder in it;
  // removed with everything in it when it goes.
  GameFolder();
  // A folder the user names, used as it is and never removed. Throws EmulatorError when it is
  // not an existing folder.
  explicit GameFolder(const std::filesystem::path& existing);
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Throwaway() const { return throwaway_; }
  // Writes asi/<fileName> byte for byte (no line-ending translation), making asi/ if need be.
  void WriteSettings(const std::string& fileName, const std::string& content) const;
  void RemoveSettings(const std::string& fileName) const;

 private:
  std::filesystem::path path_;
  bool throwaway_ = false;
};

// The game running: the one host, reset, its current directory the game folder, and the plug-ins
// loaded into it in order. One at a time, as the host is one.
class GameSession {
 public:
  // A tick well away from 0 and from the wrap, so that neither hides a fault by accident.
  static constexpr uint32_t kDefaultStartTick = 5'000'000;

  // Resets the host to `startTick` (or to real time, on the system's clock) with no plug-in.
  explicit GameSession(const std::filesystem::path& gameFolder, uint32_t startTick = kDefaultStartTick,
                       bool realTime = false);
  // Unloads every plug-in, the last loaded first, as the process does when the game ends.
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  Host& host() { return BoundHost(); }

  // A plug-in's name: its file name without the extension ("Tarquel Clock").
  static std::string PluginName(const std::filesystem::path& file);

  // Loads a plug-in after those loaded: statics at their load values, static initialisers,
  // DllMain attach. A relative path is taken from the directory the session started in. Throws
  // PluginLoadError when the file cannot be loaded, or when a plug-in of that name is loaded.
  PluginLibrary& Load(const std::filesystem::path& file);
  // DllMain detach and unmap.
  void Unload(const PluginLibrary& plugin);
  void UnloadAll();
  // The plug-ins loaded now, in load order.
  std::vector<PluginLibrary*> Loaded() const;
  // The loaded plug-in of that name (any case), or nullptr.
  PluginLibrary* FindLoaded(const std::string& name) const;

 private:
  std::filesystem::path startDirectory_;
  std::string previousProcessDirectory_;
  std::vector<std::unique_ptr<PluginLibrary>> loaded_;
};

}  // namespace tarquel::emu
