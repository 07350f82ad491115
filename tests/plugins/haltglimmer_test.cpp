// Tarquel HaltGlimmer as the host sees it.
//
// Tarquel HaltGlimmer as the host sees it: the brake-light routine's calls in every vehicle
// case, the switch and its notification, and its settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/fixture_files.h"
#include "tests/support/plugin_test.h"

namespace tarquel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace native = emu::native;

// Default hot key code, the same 123 the settings test expects as DisableKey's fallback; Toggle()
// releases it unless given another code.
constexpr uint32_t kF12 = 123;
// Handed to PluginTest as the settings file name; the host reads it as "./asi/Tarquel
// HaltGlimmer.ini".
const char kSettingsFile[] = "Tarquel HaltGlimmer.ini";
// The exact strings the notification must draw after a flip to on and to off; Message() results
// are compared against them with EXPECT_EQ, so any change in the text or its colour codes fails.
const std::string kOnText = "HaltGlimmer Mod ~g~ON";
const std::string kOffText = "HaltGlimmer Mod ~r~OFF";
// What Message() says of a frame that drew nothing: not "", so that a drawn empty text shows.
const std::string kNoMessage = "(no message)";

// Each test loads the plug-in through PluginTest, drives frames on the emulated host, and reads
// back per-frame records of native calls, waits, drawn texts and brake lights set.
class HaltGlimmerTest : public PluginTest {
 protected:
  // Binds the fixture to the HaltGlimmer plug-in and its settings file name, which Load() and
  // WriteSettings() then use.
  HaltGlimmerTest() : PluginTest(TARQUEL_HALTGLIMMER_PLUGIN, kSettingsFile) {}

  // The native calls of `frame`, described, without the notification's text natives.
  std::vector<std::string> RoutineCalls(const FrameRecord& frame) {
    // Collects only the brake-light routine's natives, so that a frame that also shows the
    // notification still compares equal to a bare routine trace.
    std::vector<std::string> calls;
    for (const HostEvent& event : EventsIn(frame)) {
      // Waits, profile reads and other non-native events are left out; the tests check them
      // separately through EventsIn() or DescribeEvent().
      if (event.kind != EventKind::Native) continue;
      const uint64_t hash = event.native.hash;
      if (hash == native::TextScale || hash == native::TextCentre || hash == native::TextEdge ||
          hash == native::BeginText || hash == native::AddTextString || hash == native::DrawText)
        continue;
      // The description has the form "NAME(args) -> result", or no arrow for calls without a
      // result, as in "SET_BRAKE_LIGHTS(15106, 1)".
      calls.push_back(emu::DescribeNativeCall(event.native));
    }
    return calls;
  }

  // The notification drawn in `frame`, or kNoMessage.
  static std::string Message(const FrameRecord& frame) {
    // A frame that draws two texts is reported as a failure, but the first text is still returned
    // so the test can go on.
    EXPECT_LE(frame.texts.size(), 1u) << "frame " << frame.index << " drew more than one text";
    return frame.texts.empty() ? kNoMessage : frame.texts.front().text;
  }

  // Releases the hot key and runs the frame it is seen in and the frame its 200 ms pause ends
  // in; returns the latter, the first to show the new message.
  const FrameRecord& Toggle(uint32_t key = kF12) {
    // The release alone flips nothing; the next pass's key test must see it.
    host().SendKey(KeyRelease(key));
    // A zero-millisecond frame: the pass tests the key, flips, and stops in scriptWait(200)
    // without running the routine or drawing.
    host().RunFrame(0);
    // Advances to the tick where the 200 ms pause ends, so the returned frame holds the routine's
    // calls and the new message.
    return host().RunFrameWhenWaitEnds();
  }

  // Both flags are needed: inVehicle alone gives IS_VEHICLE_STOPPED -> 0, and nothing is lit.
  void StandStill(emu::GameWorld& world) {
    world.inVehicle = true;
    world.vehicleStopped = true;
  }
};

// --- the routine, one pass in each vehicle case ---

