// Both plug-ins in one host, as the game loads them.
//
// Both plug-ins in one host, as the game loads them: each script on its own context with its own
// wake-up time, every key to every callback, and each plug-in's calls recorded as its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/plugin_test.h"

namespace tarquel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kPageUp = 33;
constexpr uint32_t kF12 = 123;
const std::string kClock = "Tarquel Clock";
const std::string kHaltGlimmer = "Tarquel HaltGlimmer";

// What a frame shows of each plug-in: the clock's mode by its label, HaltGlimmer's message.
struct Shown {
  std::string clock = "nothing";        // "game", "real" or "nothing"
  std::string haltGlimmer = "nothing";  // "ON", "OFF" or "nothing"
  friend bool operator==(const Shown&, const Shown&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "{clock " << shown.clock << ", HaltGlimmer " << shown.haltGlimmer << "}";
  }
};

class TwoPluginsTest : public ::testing::Test {
 protected:
  Host& host() { return Host::Instance(); }

  // Loads the plug-ins in this order, with these settings files (nullopt: none).
  void Load(const std::vector<std::string>& order, std::optional<std::string> clockSettings = std::nullopt,
            std::optional<std::string> haltGlimmerSettings = std::nullopt) {
    if (clockSettings) folder_.WriteSettings(kClock + ".ini", *clockSettings);
    if (haltGlimmerSettings) folder_.WriteSettings(kHaltGlimmer + ".ini", *haltGlimmerSettings);
    session_.emplace(folder_.Path());
    for (const std::string& name : order)
      session_->Load(name == kClock ? TARQUEL_CLOCK_PLUGIN : TARQUEL_HALTGLIMMER_PLUGIN);
    host().World().inVehicle = host().World().vehicleStopped = true;
  }

  void TearDown() override { EndGame(); }

  // Ends the game, checks what the host saw, and takes the settings files away for the next.
  void EndGame() {
    session_.reset();
    for (const std::string& violation : host().Violations()) ADD_FAILURE() << "host saw: " << violation;
    folder_.RemoveSettings(kClock + ".ini");
    folder_.RemoveSettings(kHaltGlimmer + ".ini");
  }

  GameSession& session() { return *session_; }

  // Both scripts past their start wait.
  const FrameRecord& RunToFirstPass() {
    host().RunFrame(0);
    return host().RunFrameWhenWaitEnds();
  }

  // Frames of 16 ms until HaltGlimmer's 200 ms pause after a switch is over; the last of them.
  const FrameRecord& RunThroughThePause() {
    host().RunFor(200);
    return host().LastFrame();
  }

  const std::string& NameOf(emu::PluginId plugin) { return host().PluginName(plugin); }

  Shown ShownIn(const FrameRecord& frame) {
    Shown shown;
    for (const screen::ScreenLine& text : frame.texts) {
      if (NameOf(text.drawnBy) == kClock) {
        shown.clock = text.text.find("Game Clock") != std::string::npos   ? "game"
                      : text.text.find("Real Clock") != std::string::npos ? "real"
                                                                          : text.text;
      } else if (NameOf(text.drawnBy) == kHaltGlimmer) {
        shown.haltGlimmer = text.text.ends_with("~g~ON") ? "ON" : text.text.ends_with("~r~OFF") ? "OFF" : text.text;
      }
    }
    return shown;
  }

  // The plug-ins whose events `frame` holds, in the order their first event came.
  std::vector<std::string> WhoRanIn(const FrameRecord& frame) {
    std::vector<std::string> who;
    for (const HostEvent& event : host().EventsIn(frame)) {
      const std::string& name = NameOf(event.plugin);
      if (who.empty() || who.back() != name) who.push_back(name);
    }
    return who;
  }

 private:
  emu::GameFolder folder_;
  std::optional<GameSession> session_;
};

