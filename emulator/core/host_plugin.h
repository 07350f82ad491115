// The host's own record of each plug-in, shared by the host's sources, not part of its interface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/core/host.h"
#include "emulator/core/script_context.h"

namespace tarquel::emu {

// What a result slot holds before its call has answered: a plug-in that reads a stale slot gets
// nonsense instead of a plausible value.
constexpr uint64_t kPoisonedSlot = 0xBAADF00DBAADF00Dull;

// The plug-in whose code is calling the host on this thread: set by the loader around static
// initialisation and DllMain, and by the host around each keyboard callback. A script, which runs
// on the host's thread, is known by the host's own note of the script it resumed instead
// (Host::runningScript_), which is read in one load.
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

// The native call a plug-in has begun and not yet made. It keeps the arguments in place, and the
// texts of string arguments in storage reused from call to call, so that a call allocates nothing
// once the first few have run; the record of a call (NativeCallRecord) is built from it only for
// whatever keeps, shows or describes the call.
struct OpenNativeCall {
  uint64_t hash = 0;
  const NativeInfo* info = nullptr;                   // nullptr for a native the host does not know
  size_t pushed = 0;                                  // slots pushed, those past `slots` included
  std::array<uint64_t, kMaxNativeArguments> slots{};  // the first slots, as pushed
  // For each string slot of a known native, the text its pointer pointed at when it was pushed
  // (empty for a null pointer); the entries of other slots are stale.
  std::array<std::string, kMaxNativeArguments> texts;
  // Slots pushed past those, which only an unknown native or one pushed more than it takes gets.
  std::vector<uint64_t> moreSlots;
  std::optional<int32_t> result;  // what the host put in the low half

  void Begin(uint64_t nativeHash) {
    hash = nativeHash;
    info = FindNative(nativeHash);
    pushed = 0;
    result.reset();
  }
  // The arguments of a call whose count fits `slots`.
  std::span<const uint64_t> Arguments() const { return {slots.data(), pushed}; }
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
inline bool Host::Recording() const { return recording_; }

inline Host::Plugin* Host::ScriptCaller() const { return runningScript_; }

}  // namespace tarquel::emu
