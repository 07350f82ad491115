// Playing a scenario with plug-ins in a game, frame by frame.
#include "emulator/program/scenario_player.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "emulator/program/transcript_writers.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// The given plug-in of that name (any case), if any.
std::optional<std::filesystem::path> GivenPlugin(const ScenarioCast& cast, const std::string& name) {
  // Returns the first given path whose plug-in name matches, so when two given files share a name,
  // every load of that name gets the first one.
  for (const std::filesystem::path& plugin : cast.plugins)
    if (text::SameName(GameSession::PluginName(plugin), name)) return plugin;
  return std::nullopt;
}

// Used only in error messages, so the author sees which names were available; "none" covers an
// empty cast.
std::string GivenNames(const ScenarioCast& cast) {
  std::string names;
  for (const std::filesystem::path& plugin : cast.plugins)
    names += (names.empty() ? "" : ", ") + GameSession::PluginName(plugin);
  return names.empty() ? "none" : names;
}

// The steps as played: the scenario's own, and, when it loads nothing itself, a load of every
// given plug-in at 0 ms after the settings it writes before anything else.
std::vector<ScenarioStep> StepsToPlay(const Scenario& scenario, const ScenarioCast& cast) {
  std::vector<ScenarioStep> steps = scenario.steps;
  // A scenario with a load step of its own is played as written, and no automatic loads are added.
  if (scenario.loadsItself) return steps;
  // The loads go before the first step that is not a settings or no-settings step at 0 ms.
  // Settings files written at the start therefore exist before any plug-in loads and reads them.
  // For example, "settings A ... end" then "at 1s tap F12" puts the loads between the two. When
  // every step is such a step, the loads go at the end.
  auto first = std::ranges::find_if(steps, [](const ScenarioStep& step) {
    return step.atMs > 0 || (step.kind != ScenarioStep::Kind::Settings && step.kind != ScenarioStep::Kind::NoSettings);
  });
  std::vector<ScenarioStep> loads;
  for (const std::filesystem::path& plugin : cast.plugins) {
    ScenarioStep load;
    load.kind = ScenarioStep::Kind::Load;
    load.plugin = GameSession::PluginName(plugin);
    load.what = "load " + load.plugin;
    loads.push_back(std::move(load));
  }
  steps.insert(first, loads.begin(), loads.end());
  return steps;
}

}  // namespace

// Walks the steps exactly as PlayScenario will play them, so a scenario is refused before anything
// is written or loaded.
void CheckScenario(const Scenario& scenario, const ScenarioCast& cast) {
  // Holds the lowercased names of the plug-ins loaded so far, so "load A" then "unload a" count as
  // the same plug-in.
  std::set<std::string> loaded;
  for (const ScenarioStep& step : StepsToPlay(scenario, cast)) {
    const std::string name = text::Lower(step.plugin);
    switch (step.kind) {
      case ScenarioStep::Kind::Settings:
      case ScenarioStep::Kind::NoSettings:
        // A folder that is not throwaway is a real game folder, and writing or removing
        // asi/NAME.ini there is refused. A null folder passes this check.
        if (cast.folder != nullptr && !cast.folder->Throwaway())
          throw ScenarioError(step.line, "this would replace asi/" + step.plugin + ".ini in the game folder " +
                                             cast.folder->Path().string() +
                                             "; play a scenario that writes settings in a throwaway folder "
                                             "(without --game-folder)");
        break;
      case ScenarioStep::Kind::Load:
        if (!GivenPlugin(cast, step.plugin))
          throw ScenarioError(step.line, "no plug-in named " + step.plugin +
                                             " was given to play it with (given: " + GivenNames(cast) + ")");
        // insert reports false for a name already present, which means a second load with no
        // unload between.
        if (!loaded.insert(name).second) throw ScenarioError(step.line, step.plugin + " is loaded already here");
        break;
      case ScenarioStep::Kind::Unload:
        if (!GivenPlugin(cast, step.plugin))
          throw ScenarioError(step.line, "no plug-in named " + step.plugin +
                                             " was given to play it with (given: " + GivenNames(cast) + ")");
        // erase returns 0 for a name never loaded, or already unloaded.
        if (loaded.erase(name) == 0) throw ScenarioError(step.line, step.plugin + " is not loaded here");
        break;
      case ScenarioStep::Kind::Keys:
      case ScenarioStep::Kind::World: break;
    }
  }
}

