// The host's own record of each plug-in, shared by the host's sources, not part of its interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/core/host.h"
#include "emulator/core/script_context.h"

namespace tarquel::emu {

// What a result slot holds before its call has answered: a plug-in that reads a stale slot gets
// nonsense instead of a plausible value.
constexpr uint64_t kPoisonedSlot = 0xBAADF00DBAADF00Dull;

// The plug-in whose code is calling the host on this thread: set by the loader around static
// initialisation and DllMain, and by the host around each keyboard callback. A script, which runs
// on the host's thread, is known by the host's own note of the script it resumed instead: the
// scripts call the host dozens of times a frame, and a thread-local look-up is no plain load in a
// shared library.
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

// The native call a plug-in has begun and not yet made. Its storage is reused from call to call, so
// that a call allocates nothing once the first few have run; the record of a call
// (NativeCallRecord) is built from it only for whatever keeps, shows or describes the call.
struct OpenNativeCall {
  uint64_t hash = 0;
  const NativeInfo* info = nullptr;  // nullptr for a native the host does not know
  std::vector<uint64_t> slots;       // as pushed
  // For each string slot of a known native, the text its pointer pointed at when it was pushed
  // (empty for a null pointer); the entries of other slots, and past this call's slots, are stale.
  std::vector<std::string> texts;
  std::optional<int32_t> result;  // what the host put in the low half

  void Begin(uint64_t nativeHash);
  NativeCallRecord Record() const;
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
  OpenNativeCall openCall;
  PluginTally tally;
};

// Inline, as the scripts' calls ask them dozens of times a frame.
inline bool Host::Recording() const { return keep_ == Keep::Everything || eventObserver_ != nullptr; }

inline Host::Plugin* Host::ScriptCaller() const {
  // The thread first: a keyboard callback on another thread may call while a script runs here.
  return std::this_thread::get_id() == hostThread_ ? runningScript_ : nullptr;
}

}  // namespace tarquel::emu
