// The emulated host itself: its rules, its words, its time.
//
// The emulated host itself: that it refuses what the real host would not take, says so readably,
// keeps time and waits the way the game does, and finds each native it knows, and no other, by its
// hash. The scripts here are small functions run on the host's script context directly, without a
// plug-in around them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/script_host.h"
#include "emulator/core/host.h"
#include "emulator/core/native_catalog.h"
#include "emulator/platform/this_platform.h"

namespace tarquel::emu {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A script that has done its part and now only passes frames, as every script entry must.
[[noreturn]] void IdleForever() {
  for (;;) scriptWait(0);
}

class HostTest : public ::testing::Test {
 protected:
  Host& host = BoundHost();
  int module = 0;  // stands in for a module handle

  void SetUp() override { host.Reset(1000); }
  void TearDown() override { host.Reset(0); }

  // Registers `entry` as a plug-in's DllMain would and runs its first frame.
  PluginId RunScript(ScriptEntryFn entry) {
    const PluginId plugin = host.AddPlugin("Test Script");
    host.SetModule(plugin, &module);
    host.SetPhase(plugin, Phase::Attaching);
    host.ScriptRegister(&module, entry);
    host.SetPhase(plugin, Phase::Running);
    host.RunFrame(0);
    return plugin;
  }
};

TEST_F(HostTest, RefusesCallSequencesTheRealHostWouldNotTake) {
  const struct {
    const char* what;
    ScriptEntryFn script;
    const char* violation;
  } cases[] = {
      {"an unknown hash",
       [] {
         nativeInit(0x1234);
         nativeCall();
         IdleForever();
       },
       "unknown native 0x1234"},
      {"a call begun inside another",
       [] {
         nativeInit(native::ClockHours);
         nativeInit(native::ClockMinutes);
         nativeCall();
         IdleForever();
       },
       "CLOCK_MINUTES was begun inside an unfinished call of CLOCK_HOURS"},
      {"a push with no call begun",
       [] {
         nativePush64(7);
         IdleForever();
       },
       "nativePush64(0x7) with no call begun"},
      {"a call with nothing begun",
       [] {
         nativeCall();
         IdleForever();
       },
       "nativeCall with no call begun"},
      {"too few arguments",
       [] {
         nativeInit(native::TextScale);
         nativePush64(0x3E99999A);
         nativeCall();
         IdleForever();
       },
       "TEXT_SCALE takes 2 arguments, not 1"},
      {"too many arguments",
       [] {
         nativeInit(native::ClockHours);
         nativePush64(1);
         nativeCall();
         IdleForever();
       },
       "CLOCK_HOURS was pushed more than its 0 arguments"},
      {"a sign-extended integer",
       [] {
         nativeInit(native::TextCentre);
         nativePush64(0xFFFFFFFFFFFFFFFFull);
         nativeCall();
         IdleForever();
       },
       "argument 1 of TEXT_CENTRE is not zero-extended: 0xffffffffffffffff"},
      {"a wait inside a call",
       [] {
         nativeInit(native::ClockHours);
         scriptWait(0);
         nativeCall();
         IdleForever();
       },
       "scriptWait inside an unfinished call of CLOCK_HOURS"},
      {"text drawn with no command begun, floats shown as floats",
       [] {
         nativeInit(native::DrawText);
         nativePush64(0x3F000000);
         nativePush64(0x3F70A3D7);
         nativeCall();
         IdleForever();
       },
       "DRAW_TEXT(0.5f, 0.94f): text was drawn with no text command begun"},
      {"a brake light switched off",
       [] {
         nativeInit(native::SetBrakeLights);
         nativePush64(0x3B02);
         nativePush64(0);
         nativeCall();
         IdleForever();
       },
       "SET_BRAKE_LIGHTS(15106, 0): no vehicle has the handle 15106"},
      {"an out cell off its 8-byte alignment",
       [] {
         alignas(8) static uint8_t cells[16];
         nativeInit(native::VehicleTrailer);
         nativePush64(0x3B02);
         nativePush64(reinterpret_cast<uint64_t>(cells + 4));
         nativeCall();
         IdleForever();
       },
       "VEHICLE_TRAILER was given an out cell that is not an aligned 64-bit cell"},
      {"a script entry that returns", [] {}, "the script entry returned"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].what);
    host.Reset(1000);
    RunScript(cases[i].script);
    host.RunFrame();
    const std::vector<std::string> violations = host.Violations();
    ASSERT_FALSE(violations.empty()) << "the host took it";
    EXPECT_THAT(violations.front(), HasSubstr(std::string("Test Script: ") + cases[i].violation));
  }
}