int PlayScenario(const Scenario& scenario, const ScenarioCast& cast, std::ostream& out, std::ostream& problems,
                 bool trace, Host::Keep keep) {
  // cast.folder is dereferenced here, so playing needs a folder even though CheckScenario lets a
  // null one through.
  GameSession session(cast.folder->Path());
  Host& host = session.host();
  host.SetKeep(keep);
  // Step and frame times are offsets from this tick, and the writers get it so they can report
  // times from the scenario's start.
  const uint32_t base = host.Tick();
  ScreenChangeWriter changes(out, host, base);
  TraceWriter tracer(out, host, base);
  // With trace on, every host event and frame goes to the trace; otherwise only frames go to the
  // change writer.
  if (trace) {
    host.SetEventObserver([&](const HostEvent& event) { tracer.Event(event); });
    host.SetFrameObserver([&](const FrameRecord& frame) { tracer.Frame(frame); });
  } else {
    host.SetFrameObserver([&](const FrameRecord& frame) { changes.Frame(frame); });
  }

  // Frames run every 16 ms from 0 ms; a step happens after the frames before its time, with the
  // tick at its time, so a key is as old as it would be when the next frame reads it.
  uint32_t nextFrame = 0;
  // For example, for a step at 40 ms the frames at 0, 16 and 32 run first, and the tick is then
  // set to base+40. A step at exactly 32 ms runs before the frame at 32, which then sees the
  // step's effect.
  auto runFramesBefore = [&](uint32_t ms) {
    for (; nextFrame < ms; nextFrame += Host::kFrameMs) {
      host.SetTick(base + nextFrame);
      host.RunFrame(0);
    }
    host.SetTick(base + ms);
  };

  std::vector<PluginId> played;  // every load, unloaded or not
  int status = 0;
  for (const ScenarioStep& step : StepsToPlay(scenario, cast)) {
    runFramesBefore(step.atMs);
    if (trace)
      tracer.Note(step.what);
    else
      changes.Note(step.what);
    switch (step.kind) {
      case ScenarioStep::Kind::Settings: cast.folder->WriteSettings(step.plugin + ".ini", step.content); break;
      case ScenarioStep::Kind::NoSettings: cast.folder->RemoveSettings(step.plugin + ".ini"); break;
      // Dereferencing GivenPlugin relies on CheckScenario having found the plug-in among the given
      // ones. A failed load is reported, sets status 2, and stops the remaining steps and the
      // closing frames.
      case ScenarioStep::Kind::Load: try { played.push_back(session.Load(*GivenPlugin(cast, step.plugin)).Id());
        } catch (const PluginLoadError& error) {
          problems << error.what() << "\n";
          status = 2;
        }
        break;
      case ScenarioStep::Kind::Unload:
        // An unload of a name that is not loaded is silently skipped here.
        if (const PluginLibrary* plugin = session.FindLoaded(step.plugin)) session.Unload(*plugin);
        break;
      case ScenarioStep::Kind::Keys:
        for (const KeyMessage& key : step.keys) host.SendKey(key);
        break;
      case ScenarioStep::Kind::World: ApplyWorldChange(host.World(), step.change, step.value); break;
    }
    if (status != 0) break;
  }
  // Frames keep running after the last step up to endMs, so a trailing "run" still plays.
  if (status == 0) runFramesBefore(scenario.endMs);
  session.UnloadAll();
  // The observer lambdas hold the writers by reference, and the writers are destroyed before the
  // session that owns the host, so the host must drop them here.
  host.SetEventObserver(nullptr);
  host.SetFrameObserver(nullptr);
  tracer.Finish();

  for (const std::string& violation : host.Violations()) {
    problems << "violation: " << violation << "\n";
    // max keeps a load failure's 2 instead of lowering it to 1.
    status = std::max(status, 1);
  }
  if (status == 0) {
    // By name: a plug-in loaded twice has shown something if either load did.
    std::vector<std::pair<std::string, bool>> showed;
    // Loads are merged by name, so "load A, unload A, load A" passes if either load drew text or
    // set brake lights.
    for (PluginId plugin : played) {
      const PluginTally tally = host.Tally(plugin);
      const bool any = tally.textsDrawn > 0 || tally.brakeLightsSet > 0;
      auto known = std::ranges::find(showed, host.PluginName(plugin), &std::pair<std::string, bool>::first);
      if (known == showed.end())
        showed.emplace_back(host.PluginName(plugin), any);
      else
        known->second = known->second || any;
    }
    for (const auto& [name, any] : showed) {
      if (any) continue;
      // This check runs only when nothing else failed, and each silent plug-in sets status 1.
      problems << name << " showed nothing all through the scenario: it drew no text and set no brake lights\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace tarquel::emu
