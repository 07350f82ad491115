// Playing a scenario with plug-ins in a game, frame by frame, written out as it happens.
//
// Playing a scenario with plug-ins in a game: frames every 16 ms from 0 ms, each step at its time
// between frames, and what the player would see written as it happens.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "emulator/platform/game_session.h"
#include "emulator/scenarios/scenario_file.h"
#include "emulator/scenarios/wine_reading_notes.h"

namespace tarquel::emu {

// What a scenario is played with: the plug-ins' files, in the order they load, and the folder.
struct ScenarioCast {
  std::vector<std::filesystem::path> plugins;
  const GameFolder* folder = nullptr;
};

// Throws ScenarioError for a step that cannot be played with `cast`, before anything runs: a
// plug-in it loads, unloads or writes settings for that is not among those given (naming the
// nearest), or not loaded at that point, or loaded already; settings written into a folder the
// user named, which would replace the player's own files.
void CheckScenario(const Scenario& scenario, const ScenarioCast& cast);

// Plays the scenario in a new game session in the cast's folder. Writes to `out` what the
// screen shows, changes only, with a note of each step where it happens; with `trace`, every
// host call instead (each frame's screen among them). Writes to `problems` each violation the
// host saw, each expectation that failed, and, in a scenario that expects nothing, each plug-in
// that showed nothing all through; with expectations, ends `out` with "N expectations, M failed".
// Returns 0 when all went well, 1 when anything was written to `problems`, 2 when a plug-in could
// not be loaded. The host keeps only
// the last frame, so any length of play takes the same memory, unless told to keep everything
// (for a test that reads it all afterwards). `notes`, when given, is told of each plug-in as it
// is about to load.
int PlayScenario(const Scenario& scenario, const ScenarioCast& cast, std::ostream& out, std::ostream& problems,
                 bool trace, Host::Keep keep = Host::Keep::LastFrame, WineReadingNoteTeller* notes = nullptr);

}  // namespace tarquel::emu
