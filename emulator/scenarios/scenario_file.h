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
//   press KEY, release KEY, tap KEY a key by name (PageUp, F12, A, digit 1, ...) or by code (33,
//                                   code 1), with "with Alt" after it when Alt is held; a tap is
//                                   a press and a release at once. A lone digit is refused: the
//                                   digit key is "digit 1", the code 1 is "code 1"
//   on foot, in vehicle             the player's character
//   vehicle stopped, vehicle moving
//   trailer hitched, trailer unhitched
//   trailer stopped, trailer moving
//   trailer query flag N            what the trailer query reports while one is hitched (1)
//   game clock HH:MM                the game's clock, which runs a game minute every 2 s of play
//   game clock stops, game clock runs
//   real clock HH:MM                the computer's local time, running with play from then on
//   tick starts at N                where the millisecond tick starts; before anything loads
//   run TIME                        let that much time pass
//   repeat N ... end                the steps between, N times; their times are "after" times
//   expect shown TEXT               some line drawn in the first frame at or after the step's
//                                   time holds TEXT (its colour tokens taken out)
//   expect not shown TEXT, expect nothing shown
//   expect brake lights on vehicle, expect brake lights on trailer, expect no brake lights
//
// A scenario that loads nothing itself starts by loading every plug-in it is played with, in
// order, at 0 ms, after the settings written before anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// What an expectation holds the screen to.
enum class Expectation { Shown, NotShown, NothingShown, VehicleLights, TrailerLights, NoLights };

struct ScenarioStep {
  enum class Kind { Settings, NoSettings, Load, Unload, Keys, World, RealClock, Expect };
  Kind kind{};
  uint32_t atMs = 0;                   // from the scenario's start
  int line = 0;                        // in the file
  std::string what;                    // the step as written, without its time: "tap PageUp"
  std::string plugin;                  // Settings, NoSettings, Load, Unload
  std::string content;                 // Settings: the file's bytes
  std::vector<keys::KeyMessage> keys;  // Keys: in order (a tap is two)
  WorldChange change{};                // World
  int32_t value = 0;                   // World; RealClock: minutes since midnight
  Expectation expectation{};           // Expect
  std::string text;                    // Expect: the text shown or not
};

struct Scenario {
  std::string file = "scenario";            // its file, as the user named it, for messages
  std::vector<ScenarioStep> steps;          // in the order they happen
  uint32_t endMs = 0;                       // when it ends: the last step, or the end of a run
  bool loadsItself = false;                 // it has a load step
  std::optional<uint32_t> startTick;        // where the tick starts, when the scenario says
  std::optional<int32_t> realClockAtStart;  // the computer's local time at 0 ms, when the command line says
  size_t expectations = 0;                  // its expect steps, repeats counted
};

// "07:05" (or "7:05") as minutes since midnight; nothing for anything else.
std::optional<int32_t> TimeOfDay(std::string_view text);

// Reads a scenario from its text; throws ScenarioError at the first line it cannot read. A UTF-8
// byte-order mark in front is passed over; a UTF-16 file is refused as such.
Scenario ParseScenario(std::string_view text);

}  // namespace tarquel::emu
