// Playing a scenario with plug-ins in a game, frame by frame.
#include "emulator/scenarios/scenario_player.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>

#include "emulator/scenarios/expectations.h"
#include "emulator/scenarios/transcript_writers.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// The given plug-in of that name (any case), if any.
std::optional<std::filesystem::path> GivenPlugin(const ScenarioCast& cast, const std::string& name) {
  for (const std::filesystem::path& plugin : cast.plugins)
    if (text::SameName(GameSession::PluginName(plugin), name)) return plugin;
  return std::nullopt;
}

// "no plug-in named Tarquel Clok is played here (played: Tarquel Clock, Tarquel HaltGlimmer); did
// you mean Tarquel Clock?"
std::string NotGiven(const ScenarioCast& cast, const std::string& name) {
  std::string names, nearest;
  size_t nearestDistance = SIZE_MAX;
  for (const std::filesystem::path& plugin : cast.plugins) {
    const std::string given = GameSession::PluginName(plugin);
    names += (names.empty() ? "" : ", ") + given;
    const size_t distance = text::EditDistance(text::Lower(given), text::Lower(name));
    if (distance < nearestDistance) nearestDistance = distance, nearest = given;
  }
  std::string message =
      "no plug-in named " + name + " is played here (played: " + (names.empty() ? "none" : names) + ")";
  // A name a few letters off is a slip; one far off is another plug-in, which the list names.
  if (!nearest.empty() && nearestDistance <= std::max<size_t>(2, name.size() / 4))
    message += "; did you mean " + nearest + "?";
  return message;
}

