// The plug-ins' hot keys as their settings give them.
#include "emulator/live/hot_keys.h"

#include "brake_control/brake_settings.h"
#include "clock_overlay/clock_settings.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// The settings that hold a hot key, as the plug-ins' settings files name them.
constexpr const char* kHotKeySettings[] = {kSwitchClockKeyName, kDisableKeyName};

}  // namespace

std::optional<HotKey> HotKeyRead(const Host& host, const HostEvent& event) {
  if (event.kind != EventKind::ProfileInt || event.phase != Phase::Loading) return std::nullopt;
  for (const char* setting : kHotKeySettings) {
    if (text::SameName(event.key, setting)) return HotKey{host.PluginName(event.plugin), setting, event.resultInt};
  }
  return std::nullopt;
}

}  // namespace tarquel::emu