TEST_F(HaltGlimmerTest, RoutineAsksTheGameInOrderAndLightsWhatStandsStill) {
  // One vehicle situation: a label for the trace, a world setup applied before the first pass, the
  // expected routine trace in order, and the handles lit, in the order set.
  struct Case {
    const char* what;
    std::function<void(emu::GameWorld&)> world;
    std::vector<std::string> calls;
    std::vector<int32_t> lit;
  };
  // Default handles are 10753 for the character, 15106 for the vehicle and 19459 for the trailer;
  // the trailer is only asked about after the vehicle's own stop test and light.
  const std::vector<Case> cases = {
      {"on foot", [](emu::GameWorld&) {}, {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 0"}, {}},
      {"moving, no trailer",
       [](emu::GameWorld& w) { w.inVehicle = true; },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 0", "IS_TRAILER_ATTACHED(15106) -> 0"},
       {}},
      {"stopped, no trailer",
       [](emu::GameWorld& w) { w.inVehicle = w.vehicleStopped = true; },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 1", "SET_BRAKE_LIGHTS(15106, 1)",
        "IS_TRAILER_ATTACHED(15106) -> 0"},
       {15106}},
      {"stopped, towing a stopped trailer",
       [](emu::GameWorld& w) { w.inVehicle = w.vehicleStopped = w.trailerAttached = w.trailerStopped = true; },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 1", "SET_BRAKE_LIGHTS(15106, 1)",
        "IS_TRAILER_ATTACHED(15106) -> 1", "VEHICLE_TRAILER(15106, &cell) -> 1", "IS_VEHICLE_STOPPED(19459) -> 1",
        "SET_BRAKE_LIGHTS(19459, 1)"},
       {15106, 19459}},
      {"moving, towing a stopped trailer",
       [](emu::GameWorld& w) { w.inVehicle = w.trailerAttached = w.trailerStopped = true; },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 0", "IS_TRAILER_ATTACHED(15106) -> 1",
        "VEHICLE_TRAILER(15106, &cell) -> 1", "IS_VEHICLE_STOPPED(19459) -> 1", "SET_BRAKE_LIGHTS(19459, 1)"},
       {19459}},
      {"stopped, towing a moving trailer",
       [](emu::GameWorld& w) { w.inVehicle = w.vehicleStopped = w.trailerAttached = true; },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 1", "SET_BRAKE_LIGHTS(15106, 1)",
        "IS_TRAILER_ATTACHED(15106) -> 1", "VEHICLE_TRAILER(15106, &cell) -> 1", "IS_VEHICLE_STOPPED(19459) -> 0"},
       {15106}},
      {"a trailer query that finds no trailer",
       [](emu::GameWorld& w) {
         // Everything stands still, but VEHICLE_TRAILER returns 0, so the trace ends there with no
         // stop test on the trailer.
         w.inVehicle = w.vehicleStopped = w.trailerAttached = w.trailerStopped = true;
         // With the flag at 0 the trailer is never lit, even though trailerStopped is true.
         w.trailerQueryFlag = 0;
       },
       {"PLAYER_CHARACTER() -> 10753", "IS_IN_ANY_VEHICLE(10753, 1) -> 1", "PLAYER_CHARACTER() -> 10753",
        "VEHICLE_USING(10753) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 1", "SET_BRAKE_LIGHTS(15106, 1)",
        "IS_TRAILER_ATTACHED(15106) -> 1", "VEHICLE_TRAILER(15106, &cell) -> 0"},
       {15106}},
      {"negative handles, all standing still",
       [](emu::GameWorld& w) {
         // Negative handles are passed on unchanged, so the routine treats the sign as no special
         // case.
         w.playerCharacter = -3;
         w.vehicle = -40000;
         w.trailer = -2;
         w.inVehicle = w.vehicleStopped = w.trailerAttached = w.trailerStopped = true;
       },
       {"PLAYER_CHARACTER() -> -3", "IS_IN_ANY_VEHICLE(-3, 1) -> 1", "PLAYER_CHARACTER() -> -3",
        "VEHICLE_USING(-3) -> -40000", "IS_VEHICLE_STOPPED(-40000) -> 1", "SET_BRAKE_LIGHTS(-40000, 1)",
        "IS_TRAILER_ATTACHED(-40000) -> 1", "VEHICLE_TRAILER(-40000, &cell) -> 1", "IS_VEHICLE_STOPPED(-2) -> 1",
        "SET_BRAKE_LIGHTS(-2, 1)"},
       {-40000, -2}},
      {"the character changes between the two asks: the second answer is used",
       [](emu::GameWorld& w) {
         // The answers are taken in turn: 0x111 (273) feeds IS_IN_ANY_VEHICLE and 0x222 (546)
         // feeds VEHICLE_USING, which shows the character is asked twice.
         w.playerCharacterAnswers = {0x111, 0x222};
         w.inVehicle = w.vehicleStopped = true;
       },
       {"PLAYER_CHARACTER() -> 273", "IS_IN_ANY_VEHICLE(273, 1) -> 1", "PLAYER_CHARACTER() -> 546",
        "VEHICLE_USING(546) -> 15106", "IS_VEHICLE_STOPPED(15106) -> 1", "SET_BRAKE_LIGHTS(15106, 1)",
        "IS_TRAILER_ATTACHED(15106) -> 0"},
       {15106}},
  };
  // Each case loads a fresh session and unloads it at the end, so world settings and handles never
  // leak into the next case.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].what);
    Load();
    // The world is set before the first pass, so the routine's first run already sees it.
    cases[i].world(host().World());
    const FrameRecord& first = RunToFirstPass();
    EXPECT_THAT(RoutineCalls(first), ElementsAreArray(cases[i].calls));
    // brakeLightsSet lists handles in call order, so a trailer lit before its truck would fail
    // here.
    EXPECT_THAT(first.brakeLightsSet, ElementsAreArray(cases[i].lit));
    // Set again in every pass while standing still; nothing of it carries into the next frame.
    const FrameRecord& next = host().RunFrame();
    // The same lights must be set again in the following pass, because the lit state is not
    // remembered between frames.
    EXPECT_THAT(next.brakeLightsSet, ElementsAreArray(cases[i].lit));
    // No release was sent, so any drawn text here would be a spurious notification.
    EXPECT_EQ(Message(next), kNoMessage) << "a message before any release";
    scenario().Unload();
  }
}

