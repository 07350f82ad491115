// Live play's keys, whatever view reads them.
//
// Live play's keys, whatever view reads them: every message reaches both plug-ins, a world key's
// first press steers the world (a held key's repeats and its release do not), and Esc ends it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "emulator/program/live_play.h"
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

}  // namespace
}  // namespace tarquel::test
