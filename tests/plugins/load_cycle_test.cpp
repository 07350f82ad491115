// The plug-ins loaded, run and unloaded again and again in one process.
//
// The plug-ins loaded, run and unloaded again and again in one process, as a game that reloads
// its scripts does, each alone and both together: they must never crash, must bind and unbind
// themselves every time, and must leave no memory behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emulator/platform/this_platform.h"
#include "tests/support/plugin_test.h"

namespace tarquel::test {
namespace {

constexpr int kCycles = 100;
constexpr int kWarmUpCycles = 10;
// What the process may grow by over the cycles after the warm-up, for the system's own
// bookkeeping; a plug-in that kept anything per load would pass this well before 100 loads.
constexpr uint64_t kGrowthAllowed = 1024 * 1024;

// Under a sanitizer the process grows by the sanitizer's own quarantine and shadow memory, so
// the figure says nothing; there the leak checker at exit takes its place.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryFigureMeansSomething = false;
#else
constexpr bool kMemoryFigureMeansSomething = true;
#endif

// The plug-ins loaded together in each cycle, in this order.
struct PluginSet {
  const char* name;
  std::vector<std::string> files;
  friend void PrintTo(const PluginSet& set, std::ostream* out) { *out << set.name; }
};

class LoadCycleTest : public ::testing::TestWithParam<PluginSet> {
 protected:
  Host& host() { return Host::Instance(); }
};

TEST_P(LoadCycleTest, LoadsRunsAndUnloadsAHundredTimes) {
  const std::vector<std::string>& files = GetParam().files;
  emu::GameFolder folder;
  uint64_t afterWarmUp = 0;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    std::vector<emu::PluginId> plugins;
    {
      GameSession session(folder.Path());
      for (const std::string& file : files) plugins.push_back(session.Load(file).Id());
      host().World().inVehicle = host().World().vehicleStopped = true;
      host().RunFrame(0);
      ASSERT_TRUE(host().RunFrameWhenWaitEnds().scriptRan);
      host().SendKey(KeyRelease(33));
      host().SendKey(KeyRelease(123));
      for (int frame = 0; frame < 5; ++frame) host().RunFrame();
      for (const emu::PluginId plugin : plugins) {
        const emu::PluginTally tally = host().Tally(plugin);
        ASSERT_GT(tally.textsDrawn + tally.brakeLightsSet, 0u) << host().PluginName(plugin) << " showed nothing";
      }
    }  // the game ends: every plug-in unloads, the last loaded first
    for (const emu::PluginId plugin : plugins) {
      size_t registered = 0, unregistered = 0;
      for (const HostEvent& event : host().Events()) {
        if (event.plugin != plugin) continue;
        registered += event.kind == EventKind::ScriptRegister || event.kind == EventKind::KeyboardRegister;
        unregistered += event.kind == EventKind::ScriptUnregister || event.kind == EventKind::KeyboardUnregister;
      }
      ASSERT_EQ(registered, 2u) << host().PluginName(plugin);
      ASSERT_EQ(unregistered, 2u) << host().PluginName(plugin);
    }
    ASSERT_TRUE(host().KeyboardHandlers().empty()) << "a keyboard callback stayed registered after the game ended";
    ASSERT_TRUE(host().Violations().empty()) << host().Violations().front();
    if (cycle == kWarmUpCycles) afterWarmUp = emu::CommittedMemoryBytes();
  }
  const uint64_t atEnd = emu::CommittedMemoryBytes();
  ASSERT_GT(afterWarmUp, 0u) << "the system tells nothing of the process's memory: this test would prove nothing";
  std::printf("%s: %d cycles, memory %llu KiB after %d, %llu KiB at the end\n", GetParam().name, kCycles,
              static_cast<unsigned long long>(afterWarmUp / 1024), kWarmUpCycles,
              static_cast<unsigned long long>(atEnd / 1024));
  if (kMemoryFigureMeansSomething) {
    EXPECT_LE(atEnd, afterWarmUp + kGrowthAllowed) << "the process grew by " << (atEnd - afterWarmUp) / 1024 << " KiB";
  }
}

// Each alone, and both in one game as players run them.
INSTANTIATE_TEST_SUITE_P(Plugins, LoadCycleTest,
                         ::testing::Values(PluginSet{"Clock", {TARQUEL_CLOCK_PLUGIN}},
                                           PluginSet{"HaltGlimmer", {TARQUEL_HALTGLIMMER_PLUGIN}},
                                           PluginSet{"Both", {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarquel::test
