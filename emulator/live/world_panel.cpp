// What live play shows beside the game screen.
#include "emulator/live/world_panel.h"

#include "shared/keys/key_names.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// Returns "none" when no trailer is hitched; otherwise the trailer number and its state, so
// trailer 7 at rest reads "hitched, 7, stopped".
std::string Trailer(const GameWorld& world) {
  if (!world.trailerAttached) return "none";
  return "hitched, " + std::to_string(world.trailer) + (world.trailerStopped ? ", stopped" : ", moving");
}

std::string Lights(const std::vector<int32_t>& vehicles) {
  std::string lights;
  // A space goes before every id except the first, so {3, 9} gives "3 9" with no leading space; an
  // empty list gives "none".
  for (int32_t vehicle : vehicles) lights += (lights.empty() ? "" : " ") + std::to_string(vehicle);
  return lights.empty() ? "none" : lights;
}

std::string GameClockText(const GameClock& clock, uint32_t tick) {
  const int32_t minutes = clock.MinutesAt(tick);
  // The minutes split into hours and minutes, so 605 gives TwoDigits of 10 and of 5 joined by a
  // colon; ", stopped" is added only while the clock is not running.
  return text::TwoDigits(minutes / 60) + ":" + text::TwoDigits(minutes % 60) + (clock.running ? "" : ", stopped");
}

std::string HotKeyName(uint32_t code) {
  const keys::KeyInfo key = keys::DescribeKey(code);
  // A key whose reach CanFire rejects keeps its name with " (never fires)" after it, so a hot key
  // that can never trigger still shows, marked.
  return keys::CanFire(key.reach) ? key.name : key.name + " (never fires)";
}

}  // namespace

std::vector<PanelLine> WorldPanel(const LiveView& view) {
  const GameWorld& world = view.world;
  // Rows come in a fixed order: the world, then the steering keys, then the hot keys, then the
  // recent keys; headings carry their title in the label and an empty value.
  std::vector<PanelLine> panel = {
      {true, "The world", ""},
      {false, "player", world.inVehicle ? "in vehicle " + std::to_string(world.vehicle) : "on foot"},
      {false, "vehicle", world.vehicleStopped ? "stopped" : "moving"},
      {false, "trailer", Trailer(world)},
      {false, "trailer query flag", std::to_string(world.trailerQueryFlag)},
      {false, "game clock", GameClockText(world.clock, view.tick)},
      {false, "brake lights set", Lights(view.brakeLights)},
      {true, "Keys", ""},
  };
  for (const WorldKey& key : WorldKeys()) panel.push_back({false, key.label, key.does});
  panel.push_back({false, "Esc", "quit"});
  panel.push_back({false, "", "Every key reaches the plug-ins too."});
  panel.push_back({true, "Hot keys, as the settings give them", ""});
  // "none read" appears only when there are no hot keys; otherwise each hot key's name is the
  // label and its plug-in is the value.
  if (view.hotKeys.empty()) panel.push_back({false, "", "none read"});
  for (const HotKey& hotKey : view.hotKeys) panel.push_back({false, HotKeyName(hotKey.code), hotKey.plugin});
  panel.push_back({true, "Keys given to the plug-ins", ""});
  // Each recent key becomes a text-only line with an empty label.
  for (const std::string& key : view.recentKeys) panel.push_back({false, "", key});
  return panel;
}

}  // namespace tarquel::emu