TEST_F(TwoPluginsTest, EachHotKeyReachesThePluginsThatListenForIt) {
  const struct {
    const char* what;
    std::optional<std::string> haltGlimmerSettings;
    uint32_t key;
    Shown shown;  // once HaltGlimmer's pause after a switch is over
  } cases[] = {
      {"Page Up steps only the clock", std::nullopt, kPageUp, {"real", "nothing"}},
      {"F12 switches only HaltGlimmer", std::nullopt, kF12, {"game", "OFF"}},
      {"one hot key for both: one release does both", "[Settings]\nDisableKey=33\n", kPageUp, {"real", "OFF"}},
      {"a key neither listens for", std::nullopt, 'A', {"game", "nothing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load({kClock, kHaltGlimmer}, std::nullopt, c.haltGlimmerSettings);
    EXPECT_EQ(ShownIn(RunToFirstPass()), (Shown{"game", "nothing"}));
    host().SendKey(KeyRelease(c.key));
    host().RunFrame();
    const FrameRecord& after = RunThroughThePause();
    EXPECT_EQ(ShownIn(after), c.shown);
    // The routine runs whenever the switch is on: the stopped vehicle's lights say so.
    EXPECT_EQ(after.brakeLightsSet.empty(), c.shown.haltGlimmer == "OFF");
    EndGame();
  }
}

TEST_F(TwoPluginsTest, BothDrawInTheSameFrame) {
  Load({kClock, kHaltGlimmer});
  RunToFirstPass();
  host().SendKey(KeyRelease(kF12));
  host().RunFrame();
  const FrameRecord& frame = RunThroughThePause();
  ASSERT_EQ(frame.texts.size(), 2u);
  EXPECT_EQ(NameOf(frame.texts[0].drawnBy), kClock) << "the first registered script draws first";
  EXPECT_EQ(frame.texts[0].text, "~g~Game Clock: ~y~" + GameClockIn(frame));
  EXPECT_EQ(NameOf(frame.texts[1].drawnBy), kHaltGlimmer);
  EXPECT_EQ(frame.texts[1].text, "HaltGlimmer Mod ~r~OFF");
}

TEST_F(TwoPluginsTest, TheClockDrawsInEveryFrameOfHaltGlimmersPause) {
  Load({kHaltGlimmer, kClock});
  RunToFirstPass();
  host().SendKey(KeyRelease(kF12));
  const FrameRecord& flip = host().RunFrame();
  ASSERT_EQ(WhoRanIn(flip), (std::vector<std::string>{kHaltGlimmer, kClock}));
  const uint32_t flipped = flip.tick;
  int paused = 0;
  for (;;) {
    const FrameRecord& frame = host().RunFrame();
    if (frame.tick - flipped >= 200) {
      EXPECT_EQ(WhoRanIn(frame), (std::vector<std::string>{kHaltGlimmer, kClock})) << "the pause is over";
      EXPECT_EQ(ShownIn(frame), (Shown{"game", "OFF"}));
      break;
    }
    ++paused;
    EXPECT_EQ(WhoRanIn(frame), (std::vector<std::string>{kClock})) << "frame " << frame.index << ", in the pause";
    EXPECT_EQ(ShownIn(frame), (Shown{"game", "nothing"})) << "frame " << frame.index;
  }
  EXPECT_EQ(paused, 12) << "frames of 16 ms in the 200 ms pause";
}

TEST_F(TwoPluginsTest, KeysReachEveryCallbackInRegistrationOrder) {
  for (const auto& order :
       {std::vector<std::string>{kClock, kHaltGlimmer}, std::vector<std::string>{kHaltGlimmer, kClock}}) {
    SCOPED_TRACE(order.front() + " loaded first");
    Load(order);
    RunToFirstPass();
    host().SendKey(KeyRelease(kPageUp));
    std::vector<std::string> delivered;
    for (const HostEvent& event : host().EventsOf(EventKind::Key)) delivered.push_back(NameOf(event.plugin));
    EXPECT_EQ(delivered, order);
    EndGame();
  }
}

TEST_F(TwoPluginsTest, UnloadingOneLeavesTheOtherRunningAndRegistrationsBalance) {
  for (const std::string& first : {kClock, kHaltGlimmer}) {
    SCOPED_TRACE(first + " unloaded first");
    const std::string& other = first == kClock ? kHaltGlimmer : kClock;
    Load({kClock, kHaltGlimmer});
    RunToFirstPass();
    session().Unload(*session().FindLoaded(first));
    ASSERT_EQ(host().KeyboardHandlers().size(), 1u);
    // The one left keeps running and hearing its keys.
    host().SendKey(KeyRelease(other == kClock ? kPageUp : kF12));
    host().RunFrame();
    const FrameRecord& frame = RunThroughThePause();
    EXPECT_EQ(WhoRanIn(frame), (std::vector<std::string>{other}));
    EXPECT_EQ(ShownIn(frame), other == kClock ? (Shown{"real", "nothing"}) : (Shown{"nothing", "OFF"}));
    session().UnloadAll();
    EXPECT_THAT(host().KeyboardHandlers(), IsEmpty());

    // Per plug-in: each registration once, at attach, and its own undone once, at detach, with
    // the same functions.
    for (const std::string& name : {kClock, kHaltGlimmer}) {
      std::vector<EventKind> kinds;
      std::vector<const void*> functions;
      for (const HostEvent& event : host().Events()) {
        if (NameOf(event.plugin) != name) continue;
        if (event.kind == EventKind::ScriptRegister || event.kind == EventKind::KeyboardRegister ||
            event.kind == EventKind::ScriptUnregister || event.kind == EventKind::KeyboardUnregister) {
          kinds.push_back(event.kind);
          functions.push_back(event.function);
        }
      }
      EXPECT_THAT(kinds, ElementsAre(EventKind::ScriptRegister, EventKind::KeyboardRegister,
                                     EventKind::ScriptUnregister, EventKind::KeyboardUnregister))
          << name;
      ASSERT_EQ(functions.size(), 4u);
      EXPECT_EQ(functions[0], functions[2]) << name << ": another entry was unregistered than registered";
      EXPECT_EQ(functions[1], functions[3]) << name << ": another callback was unregistered than registered";
    }
    // The unloads in the order asked for.
    std::vector<std::string> unloads;
    for (const HostEvent& event : host().EventsOf(EventKind::ScriptUnregister)) unloads.push_back(NameOf(event.plugin));
    EXPECT_THAT(unloads, ElementsAre(first, other));
    EndGame();
  }
}

TEST_F(TwoPluginsTest, EachPluginsSettingsReadsAreItsOwn) {
  Load({kClock, kHaltGlimmer});
  RunToFirstPass();
  std::vector<std::string> reads;
  for (const HostEvent& event : host().Events()) {
    if (event.kind == EventKind::ProfileInt || event.kind == EventKind::ProfileString)
      reads.push_back(NameOf(event.plugin) + " " + event.key + " from " + event.fileName);
  }
  EXPECT_THAT(reads, ElementsAre("Tarquel Clock SwitchClockKey from ./asi/Tarquel Clock.ini",
                                 "Tarquel HaltGlimmer DisableKey from ./asi/Tarquel HaltGlimmer.ini",
                                 "Tarquel HaltGlimmer EnableAtStart from ./asi/Tarquel HaltGlimmer.ini",
                                 "Tarquel Clock XCoord from ./asi/Tarquel Clock.ini",
                                 "Tarquel Clock YCoord from ./asi/Tarquel Clock.ini"));
}

}  // namespace
}  // namespace tarquel::test
