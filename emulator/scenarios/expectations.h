// A scenario's expectations, checked against the frames they name, and how a failure reads.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/core/host.h"
#include "emulator/scenarios/scenario_file.h"

namespace tarquel::emu {

// Whether the frame meets an expect step, in the world it was drawn in (which handles are the
// vehicle and the trailer). Text is matched against each line with its colour tokens taken out.
bool FrameMeets(const ScenarioStep& expectation, const FrameRecord& frame, const GameWorld& world);

// What a frame showed, as a failure names it: "Game Clock: 07:05", brake lights on the vehicle;
// "(nothing)" for a frame that showed nothing.
std::string ScreenSeen(const FrameRecord& frame, const GameWorld& world);

// The expectations of one play: each becomes due at its time and is checked against the next
// frame that runs. A failure is written to `problems` at once, in the shape
//   FILE:LINE: expected shown Game Clock: 07:05 at +2000 ms (frame 126); the screen showed: ...
// and play goes on.
class ExpectationCheck {
 public:
  ExpectationCheck(std::string file, uint32_t baseTick, std::ostream& problems);
  void Due(const ScenarioStep& expectation);
  // Checks every expectation due against the frame that has just run.
  void Frame(const FrameRecord& frame, const GameWorld& world);
  bool AnyDue() const { return !due_.empty(); }
  size_t Checked() const { return checked_; }
  size_t Failed() const { return failed_; }

 private:
  std::string file_;
  uint32_t baseTick_;
  std::ostream& problems_;
  std::vector<const ScenarioStep*> due_;
  size_t checked_ = 0;
  size_t failed_ = 0;
};

}  // namespace tarquel::emu