// --- the switch and its notification ---

TEST_F(HaltGlimmerTest, ReleaseFlipsInItsFramePausesThenFinishesThatPass) {
  // The vehicle stands still, so the routine lights 15106 whenever it runs.
  Load();
  StandStill(host().World());
  RunToFirstPass();
  host().SendKey(KeyRelease(kF12));
  // The key test comes before the routine in the pass, so the flipping frame ends at the pause
  // with nothing else recorded.
  const FrameRecord& flip = host().RunFrame(0);
  ASSERT_EQ(EventsIn(flip).size(), 1u) << "the key test comes first and makes no native call";
  EXPECT_EQ(emu::DescribeEvent(EventsIn(flip)[0]), "scriptWait(200)");
  // 199 ms into the pause the script has not resumed.
  EXPECT_FALSE(host().RunFrame(199).scriptRan) << "the pause is 200 ms";
  // One more millisecond reaches 200 ms; the rest of the pass runs, already switched off, so only
  // the message and the closing wait appear.
  const FrameRecord& rest = host().RunFrame(1);
  EXPECT_THAT(RoutineCalls(rest), IsEmpty()) << "switched off: the routine no longer runs";
  EXPECT_EQ(Message(rest), kOffText);
  // After the message the pass yields with scriptWait(0), so the next pass runs in the next frame.
  EXPECT_EQ(emu::DescribeEvent(EventsIn(rest).back()), "scriptWait(0)");

  // Back on: in the frame the pause ends the routine runs first, then the message.
  host().SendKey(KeyRelease(kF12));
  // A second release flips back on; the pause again ends the frame.
  host().RunFrame(0);
  const FrameRecord& on = host().RunFrameWhenWaitEnds();
  // Back on, the vehicle is lit in the same frame the pause ends.
  EXPECT_THAT(on.brakeLightsSet, ElementsAre(host().World().vehicle));
  EXPECT_EQ(Message(on), kOnText);
  const std::vector<HostEvent> events = EventsIn(on);
  // Compares positions in the event list: the routine's SET_BRAKE_LIGHTS must come before
  // TextScale, the first text native of the notification.
  const auto firstText = std::find_if(events.begin(), events.end(), [](const HostEvent& e) {
    return e.kind == EventKind::Native && e.native.hash == native::TextScale;
  });
  const auto lights = std::find_if(events.begin(), events.end(), [](const HostEvent& e) {
    return e.kind == EventKind::Native && e.native.hash == native::SetBrakeLights;
  });
  EXPECT_LT(lights - events.begin(), firstText - events.begin()) << "the routine runs before the notification";
}