TEST_F(HostTest, RefusesNativeCallsAndWaitsOutsideTheScriptContext) {
  nativeInit(native::ClockHours);
  nativePush64(0);
  nativeCall();
  scriptWait(10);
  EXPECT_THAT(host.Violations(), ElementsAre(HasSubstr("nativeInit(CLOCK_HOURS) outside the script context"),
                                             HasSubstr("nativePush64(0x0) outside the script context"),
                                             HasSubstr("nativeCall outside the script context"),
                                             HasSubstr("scriptWait(10) outside the script context")));
}

TEST_F(HostTest, RefusesNativeCallsFromTheKeyboardThread) {
  const PluginId plugin = RunScript([] { IdleForever(); });
  host.SetPhase(plugin, Phase::Attaching);
  host.KeyboardRegister(HostTypedHandler(
      [](uint32_t, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t) { nativeInit(native::ClockHours); }));
  host.SetPhase(plugin, Phase::Running);
  ASSERT_TRUE(host.SendKeyFromOtherThread(KeyRelease(33)));
  EXPECT_THAT(host.Violations(),
              ElementsAre(HasSubstr("Test Script: nativeInit(CLOCK_HOURS) outside the script context")));
}

// What a keyboard callback received, argument by argument, and on which thread.
struct Received {
  DWORD key;
  WORD repeats;
  BYTE scanCode;
  BOOL extended, altHeld, previouslyDown, released;
  std::thread::id thread;
};
std::vector<Received> received;

void RecordKey(DWORD key, WORD repeats, BYTE scanCode, BOOL extended, BOOL altHeld, BOOL previouslyDown,
               BOOL released) {
  received.push_back({key, repeats, scanCode, extended, altHeld, previouslyDown, released, std::this_thread::get_id()});
}

// Through the very function a plug-in registers its callback with, each argument reaches the
// callback in its own place, whichever way the key is delivered: every flag set alone, so that
// two swapped on the way show.
TEST_F(HostTest, KeyboardCallbacksGetEachArgumentInItsPlaceAndOnTheThreadItCameFrom) {
  const PluginId plugin = RunScript([] { IdleForever(); });
  host.SetPhase(plugin, Phase::Attaching);
  keyboardHandlerRegister(RecordKey);
  host.SetPhase(plugin, Phase::Running);
  const struct {
    const char* what;
    KeyMessage message;
  } cases[] = {
      {"Alt alone", {.key = 0x7B, .repeats = 1, .scanCode = 0x58, .altHeld = 1}},
      {"was down alone", {.key = 0x21, .repeats = 3, .scanCode = 0x49, .previouslyDown = 1}},
      {"released alone", {.key = 0x22, .repeats = 1, .scanCode = 0x51, .released = 1}},
      {"extended alone", {.key = 0x2D, .repeats = 1, .scanCode = 0x52, .extended = 1}},
      {"the widest values", {.key = 0xFFFFFFFF, .repeats = 0xFFFF, .scanCode = 0xFF}},
  };
  for (const bool otherThread : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (otherThread ? ", from another thread" : ", on the host's thread"));
      received.clear();
      ASSERT_TRUE(otherThread ? host.SendKeyFromOtherThread(c.message) : host.SendKey(c.message));
      ASSERT_EQ(received.size(), 1u);
      const Received& got = received[0];
      EXPECT_EQ(got.key, c.message.key) << "key";
      EXPECT_EQ(got.repeats, c.message.repeats) << "repeat count";
      EXPECT_EQ(got.scanCode, c.message.scanCode) << "scan code";
      EXPECT_EQ(got.extended, c.message.extended) << "extended";
      EXPECT_EQ(got.altHeld, c.message.altHeld) << "Alt held";
      EXPECT_EQ(got.previouslyDown, c.message.previouslyDown) << "was down";
      EXPECT_EQ(got.released, c.message.released) << "released";
      EXPECT_EQ(got.thread == std::this_thread::get_id(), !otherThread) << "the thread it was delivered on";
    }
  }
  EXPECT_THAT(host.Violations(), IsEmpty());
}

