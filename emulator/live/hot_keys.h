// The plug-ins' hot keys as their settings give them, learnt from their reads at load.
//
// The plug-ins' hot keys as their settings give them, learnt from the settings reads the host
// records while they load: the keys live play names in its panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "emulator/core/host.h"

namespace tarquel::emu {

struct HotKey {
  std::string plugin;   // "Tarquel Clock"
  std::string setting;  // "SwitchClockKey"
  uint32_t code = 0;    // the virtual-key code read
};

// The hot key a settings read gives, when the event is a plug-in reading one of the hot-key
// settings the plug-ins have (SwitchClockKey, DisableKey).
std::optional<HotKey> HotKeyRead(const Host& host, const HostEvent& event);

}  // namespace tarquel::emu