// The notification's text, scale, centring, edge and position are checked on both flips.
TEST_F(HaltGlimmerTest, NotificationIsTheExactTextAtTheBottomCentre) {
  Load();
  // Starts switched on, since EnableAtStart defaults to 1, so the first flip shows OFF and the
  // second ON.
  const struct { const std::string& text; } flips[] = {{kOffText}, {kOnText}};
  RunToFirstPass();
  for (const auto& flip : flips) {
    // Toggle() returns the frame in which the pause ends, which is the first frame to draw the new
    // message.
    const FrameRecord& frame = Toggle();
    ASSERT_EQ(frame.texts.size(), 1u);
    const screen::ScreenLine& text = frame.texts.front();
    EXPECT_EQ(text.text, flip.text);
    // Floats are compared by bit pattern, so any rounding change in scale or position fails, with
    // no tolerance.
    EXPECT_EQ(std::bit_cast<uint32_t>(text.scaleX), 0x3F000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(text.scaleY), 0x3F000000u);
    EXPECT_EQ(text.centred, 1);
    // Five edge arguments are checked exactly, in call order.
    EXPECT_THAT(text.edge, ElementsAre(1, 0, 0, 0, 255));
    EXPECT_EQ(std::bit_cast<uint32_t>(text.x), 0x3F000000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(text.y), 0x3F70A3D7u);
  }
}

// The message shows in every pass until 2000 ms after the flip, and not from then on. Run from
// a tick in the upper half too, where a deadline of 0 read as signed would look far ahead.
TEST_F(HaltGlimmerTest, NotificationShowsUntilTwoSecondsAfterTheFlip) {
  // The second start tick lies above 0x80000000.
  for (uint32_t start : {GameSession::kDefaultStartTick, 0x90000000u}) {
    SCOPED_TRACE("start tick " + emu::HexText(start));
    // No settings content, so the defaults apply; `start` sets the host's first tick.
    Load(std::nullopt, start);
    RunToFirstPass();
    host().SendKey(KeyRelease(kF12));
    // The flip frame's tick is the reference for the two-second window.
    const uint32_t flippedAt = host().RunFrame(0).tick;
    EXPECT_EQ(Message(host().RunFrameWhenWaitEnds()), kOffText);
    // Unsigned subtraction keeps the elapsed time right across wraps; the loop stays below the
    // boundary, which the next lines check exactly.
    while (host().Tick() - flippedAt < 1984)
      EXPECT_EQ(Message(host().RunFrame()), kOffText) << "at +" << host().Tick() - flippedAt;
    // Jumping the clock avoids stepping across the edge: +1999 must still draw and +2000 must not,
    // so the deadline is exclusive.
    host().SetTick(flippedAt + 1999);
    EXPECT_EQ(Message(host().RunFrame(0)), kOffText) << "at +1999 ms";
    EXPECT_EQ(Message(host().RunFrame(1)), kNoMessage) << "at +2000 ms";
    // 200 more frames check that the message does not reappear once the deadline has passed.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Message(host().RunFrame()), kNoMessage) << "the message came back";
    scenario().Unload();
  }
}

TEST_F(HaltGlimmerTest, SecondFlipWithinTwoSecondsReplacesTheFirst) {
  Load();
  RunToFirstPass();
  host().SendKey(KeyRelease(kF12));
  const uint32_t firstAt = host().RunFrame(0).tick;
  // One second after the first flip, well inside its two-second window.
  host().RunFor(1000);
  host().SendKey(KeyRelease(kF12));
  const uint32_t secondAt = host().RunFrame(0).tick;
  // Guards the premise: unless the second flip lands under 2000 ms after the first, the test
  // proves nothing.
  ASSERT_LT(secondAt - firstAt, 2000u);
  EXPECT_EQ(Message(host().RunFrameWhenWaitEnds()), kOnText);
  // 2100 ms after the first flip, past its deadline, ON must still show because the second flip
  // set a new deadline.
  host().SetTick(firstAt + 2100);
  EXPECT_EQ(Message(host().RunFrame(0)), kOnText) << "the second message counts from the second flip";
  // The new deadline is secondAt + 2000, exclusive, as with the first.
  host().SetTick(secondAt + 1999);
  EXPECT_EQ(Message(host().RunFrame(0)), kOnText);
  EXPECT_EQ(Message(host().RunFrame(1)), kNoMessage);
}

