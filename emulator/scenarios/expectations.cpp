// A scenario's expectations, checked against the frames they name.
#include "emulator/scenarios/expectations.h"

#include <algorithm>

#include "shared/screen_renderer/colour_tokens.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

bool Lit(const FrameRecord& frame, int32_t vehicle) {
  // Reports whether the frame set brake lights on that handle.
  return std::ranges::find(frame.brakeLightsSet, vehicle) != frame.brakeLightsSet.end();
}

bool AnyLineHolds(const FrameRecord& frame, const std::string& text) {
  // A line matches if it contains the text anywhere once colour tokens are removed, so "07:05"
  // matches "Game Clock: 07:05".
  return std::ranges::any_of(frame.texts, [&](const ScreenLine& line) {
    return screen::WithoutColourTokens(line.text).find(text) != std::string::npos;
  });
}

}  // namespace

bool FrameMeets(const ScenarioStep& expectation, const FrameRecord& frame, const GameWorld& world) {
  switch (expectation.expectation) {
    case Expectation::Shown: return AnyLineHolds(frame, expectation.text);
    case Expectation::NotShown: return !AnyLineHolds(frame, expectation.text);
    case Expectation::NothingShown: return frame.texts.empty();
    case Expectation::VehicleLights: return Lit(frame, world.vehicle);
    case Expectation::TrailerLights: return Lit(frame, world.trailer);
    case Expectation::NoLights: return frame.brakeLightsSet.empty();
  }
  // Reached only for a value outside the listed cases, and such an expectation never passes.
  return false;
}

std::string ScreenSeen(const FrameRecord& frame, const GameWorld& world) {
  std::string seen;
  auto add = [&](const std::string& part) { seen += (seen.empty() ? "" : ", ") + part; };
  for (const ScreenLine& line : frame.texts)
    add(text::Quoted(text::Escaped(screen::WithoutColourTokens(line.text), 100)));
  // Handles that are neither the world's vehicle nor its trailer are shown by number.
  for (int32_t handle : frame.brakeLightsSet) {
    if (handle == world.vehicle)
      add("brake lights on the vehicle");
    else if (handle == world.trailer)
      add("brake lights on the trailer");
    else
      add("brake lights on " + std::to_string(handle));
  }
  return seen.empty() ? "(nothing)" : seen;
}

ExpectationCheck::ExpectationCheck(std::string file, uint32_t baseTick, std::ostream& problems)
    : file_(std::move(file)), baseTick_(baseTick), problems_(problems) {}

// Only a pointer is kept, so the step must outlive this check until the next Frame call.
void ExpectationCheck::Due(const ScenarioStep& expectation) { due_.push_back(&expectation); }

void ExpectationCheck::Frame(const FrameRecord& frame, const GameWorld& world) {
  // Each due expectation is checked against this one frame only and then dropped; a miss is
  // reported, never retried on later frames.
  for (const ScenarioStep* expectation : due_) {
    ++checked_;
    if (FrameMeets(*expectation, frame, world)) continue;
    ++failed_;
    // Drops the leading "expect " from the step as written, leaving for example "shown Game Clock:
    // 07:05".
    const std::string what = expectation->what.substr(expectation->what.find(' ') + 1);
    problems_ << file_ << ":" << expectation->line << ": expected " << what << " at +" << frame.tick - baseTick_
              << " ms (frame " << frame.index << "); the screen showed: " << ScreenSeen(frame, world) << "\n";
  }
  due_.clear();
}

}  // namespace tarquel::emu
