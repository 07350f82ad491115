// The small game world's answers to the natives that are not text.
#include "emulator/core/game_world.h"

#include <string>

namespace tarquel::emu {

// Restarts the minute count at `tick`, zero milliseconds into its minute, and leaves `running` as
// it was: a stopped clock set to 510 reads 08:30 until it runs again.
void GameClock::Set(int32_t minutes, uint32_t tick) {
  minutesAtBase = minutes;
  baseTick = tick;
  msIntoMinute = 0;
}

void GameClock::Stop(uint32_t tick) {
  if (!running) return;
  // The part-minute is taken before minutesAtBase moves, and MinutesAt still sees a running clock,
  // so `running` is cleared last: stopped 4500 ms after baseTick, it keeps 500 ms.
  msIntoMinute = (tick - baseTick) % kMsPerGameMinute;
  minutesAtBase = MinutesAt(tick);
  running = false;
}

void GameClock::Run(uint32_t tick) {
  if (running) return;
  // Backdates the base by the part-minute kept: run again at tick 10000 with 500 kept, the base is
  // 9500, so the next minute turns at 11500.
  baseTick = tick - msIntoMinute;
  running = true;
}

void ApplyWorldChange(GameWorld& world, WorldChange change, uint32_t tick, int32_t value) {
  switch (change) {
    case WorldChange::OnFoot: world.inVehicle = false; break;
    case WorldChange::InVehicle: world.inVehicle = true; break;
    case WorldChange::VehicleStopped: world.vehicleStopped = true; break;
    case WorldChange::VehicleMoving: world.vehicleStopped = false; break;
    case WorldChange::TrailerHitched:
      world.trailerAttached = true;
      // The trailer takes the vehicle's motion at the moment it is hitched; later vehicle changes
      // leave it as it is.
      world.trailerStopped = world.vehicleStopped;
      break;
    case WorldChange::TrailerUnhitched: world.trailerAttached = false; break;
    case WorldChange::TrailerStopped: world.trailerStopped = true; break;
    case WorldChange::TrailerMoving: world.trailerStopped = false; break;
    case WorldChange::TrailerQueryFlag: world.trailerQueryFlag = value; break;
    case WorldChange::GameClock: world.clock.Set(value, tick); break;
    case WorldChange::GameClockStops: world.clock.Stop(tick); break;
    case WorldChange::GameClockRuns: world.clock.Run(tick); break;
  }
}

namespace world_rules {

void Breaks(WorldAnswer& answer, const char* rule) { answer.problem = rule; }

void UnknownHandle(WorldAnswer& answer, const char* what, int32_t handle) {
  // For example "no vehicle has the handle 42".
  answer.problem = std::string("no ") + what + " has the handle " + std::to_string(handle);
}

void NotAnswered(WorldAnswer& answer, NativeId native) {
  // The native's name is looked up by the id's value in AllNatives(), so the id must lie within
  // it.
  answer.problem = std::string("the world does not answer ") + AllNatives()[static_cast<size_t>(native)].name;
}

}  // namespace world_rules

}  // namespace tarquel::emu