TEST_F(HaltGlimmerTest, SwitchedOffAPassMakesNoNativeCallOnceTheMessageIsGone) {
  Load();
  StandStill(host().World());
  // With a stopped truck and trailer, a running routine would make ten native calls, so any leak
  // is easy to see.
  host().World().trailerAttached = host().World().trailerStopped = true;
  RunToFirstPass();
  Toggle();
  // Lets the OFF message's two seconds run out, so that the pass has nothing left to draw.
  host().RunFor(2000);
  for (int i = 0; i < 5; ++i) {
    const FrameRecord& frame = host().RunFrame();
    ASSERT_TRUE(frame.scriptRan);
    const std::vector<HostEvent> events = EventsIn(frame);
    // Exactly one event per pass: the closing scriptWait(0), with no character or vehicle query at
    // all.
    ASSERT_EQ(events.size(), 1u) << "pass " << i << " called " << emu::DescribeEvent(events.front());
    EXPECT_EQ(emu::DescribeEvent(events[0]), "scriptWait(0)");
    EXPECT_THAT(frame.brakeLightsSet, IsEmpty()) << "switching off never switches lights off, it stops setting them";
  }
}

// A release during the 200 ms pause is seen by the next pass only if it is still fresh then.
TEST_F(HaltGlimmerTest, ReleaseDuringThePauseCountsOnlyIfStillFresh) {
  // Each release lands `sentAfterMs` into the pause, which ends at +200 ms. Its age when the next
  // pass tests keys is 200 - sentAfterMs: 150 and 100 are stale and leave OFF, 99 and 1 are fresh
  // and flip back to ON.
  const struct {
    uint32_t sentAfterMs;
    std::string message;  // after the pause ends
  } cases[] = {{50, kOffText}, {100, kOffText}, {101, kOnText}, {199, kOnText}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": second release " + std::to_string(cases[i].sentAfterMs) +
                 " ms into the pause");
    Load();
    RunToFirstPass();
    host().SendKey(KeyRelease(kF12));
    host().RunFrame(0);
    // Moves the clock without running a frame, so the second release carries that later timestamp.
    host().AdvanceTick(cases[i].sentAfterMs);
    host().SendKey(KeyRelease(kF12));
    host().RunFrameWhenWaitEnds();  // the rest of the flipping pass
    // The pass right after the pause ends, at the same tick, where the second release is tested.
    const FrameRecord& next = host().RunFrame(0);
    // A single wait event means this pass flipped again and paused; run to its end so LastFrame()
    // shows the new message.
    if (next.scriptRan && EventsIn(next).size() == 1) host().RunFrameWhenWaitEnds();
    // LastFrame() is `next` when no second flip happened; the OFF message still shows there, well
    // within its window.
    EXPECT_EQ(Message(host().LastFrame()), cases[i].message);
    scenario().Unload();
  }
}

