// What the host records of the plug-ins, one event at a time, and how the trace writes it.
#pragma once

#include <cstdint>
#include <string>

#include "emulator/core/native_catalog.h"
#include "shared/keys/key_message.h"

namespace tarquel::emu {

// A keyboard message, as the keys library shapes it for every tool.
using keys::KeyMessage;
using keys::KeyPress;
using keys::KeyRelease;

// A plug-in as the host numbers them: in load order since the last Reset.
using PluginId = int;
inline constexpr PluginId kNoPlugin = -1;

// Where a plug-in stands in its life when it calls the host.
enum class Phase { Loading, Attaching, Running, Detaching, Unloaded };
const char* PhaseName(Phase phase);

enum class EventKind {
  ScriptRegister,
  ScriptUnregister,
  KeyboardRegister,
  KeyboardUnregister,
  Wait,
  Native,
  ProfileInt,
  ProfileString,
  Key,  // a keyboard message the host delivered to the plug-in's callback
};

// One thing a plug-in asked of the host (or a key the host gave it), in the order it happened.
struct HostEvent {
  EventKind kind{};
  PluginId plugin = kNoPlugin;
  Phase phase{};
  uint64_t frame = 0;    // the frame running, or the last one run; 0 before the first
  bool inFrame = false;  // while a frame ran, rather than between frames
  uint32_t tick = 0;
  const void* module = nullptr;    // registration
  const void* function = nullptr;  // registration
  uint32_t waitMs = 0;             // Wait
  KeyMessage keyMessage;           // Key
  NativeCallRecord native;         // Native
  // Profile reads: the arguments as passed and what came back.
  std::string section, key, defaultText, fileName, resultText;
  int32_t defaultInt = 0;
  uint32_t resultInt = 0;
};

// The event without whose it is: "scriptWait(0)", "CLOCK_HOURS() -> 7".
std::string DescribeEvent(const HostEvent& event);

}  // namespace tarquel::emu
