// Live play's keys and panel, whatever view reads and shows them.
//
// Live play's keys and panel, whatever view reads and shows them: every message reaches both
// plug-ins, a world key's first press steers the world (a held key's repeats and its release do
// not), and Esc ends it; the panel names the hot keys the settings give.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/live/live_play.h"
#include "emulator/live/world_panel.h"
#include "tests/support/files.h"
#include "tests/support/plugin_test.h"

namespace tarquel::test {
namespace {

emu::KeyMessage Held(uint32_t key) { return {.key = key, .previouslyDown = 1}; }

// What the world says of itself at `tick`, for comparing. The game clock by its hour: play runs in
// real time, and its minute may well turn while a slow build runs the case.
std::string Describe(const emu::GameWorld& world, uint32_t tick) {
  std::ostringstream out;
  out << (world.inVehicle ? "in vehicle" : "on foot") << (world.vehicleStopped ? ", stopped" : ", moving")
      << (world.trailerAttached ? ", trailer" : ", no trailer") << (world.trailerStopped ? " stopped" : " moving")
      << ", clock " << world.clock.MinutesAt(tick) / 60 << "h" << (world.clock.running ? "" : " stopped");
  return out.str();
}

TEST(LivePlayKeys, WorldKeysSteerOnTheirFirstPressAndEveryKeyReachesThePlugins) {
  const struct {
    const char* what;
    std::vector<emu::KeyMessage> keys;
    std::string world;
    bool over;
  } cases[] = {
      {"nothing", {}, "on foot, moving, no trailer moving, clock 12h", false},
      {"V typed", {KeyPress('V'), KeyRelease('V')}, "in vehicle, moving, no trailer moving, clock 12h", false},
      {"V held: its repeats and its release steer nothing more",
       {KeyPress('V'), Held('V'), Held('V'), KeyRelease('V')},
       "in vehicle, moving, no trailer moving, clock 12h",
       false},
      {"V twice",
       {KeyPress('V'), KeyRelease('V'), KeyPress('V'), KeyRelease('V')},
       "on foot, moving, no trailer moving, clock 12h",
       false},
      {"S, T: the trailer hitched stands as the vehicle does",
       {KeyPress('S'), KeyPress('T')},
       "on foot, stopped, trailer stopped, clock 12h",
       false},
      {"T, S, R", {KeyPress('T'), KeyPress('S'), KeyPress('R')}, "on foot, stopped, trailer stopped, clock 12h", false},
      {"S, T, R", {KeyPress('S'), KeyPress('T'), KeyPress('R')}, "on foot, stopped, trailer moving, clock 12h", false},
      {"C twelve times: midnight, not 24:00", std::vector<emu::KeyMessage>(12, KeyPress('C')),
       "on foot, moving, no trailer moving, clock 0h", false},
      {"C", {KeyPress('C')}, "on foot, moving, no trailer moving, clock 13h", false},
      {"G: the game clock stops", {KeyPress('G')}, "on foot, moving, no trailer moving, clock 12h stopped", false},
      {"G twice: it runs again",
       {KeyPress('G'), KeyPress('G')},
       "on foot, moving, no trailer moving, clock 12h",
       false},
      {"Esc", {KeyPress(emu::kQuitKey)}, "on foot, moving, no trailer moving, clock 12h", true},
      {"a key that steers nothing",
       {KeyPress('Q'), KeyRelease('Q')},
       "on foot, moving, no trailer moving, clock 12h",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const emu::GameFolder folder;
    GameSession session(folder.Path(), GameSession::kDefaultStartTick, true);
    std::ostringstream trace;
    emu::LivePlay play(session, {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN}, &trace);
    for (const emu::KeyMessage& key : c.keys) play.Key(key);
    const uint32_t now = session.host().Tick();
    EXPECT_EQ(Describe(session.host().World(), now), c.world);
    EXPECT_EQ(Describe(play.View().world, now), c.world) << "the view shows another world than the plug-ins see";
    EXPECT_EQ(play.Over(), c.over);
    // Each message, once to each plug-in, as the trace tells.
    for (const char* plugin : {"Tarquel Clock", "Tarquel HaltGlimmer"})
      EXPECT_EQ(Occurrences(trace.str(), std::string(", ") + plugin + ", while running: key "), c.keys.size())
          << plugin;
    EXPECT_EQ(play.View().recentKeys.size(), std::min(c.keys.size(), emu::LivePlay::kRecentKeys));
  }
}

// The rows of the panel's section under `heading`, each "label: value".
std::vector<std::string> PanelSection(const std::vector<emu::PanelLine>& panel, const std::string& heading) {
  std::vector<std::string> rows;
  bool in = false;
  for (const emu::PanelLine& line : panel) {
    if (line.heading) {
      in = line.label == heading;
    } else if (in) {
      rows.push_back(line.label + ": " + line.value);
    }
  }
  return rows;
}

// The panel, which the terminal and the window both draw, names each plug-in's hot key as its
// settings gave it at load, and shows the trailer query's flag as the world has it.
TEST(LivePlayPanel, NamesTheHotKeysTheSettingsGiveAndTheTrailerQueryFlag) {
  const struct {
    const char* what;
    const char* clockSettings;
    const char* haltGlimmerSettings;
    std::vector<std::string> hotKeys;
  } cases[] = {
      {"no settings", nullptr, nullptr, {"Page Up: Tarquel Clock", "F12: Tarquel HaltGlimmer"}},
      {"other keys",
       "[Settings]\r\nSwitchClockKey=36\r\n",
       "[Settings]\r\nDisableKey=65\r\n",
       {"Home: Tarquel Clock", "A: Tarquel HaltGlimmer"}},
      {"a key that never fires",
       nullptr,
       "[Settings]\r\nDisableKey=300\r\n",
       {"Page Up: Tarquel Clock", "code 300 (never fires): Tarquel HaltGlimmer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const emu::GameFolder folder;
    if (c.clockSettings != nullptr) folder.WriteSettings("Tarquel Clock.ini", c.clockSettings);
    if (c.haltGlimmerSettings != nullptr) folder.WriteSettings("Tarquel HaltGlimmer.ini", c.haltGlimmerSettings);
    GameSession session(folder.Path(), GameSession::kDefaultStartTick, true);
    emu::LivePlay play(session, {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN});
    EXPECT_EQ(PanelSection(emu::WorldPanel(play.View()), "Hot keys, as the settings give them"), c.hotKeys);

    session.host().World().trailerQueryFlag = 0;
    session.host().RunFrame(0);
    const std::vector<std::string> world = PanelSection(emu::WorldPanel(play.View()), "The world");
    EXPECT_NE(std::find(world.begin(), world.end(), "trailer query flag: 0"), world.end())
        << ::testing::PrintToString(world);
  }
}

}  // namespace
}  // namespace tarquel::test