// The steps as played: the scenario's own, and, when it loads nothing itself, a load of every
// given plug-in at 0 ms after the settings it writes before anything else.
std::vector<ScenarioStep> StepsToPlay(const Scenario& scenario, const ScenarioCast& cast) {
  std::vector<ScenarioStep> steps = scenario.steps;
  if (scenario.loadsItself) return steps;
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

void CheckScenario(const Scenario& scenario, const ScenarioCast& cast) {
  std::set<std::string> loaded;
  for (const ScenarioStep& step : StepsToPlay(scenario, cast)) {
    const std::string name = text::Lower(step.plugin);
    switch (step.kind) {
      case ScenarioStep::Kind::Settings:
      case ScenarioStep::Kind::NoSettings:
        // Settings for a plug-in that is not played would be written and never read.
        if (!GivenPlugin(cast, step.plugin)) throw ScenarioError(step.line, NotGiven(cast, step.plugin));
        if (cast.folder != nullptr && !cast.folder->Throwaway())
          throw ScenarioError(step.line, "this would replace asi/" + step.plugin + ".ini in the game folder " +
                                             cast.folder->Path().string() +
                                             "; play a scenario that writes settings in a throwaway folder "
                                             "(without --game-folder)");
        break;
      case ScenarioStep::Kind::Load:
        if (!GivenPlugin(cast, step.plugin)) throw ScenarioError(step.line, NotGiven(cast, step.plugin));
        if (!loaded.insert(name).second) throw ScenarioError(step.line, step.plugin + " is loaded already here");
        break;
      case ScenarioStep::Kind::Unload:
        if (!GivenPlugin(cast, step.plugin)) throw ScenarioError(step.line, NotGiven(cast, step.plugin));
        if (loaded.erase(name) == 0) throw ScenarioError(step.line, step.plugin + " is not loaded here");
        break;
      case ScenarioStep::Kind::Keys:
      case ScenarioStep::Kind::World:
      case ScenarioStep::Kind::RealClock:
      case ScenarioStep::Kind::Expect: break;
    }
  }
}

int PlayScenario(const Scenario& scenario, const ScenarioCast& cast, std::ostream& out, std::ostream& problems,
                 bool trace, Host::Keep keep, WineReadingNoteTeller* notes) {
  GameSession session(cast.folder->Path(), scenario.startTick.value_or(GameSession::kDefaultStartTick));
  Host& host = session.host();
  host.SetKeep(keep);
  if (scenario.realClockAtStart) host.SetRealClock(*scenario.realClockAtStart);
  const uint32_t base = host.Tick();
  ScreenChangeWriter changes(out, host, base);
  TraceWriter tracer(out, host, base);
  if (trace) {
    host.SetEventObserver([&](const HostEvent& event) { tracer.Event(event); });
    host.SetFrameObserver([&](const FrameRecord& frame) { tracer.Frame(frame); });
  } else {
    host.SetFrameObserver([&](const FrameRecord& frame) { changes.Frame(frame); });
  }
  ExpectationCheck expectations(scenario.file, base, problems);

  // Frames run every 16 ms from 0 ms; a step happens after the frames before its time, with the
  // tick at its time, so a key is as old as it would be when the next frame reads it, and an
  // expectation is checked against the frame a step at its time would first affect.
  uint32_t nextFrame = 0;
  auto runFrame = [&] {
    host.SetTick(base + nextFrame);
    nextFrame += Host::kFrameMs;
    const FrameRecord& frame = host.RunFrame(0);
    if (expectations.AnyDue()) expectations.Frame(frame, host.World());
  };
  auto runFramesBefore = [&](uint32_t ms) {
    while (nextFrame < ms) runFrame();
    host.SetTick(base + ms);
  };

  std::vector<PluginId> played;  // every load, unloaded or not
  int status = 0;
  const std::vector<ScenarioStep> steps = StepsToPlay(scenario, cast);
  for (const ScenarioStep& step : steps) {
    runFramesBefore(step.atMs);
    if (step.kind == ScenarioStep::Kind::Expect) {
      expectations.Due(step);
      continue;
    }
    if (trace)
      tracer.Note(step.what);
    else
      changes.Note(step.what);
    switch (step.kind) {
      case ScenarioStep::Kind::Settings: cast.folder->WriteSettings(step.plugin + ".ini", step.content); break;
      case ScenarioStep::Kind::NoSettings: cast.folder->RemoveSettings(step.plugin + ".ini"); break;
      case ScenarioStep::Kind::Load:
        try {
          if (notes != nullptr) notes->BeforeLoad(cast.folder->Path(), step.plugin);
          played.push_back(session.Load(*GivenPlugin(cast, step.plugin)).Id());
        } catch (const PluginLoadError& error) {
          problems << error.what() << "\n";
          status = 2;
        }
        break;
      case ScenarioStep::Kind::Unload:
        if (const PluginLibrary* plugin = session.FindLoaded(step.plugin)) session.Unload(*plugin);
        break;
      case ScenarioStep::Kind::Keys:
        for (const KeyMessage& key : step.keys) host.SendKey(key);
        break;
      case ScenarioStep::Kind::World: ApplyWorldChange(host.World(), step.change, host.Tick(), step.value); break;
      case ScenarioStep::Kind::RealClock: host.SetRealClock(step.value); break;
      case ScenarioStep::Kind::Expect: break;
    }
    if (status != 0) break;
  }
  if (status == 0) {
    runFramesBefore(scenario.endMs);
    // An expectation at the very end is checked against the frame that would come next.
    while (expectations.AnyDue()) runFrame();
  }
  session.UnloadAll();
  host.SetEventObserver(nullptr);
  host.SetFrameObserver(nullptr);
  tracer.Finish();

  for (const std::string& violation : host.Violations()) {
    problems << "violation: " << violation << "\n";
    status = std::max(status, 1);
  }
  if (scenario.expectations > 0 && status != 2) {
    out << scenario.expectations << (scenario.expectations == 1 ? " expectation, " : " expectations, ")
        << expectations.Failed() << " failed\n";
    if (expectations.Failed() > 0) status = std::max(status, 1);
  }
  // A scenario that states what it expects may well expect nothing to show.
  if (status == 0 && scenario.expectations == 0) {
    // By name: a plug-in loaded twice has shown something if either load did.
    std::vector<std::pair<std::string, bool>> showed;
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
      problems << name << " showed nothing all through the scenario: it drew no text and set no brake lights\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace tarquel::emu