// What a handle looks like in the cell and the slot the plug-in reads: its 32 bits in the low
// half, never sign-extended over the upper half, which holds what the game leaves there.
uint64_t characterSlot = 0;
uint64_t trailerCell = 0;

TEST_F(HostTest, HandlesFillTheLowHalfOfTheirSlotOrCellAndNothingMore) {
  constexpr uint64_t kSentinel = 0xA5A5A5A5A5A5A5A5ull;
  for (const int32_t handle : {0x4C03, -0x4C03, INT32_MIN, -1}) {
    SCOPED_TRACE("handle " + std::to_string(handle));
    host.Reset(1000);
    GameWorld& world = host.World();
    world.playerCharacter = handle;
    world.trailer = handle;
    world.inVehicle = true;
    world.trailerAttached = true;
    characterSlot = trailerCell = kSentinel;
    RunScript([] {
      nativeInit(native::PlayerCharacter);
      characterSlot = *nativeCall();
      nativeInit(native::VehicleTrailer);
      nativePush64(0x3B02);
      nativePush64(reinterpret_cast<uint64_t>(&trailerCell));
      nativeCall();
      IdleForever();
    });
    const uint64_t low = static_cast<uint32_t>(handle);
    EXPECT_EQ(characterSlot, Host::kResultUpperHalf | low) << std::hex << "the result slot: 0x" << characterSlot;
    EXPECT_EQ(trailerCell, (uint64_t{world.outCellUpperHalf} << 32) | low)
        << std::hex << "the trailer's out cell: 0x" << trailerCell;
    EXPECT_THAT(host.Violations(), IsEmpty());
  }
}

// A string argument is the text its pointer pointed at when it was pushed: the plug-in may change
// its buffer once the push is made, before the call.
char changingText[8];

TEST_F(HostTest, AStringArgumentIsTheTextItsPushPointedAt) {
  std::strcpy(changingText, "STRING");
  RunScript([] {
    nativeInit(native::BeginText);
    nativePush64(reinterpret_cast<uint64_t>(changingText));
    changingText[0] = 'X';
    nativeCall();
    IdleForever();
  });
  const std::vector<HostEvent> calls = host.EventsOf(EventKind::Native);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(DescribeNativeCall(calls[0].native), "BEGIN_TEXT(\"STRING\")");
  EXPECT_THAT(host.Violations(), IsEmpty()) << "the text command began with what was pushed";
}

// An out cell the host refuses, null or off its alignment, is told of and never written: through a
// null one the write would take the emulator down with the plug-in.
alignas(8) uint8_t cellBytes[16];