// A flip in the last two seconds before the 32-bit tick wraps still shows its message for the
// full two seconds: the deadline has wrapped, the tick not yet.
TEST_F(HaltGlimmerTest, FlipJustBeforeTheTickWrapsShowsItsMessage) {
  // 0xFFFFF830 + 2000 wraps to exactly 0, and 0xFFFFFC00 and 0xFFFFFFFF wrap to small values;
  // 0x7FFFFC00 + 2000 is 0x800003D0, which crosses from the lower half into the upper.
  for (uint32_t flipAt : {0xFFFFF830u /* deadline exactly 0 */, 0xFFFFFC00u, 0xFFFFFFFFu, 0x7FFFFC00u}) {
    SCOPED_TRACE("flip at " + emu::HexText(flipAt));
    // Starting 10 s before the flip lets the start wait and the first pass finish before the clock
    // is set to flipAt.
    Load(std::nullopt, flipAt - 10'000);
    RunToFirstPass();
    host().SetTick(flipAt);
    host().SendKey(KeyRelease(kF12));
    host().RunFrame(0);
    // The pause ends 200 ms after the flip, already past the wrap for the last two cases, and OFF
    // must show.
    EXPECT_EQ(Message(host().RunFrameWhenWaitEnds()), kOffText) << "at +200 ms";
    host().SetTick(flipAt + 1999);
    EXPECT_EQ(Message(host().RunFrame(0)), kOffText) << "at +1999 ms";
    EXPECT_EQ(Message(host().RunFrame(1)), kNoMessage) << "at +2000 ms";
    scenario().Unload();
  }
}

// --- settings ---

TEST_F(HaltGlimmerTest, ReadsBothSettingsWhileLoadingDisableKeyFirst) {
  // Default settings: no file content, so both reads return their fallbacks.
  Load();
  const std::vector<HostEvent> events = host().Events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(emu::DescribeEvent(events[0]),
            R"(GetPrivateProfileIntA("Settings", "DisableKey", 123, "./asi/Tarquel HaltGlimmer.ini") -> 123)");
  EXPECT_EQ(emu::DescribeEvent(events[1]),
            R"(GetPrivateProfileIntA("Settings", "EnableAtStart", 1, "./asi/Tarquel HaltGlimmer.ini") -> 1)");
  // Both reads happen in the loading phase, and event 2 is the script registration, so the
  // settings are read before the script starts.
  EXPECT_EQ(events[0].phase, emu::Phase::Loading);
  EXPECT_EQ(events[1].phase, emu::Phase::Loading);
  EXPECT_EQ(events[2].kind, EventKind::ScriptRegister);
  // The file is never read again: a change takes effect at the next load.
  WriteSettings("[Settings]\nDisableKey=112\nEnableAtStart=0\n");
  host().World().inVehicle = host().World().vehicleStopped = true;
  RunToFirstPass();
  host().RunFor(1000);
  // The routine still lights the vehicle a second later, so EnableAtStart=0 was never seen.
  EXPECT_THAT(host().LastFrame().brakeLightsSet, ElementsAre(host().World().vehicle));
  // Only the two reads made while loading appear in the whole record.
  EXPECT_EQ(host().EventsOf(EventKind::ProfileInt).size(), 2u);
}

// One settings fixture, with its expectations taken from the file's "; expect:" line.
struct HaltGlimmerFixture {
  std::string name;
  std::string content;
  // Filled from the file's toggle= value; a number is the hot key code.
  std::optional<uint32_t> toggleKey;  // nullopt: never flips
  bool runs = false;
  // Holds kOnText, kOffText or kNoMessage, matching the first= word.
  std::string first;  // the message after the first flip
};

// "; expect: toggle=<code|none> runs=<yes|no> first=<ON|OFF|none>"
std::vector<HaltGlimmerFixture> LoadHaltGlimmerFixtures() {
  // ReadFixtures keeps the three regex captures in expect[0..2] in the order toggle, runs, first.
  std::vector<HaltGlimmerFixture> fixtures;
  for (FixtureFile& file :
       ReadFixtures("haltglimmer", std::regex(R"(; expect: toggle=(\w+) runs=(yes|no) first=(ON|OFF|none))"))) {
    HaltGlimmerFixture fixture{
        .name = file.name, .content = std::move(file.content), .toggleKey = std::nullopt, .first = {}};
    // Any word other than "none" must parse as an unsigned number; std::stoul throws on anything
    // else.
    if (file.expect[0] != "none") fixture.toggleKey = static_cast<uint32_t>(std::stoul(file.expect[0]));
    fixture.runs = file.expect[1] == "yes";
    // "none" maps to kNoMessage, the value Message() gives for a frame that draws nothing.
    fixture.first = file.expect[2] == "ON" ? kOnText : file.expect[2] == "OFF" ? kOffText : kNoMessage;
    fixtures.push_back(std::move(fixture));
  }
  return fixtures;
}

// Each fixture is replayed once per line ending that LineEndings() yields, with a fresh load each
// time.
TEST_F(HaltGlimmerTest, SettingsFixturesGiveWhatTheySayInEveryLineEnding) {
  const std::vector<HaltGlimmerFixture> fixtures = LoadHaltGlimmerFixtures();
  for (const HaltGlimmerFixture& fixture : fixtures) {
    for (const auto& [endingName, ending] : LineEndings()) {
      SCOPED_TRACE(fixture.name + " with " + endingName + " line endings");
      Load(WithLineEnding(fixture.content, ending));
      StandStill(host().World());
      const FrameRecord& first = RunToFirstPass();
      // Whether the routine runs at start is read from whether the first pass lit anything.
      EXPECT_EQ(!first.brakeLightsSet.empty(), fixture.runs) << "whether the routine runs at start";
      // Releases of every other code, far past the table too, flip nothing.
      for (uint32_t key = 0; key < 512; ++key)
        if (!fixture.toggleKey || key != *fixture.toggleKey) host().SendKey(KeyRelease(key));
      // The largest 32-bit code is released too, beyond the 0 to 511 sweep.
      host().SendKey(KeyRelease(0xFFFFFFFFu));
      // All the releases above are pending when this single frame runs, and none may flip.
      const FrameRecord& after = host().RunFrame();
      EXPECT_EQ(Message(after), kNoMessage) << "a key other than the hot key flipped the switch";
      EXPECT_EQ(!after.brakeLightsSet.empty(), fixture.runs);
      if (fixture.toggleKey) {
        // The first flip must give the message the fixture names.
        EXPECT_EQ(Message(Toggle(*fixture.toggleKey)), fixture.first) << "the first flip";
        // 2500 ms lets the first message expire before the second flip.
        host().RunFor(2500);
        // The second flip always gives the opposite of the first.
        const std::string second = fixture.first == kOnText ? kOffText : kOnText;
        const FrameRecord& flippedBack = Toggle(*fixture.toggleKey);
        EXPECT_EQ(Message(flippedBack), second) << "the second flip";
        // Lights are set after the second flip only if it switched the routine back on.
        EXPECT_EQ(!flippedBack.brakeLightsSet.empty(), second == kOnText) << "the routine after the second flip";
      }
      scenario().Unload();
    }
  }
}

// On the system's own clock, as in the game: the start wait, the key's freshness, the 200 ms
// pause and the message all run by the clock on the wall.
TEST_F(HaltGlimmerTest, RunsOnTheSystemsOwnClock) {
  // The second argument true is what puts this test on the system's own clock instead of stepped
  // ticks.
  scenario().Load(GameSession::kDefaultStartTick, true);
  StandStill(host().World());
  const uint32_t start = host().Tick();
  host().RunFrame(0);
  while (host().LastFrame().brakeLightsSet.empty() && host().Tick() - start < 4000) host().RunFrame(16);
  EXPECT_THAT(host().LastFrame().brakeLightsSet, ElementsAre(host().World().vehicle));
  // The routine must not have run before 2000 ms of start wait had passed.
  EXPECT_GE(host().Tick() - start, 2000u);
  // A release counts only while under 100 ms old. When the machine holds the frame up past
  // that, the release has gone stale by rule, and the player releases the key again.
  bool flip = false;
  uint32_t flipped = 0;
  // Up to five releases; each is tested against how long its frame actually took.
  for (int attempt = 0; attempt < 5 && !flip; ++attempt) {
    const uint32_t released = host().Tick();
    host().SendKey(KeyRelease(kF12));
    const FrameRecord& frame = host().RunFrame(16);
    flipped = host().Tick();
    const std::vector<HostEvent> events = EventsIn(frame);
    // A flip is recognised by the 200 ms wait it leaves in the frame.
    flip = std::any_of(events.begin(), events.end(),
                       [](const HostEvent& event) { return event.kind == EventKind::Wait && event.waitMs == 200; });
    // If the frame came within 90 ms of the release, the release was fresh and should have
    // flipped; retrying would hide that, so stop and let the assertion fail.
    if (!flip && frame.tick - released < 90) break;
  }
  ASSERT_TRUE(flip) << "a fresh release of F12 did not switch";
  const FrameRecord& off = host().RunFrameWhenWaitEnds();
  // At least 190 ms of wall time must pass between the flip and the pause's end.
  EXPECT_GE(host().Tick() - flipped, 190u);
  EXPECT_EQ(Message(off), kOffText);
  // Switched off, the frame that shows OFF lights nothing.
  EXPECT_THAT(off.brakeLightsSet, IsEmpty());
}

}  // namespace
}  // namespace tarquel::test
