// The host's own record of each plug-in, shared by the host's sources, not part of its interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "emulator/core/host.h"
#include "emulator/core/script_context.h"

namespace tarquel::emu {

// What a result slot holds before its call has answered: a plug-in that reads a stale slot gets
// nonsense instead of a plausible value.
constexpr uint64_t kPoisonedSlot = 0xBAADF00DBAADF00Dull;

// The plug-in whose code is calling the host on this thread: set by the loader around static
// initialisation and DllMain, by the host around each keyboard callback, and around each resume
// of a script (which runs on the host's thread).
extern thread_local PluginId callingPlugin;

// Makes calls on this thread `plugin`'s while it lasts.
class CallingAs {
 public:
  explicit CallingAs(PluginId plugin) : outer_(callingPlugin) { callingPlugin = plugin; }
  ~CallingAs() { callingPlugin = outer_; }
  CallingAs(const CallingAs&) = delete;
  CallingAs& operator=(const CallingAs&) = delete;

 private:
  PluginId outer_;
};

// One plug-in as the host knows it, from its load to its unload.
struct Host::Plugin {
  PluginId id = kNoPlugin;
  std::string name;
  Phase phase = Phase::Loading;
  const void* module = nullptr;
  bool attachAtFirstRegistration = false;

  ScriptEntryFn script = nullptr;
  std::unique_ptr<ScriptContext> context;
  bool waiting = false;
  uint32_t waitStart = 0;
  uint32_t waitMs = 0;

  TextComposer composer;
  bool callOpen = false;
  NativeCallRecord openCall;  // its storage is reused from call to call
  PluginTally tally;
};

}  // namespace tarquel::emu
