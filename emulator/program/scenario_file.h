// Scenario files: what happens when, in a small text format that anyone can write and play.
//
// One step per line; blank lines and lines starting with '#' are skipped. A step may start with
// a time, "at 3s" (from the scenario's start) or "after 500ms" (from the step before); a step
// without one happens when the step before it did. Times are written in ms or s, with decimals
// for s ("2.5s"), never finer than a millisecond, and a scenario lasts 24 hours at the most.
//
//   load NAME, unload NAME          the plug-in of that name (its file name without extension)
//   settings NAME                   its settings file asi/NAME.ini holds the lines that follow,
//     ...lines of the file...       up to a line "end", as they stand, with CR LF line endings;
//   end                             write it before the plug-in loads for it to read them
//   no settings NAME                no settings file for it
//   press KEY, release KEY, tap KEY a key by name (PageUp, F12, A, ...) or by code (33), with
//                                   "with Alt" after it when Alt is held; a tap is a press
//                                   and a release at once
//   on foot, in vehicle             the player's character
//   vehicle stopped, vehicle moving
//   trailer hitched, trailer unhitched
//   trailer stopped, trailer moving
//   trailer query flag N            what the trailer query reports while one is hitched (1)
//   game clock HH:MM
//   run TIME                        let that much time pass
//   repeat N ... end                the steps between, N times; their times are "after" times
//
// A scenario that loads nothing itself starts by loading every plug-in it is played with, in
// order, at 0 ms, after the settings written before anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/core/game_world.h"
#include "shared/keys/key_message.h"

namespace tarquel::emu {

// A line that cannot be read, or a step that cannot be played: where, and why.
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(int line, const std::string& reason) : std::runtime_error(reason), line_(line), reason_(reason) {}
  int Line() const { return line_; }
  const std::string& Reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

// One change of the world the plug-ins see.
enum class WorldChange {
  OnFoot,
  InVehicle,
  VehicleStopped,
  VehicleMoving,
  TrailerHitched,
  TrailerUnhitched,
  TrailerStopped,
  TrailerMoving,
  TrailerQueryFlag,  // value: the flag
  GameClock,         // value: minutes since midnight
};
void ApplyWorldChange(GameWorld& world, WorldChange change, int32_t value = 0);

struct ScenarioStep {
  enum class Kind { Settings, NoSettings, Load, Unload, Keys, World };
  Kind kind{};
  uint32_t atMs = 0;                   // from the scenario's start
  int line = 0;                        // in the file
  std::string what;                    // the step as written, without its time: "tap PageUp"
  std::string plugin;                  // Settings, NoSettings, Load, Unload
  std::string content;                 // Settings: the file's bytes
  std::vector<keys::KeyMessage> keys;  // Keys: in order (a tap is two)
  WorldChange change{};                // World
  int32_t value = 0;                   // World
};

struct Scenario {
  std::vector<ScenarioStep> steps;  // in the order they happen
  uint32_t endMs = 0;               // when it ends: the last step, or the end of a run
  bool loadsItself = false;         // it has a load step
};

// Reads a scenario from its text; throws ScenarioError at the first line it cannot read.
Scenario ParseScenario(std::string_view text);

}  // namespace tarquel::emu