TEST_F(HostTest, AnOutCellItRefusesIsNotWritten) {
  constexpr uint8_t kUntouched = 0xA5;
  const struct {
    const char* what;
    ScriptEntryFn script;
  } cases[] = {
      {"a null cell",
       [] {
         nativeInit(native::VehicleTrailer);
         nativePush64(0x3B02);
         nativePush64(0);
         nativeCall();
         IdleForever();
       }},
      {"a cell off its alignment",
       [] {
         nativeInit(native::VehicleTrailer);
         nativePush64(0x3B02);
         nativePush64(reinterpret_cast<uint64_t>(cellBytes + 4));
         nativeCall();
         IdleForever();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.Reset(1000);
    GameWorld& world = host.World();
    world.inVehicle = true;
    world.trailerAttached = true;
    std::fill(std::begin(cellBytes), std::end(cellBytes), kUntouched);
    RunScript(c.script);
    EXPECT_THAT(host.Violations(),
                ElementsAre(HasSubstr("VEHICLE_TRAILER was given an out cell that is not an aligned 64-bit cell")));
    for (size_t i = 0; i < std::size(cellBytes); ++i)
      EXPECT_EQ(cellBytes[i], kUntouched) << "byte " << i << " next to the cell was written";
  }
}

// Natives and waits are taken only from a script that is running now: not from a script that has
// run and waits, whatever thread or phase the call comes from.
TEST_F(HostTest, RefusesNativeCallsWhereverTheScriptIsNotRunning) {
  const struct {
    const char* what;
    void (*call)(Host& host, PluginId plugin);
  } cases[] = {
      {"a keyboard callback on the host's own thread, between frames",
       [](Host& host, PluginId plugin) {
         host.SetPhase(plugin, Phase::Attaching);
         keyboardHandlerRegister([](DWORD, WORD, BYTE, BOOL, BOOL, BOOL, BOOL) { nativeInit(native::ClockHours); });
         host.SetPhase(plugin, Phase::Running);
         host.SendKey(KeyRelease(33));
       }},
      {"DllMain at unload, after the script has run",
       [](Host& host, PluginId plugin) {
         host.SetPhase(plugin, Phase::Detaching);
         nativeInit(native::ClockHours);
       }},
      {"DllMain at load, before the script has started",
       [](Host& host, PluginId) {
         const PluginId another = host.AddPlugin("Test Script");
         host.SetPhase(another, Phase::Attaching);
         nativeInit(native::ClockHours);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.Reset(1000);
    const PluginId plugin = RunScript([] { IdleForever(); });
    host.RunFrame();
    c.call(host, plugin);
    EXPECT_THAT(host.Violations(),
                ElementsAre(HasSubstr("Test Script: nativeInit(CLOCK_HOURS) outside the script context")));
  }
}

TEST_F(HostTest, RefusesAScriptRegisteredWithAnotherModuleThanDllMainReceived) {
  int otherModule = 0;
  const PluginId plugin = host.AddPlugin("Test Script");
  host.SetModule(plugin, &module);
  host.SetPhase(plugin, Phase::Attaching);
  host.ScriptRegister(&otherModule, [] { IdleForever(); });
  EXPECT_THAT(host.Violations(),
              ElementsAre(HasSubstr("Test Script: scriptRegister was given another module than DllMain received")));
}

// A call begun inside another is told, and the later call is answered alone: nothing pushed for
// the abandoned one reaches it.
uint64_t hoursSlot = 0;

TEST_F(HostTest, AnInterleavedCallIsToldAndTheLaterCallIsAnsweredAlone) {
  host.World().clock.Set(7 * 60 + 5, host.Tick());
  RunScript([] {
    nativeInit(native::TextScale);
    nativePush64(0x3E99999A);
    nativeInit(native::ClockHours);
    hoursSlot = *nativeCall();
    IdleForever();
  });
  EXPECT_EQ(hoursSlot, Host::kResultUpperHalf | 7);
  EXPECT_THAT(host.Violations(),
              ElementsAre(HasSubstr("Test Script: CLOCK_HOURS was begun inside an unfinished call of TEXT_SCALE")));
}

// Two plug-ins, one unloaded: the other's script goes on frame after frame and its callback still
// gets every key, whichever of the two goes.
int passes[2] = {0, 0};
int keysSeen[2] = {0, 0};

TEST_F(HostTest, OnePluginsUnloadLeavesTheOtherWhole) {
  const ScriptEntryFn scripts[2] = {[] {
                                      for (;;) {
                                        ++passes[0];
                                        scriptWait(0);
                                      }
                                    },
                                    [] {
                                      for (;;) {
                                        ++passes[1];
                                        scriptWait(0);
                                      }
                                    }};
  const KeyboardHandlerFunction callbacks[2] = {[](DWORD, WORD, BYTE, BOOL, BOOL, BOOL, BOOL) { ++keysSeen[0]; },
                                                [](DWORD, WORD, BYTE, BOOL, BOOL, BOOL, BOOL) { ++keysSeen[1]; }};
  int modules[2] = {0, 0};
  for (const int gone : {0, 1}) {
    SCOPED_TRACE("plug-in " + std::to_string(gone) + " unloaded");
    host.Reset(1000);
    PluginId plugins[2];
    for (int i = 0; i < 2; ++i) {
      plugins[i] = host.AddPlugin(i == 0 ? "First" : "Second");
      host.SetModule(plugins[i], &modules[i]);
      host.SetPhase(plugins[i], Phase::Attaching);
      scriptRegister(reinterpret_cast<HMODULE>(&modules[i]), scripts[i]);
      keyboardHandlerRegister(callbacks[i]);
      host.SetPhase(plugins[i], Phase::Running);
    }
    host.RunFrame();
    host.SetPhase(plugins[gone], Phase::Detaching);
    scriptUnregister(scripts[gone]);
    keyboardHandlerUnregister(callbacks[gone]);
    host.SetPhase(plugins[gone], Phase::Unloaded);
    const int kept = 1 - gone;
    passes[0] = passes[1] = keysSeen[0] = keysSeen[1] = 0;
    for (int frame = 0; frame < 3; ++frame) {
      host.SendKey(KeyRelease(33));
      host.RunFrame();
    }
    EXPECT_EQ(passes[kept], 3) << "the plug-in still loaded passes a frame at a time";
    EXPECT_EQ(keysSeen[kept], 3) << "the plug-in still loaded gets every key";
    EXPECT_EQ(passes[gone] + keysSeen[gone], 0) << "the plug-in unloaded runs no more";
    EXPECT_EQ(host.PluginName(plugins[kept]), kept == 0 ? "First" : "Second");
    EXPECT_EQ(host.KeyboardHandlers().size(), 1u);
    EXPECT_THAT(host.Violations(), IsEmpty());
  }
}

TEST(NativeCatalogTest, FindsEveryNativeByItsHashAndNoOtherHash) {
  const auto& natives = AllNatives();
  auto isNative = [&](uint64_t hash) {
    return std::any_of(natives.begin(), natives.end(), [&](const NativeInfo& info) { return info.hash == hash; });
  };
  for (const NativeInfo& info : natives) {
    EXPECT_EQ(FindNative(info.hash), &info) << info.name << " (" << HexText(info.hash) << ")";
    // The hashes one bit away land all over the table, on its taken slots too.
    for (int bit = 0; bit < 64; ++bit) {
      const uint64_t nearby = info.hash ^ (uint64_t{1} << bit);
      if (isNative(nearby)) continue;
      EXPECT_EQ(FindNative(nearby), nullptr) << info.name << " with bit " << bit << " flipped: " << HexText(nearby);
    }
  }
}

// A rule broken in every frame is told once, with how often and in which frames, in the order
// the violations first came; one broken in new ways for ever is kept up to a bound, then counted.
TEST_F(HostTest, TellsEachDistinctViolationOnceWithHowOftenAndInWhichFrames) {
  RunScript([] {
    for (uint64_t fresh = 0x10000;; ++fresh) {
      nativeInit(0x1234);
      nativeCall();
      if (BoundHost().FramesRun() == 3) nativeCall();
      nativeInit(fresh);
      nativeCall();
      scriptWait(0);
    }
  });
  host.RunFor(4 * Host::kFrameMs);
  EXPECT_THAT(host.Violations(),
              ElementsAre("Test Script: unknown native 0x1234 (while running; 5 times, frames 1 to 5)",
                          "Test Script: unknown native 0x10000 (while running, frame 1)",
                          "Test Script: unknown native 0x10001 (while running, frame 2)",
                          "Test Script: nativeCall with no call begun (while running, frame 3)",
                          "Test Script: unknown native 0x10002 (while running, frame 3)",
                          "Test Script: unknown native 0x10003 (while running, frame 4)",
                          "Test Script: unknown native 0x10004 (while running, frame 5)"));

  host.RunFor(1000 * Host::kFrameMs);
  const std::vector<std::string> violations = host.Violations();
  ASSERT_EQ(violations.size(), 1001u);
  EXPECT_EQ(violations.front(), "Test Script: unknown native 0x1234 (while running; 1005 times, frames 1 to 1005)");
  EXPECT_EQ(violations[999], "Test Script: unknown native 0x103e5 (while running, frame 998)");
  EXPECT_EQ(violations.back(), "and 7 more violations");
}

std::vector<uint32_t> resumedAt;

TEST_F(HostTest, WaitsEndByElapsedTimeAcrossTheTickWrap) {
  resumedAt.clear();
  host.Reset(0xFFFFF000u);
  RunScript([] {
    for (;;) {
      scriptWait(2000);
      resumedAt.push_back(BoundHost().Tick());
    }
  });
  host.RunFrame(1999);
  EXPECT_THAT(resumedAt, IsEmpty()) << "woke before its 2000 ms";
  host.RunFrame(1);
  host.RunFrameWhenWaitEnds();
  host.RunFor(1000);  // the tick wraps in here, in the middle of a wait
  host.RunFrameWhenWaitEnds();
  EXPECT_THAT(resumedAt, ElementsAre(0xFFFFF7D0u, 0xFFFFFFA0u, 0x00000770u));
  EXPECT_THAT(host.Violations(), IsEmpty());
}

}  // namespace
}  // namespace tarquel::emu
