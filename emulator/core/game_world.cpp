// The small game world's answers to the natives that are not text.
#include "emulator/core/game_world.h"

#include <algorithm>
#include <cstring>

#include "emulator/core/native_catalog.h"

namespace tarquel::emu {

namespace {

bool IsPlayer(const GameWorld& world, int32_t handle) {
  if (world.playerCharacterAnswers.empty()) return handle == world.playerCharacter;
  for (int32_t answer : world.playerCharacterAnswers)
    if (handle == answer) return true;
  return false;
}

int32_t PlayerCharacter(const GameWorld& world, FrameAsks& asks) {
  const std::vector<int32_t>& answers = world.playerCharacterAnswers;
  if (answers.empty()) return world.playerCharacter;
  return answers[std::min(asks.playerCharacter++, answers.size() - 1)];
}

bool IsTrailer(const GameWorld& world, int32_t handle) { return world.trailerAttached && handle == world.trailer; }

// 0 is the game's "no vehicle": natives take it and answer 0. Any other handle must be one the
// world gave out.
bool IsKnownVehicle(const GameWorld& world, int32_t handle) {
  return handle == 0 || (world.inVehicle && handle == world.vehicle) || IsTrailer(world, handle);
}

// The rules a call breaks, set on its answer by functions of their own, out of the way of the
// answers the world gives a dozen times a frame.
[[gnu::cold, gnu::noinline]] void Breaks(WorldAnswer& answer, const char* rule) { answer.problem = rule; }

[[gnu::cold, gnu::noinline]] void UnknownHandle(WorldAnswer& answer, const char* what, int32_t handle) {
  answer.problem = std::string("no ") + what + " has the handle " + std::to_string(handle);
}

[[gnu::cold, gnu::noinline]] void NotAnswered(WorldAnswer& answer, const NativeInfo& native) {
  answer.problem = std::string("the world does not answer ") + native.name;
}

}  // namespace

int32_t GameClock::MinutesAt(uint32_t tick) const {
  if (!running) return minutesAtBase;
  const uint32_t passed = (tick - baseTick) / kMsPerGameMinute;
  return static_cast<int32_t>((static_cast<uint32_t>(minutesAtBase) + passed % kMinutesPerDay) % kMinutesPerDay);
}

void GameClock::Set(int32_t minutes, uint32_t tick) {
  minutesAtBase = minutes;
  baseTick = tick;
  msIntoMinute = 0;
}

void GameClock::Stop(uint32_t tick) {
  if (!running) return;
  msIntoMinute = (tick - baseTick) % kMsPerGameMinute;
  minutesAtBase = MinutesAt(tick);
  running = false;
}

void GameClock::Run(uint32_t tick) {
  if (running) return;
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

WorldAnswer AnswerWorldNative(const GameWorld& world, FrameAsks& asks, uint32_t tick, const NativeInfo& native,
                              std::span<const uint64_t, kMaxNativeArguments> slots) {
  WorldAnswer answer;
  auto arg = [&](size_t i) { return SlotAsInt(slots[i]); };
  switch (native.id) {
    case NativeId::ClockHours: answer.result = world.clockHoursAnswer.value_or(world.clock.MinutesAt(tick) / 60); break;
    case NativeId::ClockMinutes:
      answer.result = world.clockMinutesAnswer.value_or(world.clock.MinutesAt(tick) % 60);
      break;
    case NativeId::PlayerCharacter: answer.result = PlayerCharacter(world, asks); break;
    case NativeId::IsInAnyVehicle:
      if (!IsPlayer(world, arg(0)))
        UnknownHandle(answer, "character", arg(0));
      else if (arg(1) != 1)
        Breaks(answer, "the vehicle test is always asked with 1");
      answer.result = IsPlayer(world, arg(0)) && world.inVehicle ? 1 : 0;
      break;
    case NativeId::VehicleUsing:
      if (!IsPlayer(world, arg(0))) UnknownHandle(answer, "character", arg(0));
      answer.result = IsPlayer(world, arg(0)) && world.inVehicle ? world.vehicle : 0;
      break;
    case NativeId::IsVehicleStopped:
      if (!IsKnownVehicle(world, arg(0))) UnknownHandle(answer, "vehicle", arg(0));
      if (world.inVehicle && arg(0) == world.vehicle)
        answer.result = world.vehicleStopped ? 1 : 0;
      else if (IsTrailer(world, arg(0)))
        answer.result = world.trailerStopped ? 1 : 0;
      break;
    case NativeId::SetBrakeLights:
      if (!IsKnownVehicle(world, arg(0)) || arg(0) == 0)
        UnknownHandle(answer, "vehicle", arg(0));
      else if (arg(1) != 1)
        Breaks(answer, "brake lights are only ever switched on, with 1");
      else
        answer.brakeLightsSet = arg(0);
      break;
    case NativeId::IsTrailerAttached:
      if (!IsKnownVehicle(world, arg(0))) UnknownHandle(answer, "vehicle", arg(0));
      answer.result = world.inVehicle && arg(0) == world.vehicle && world.trailerAttached ? 1 : 0;
      break;
    case NativeId::VehicleTrailer: {
      if (!IsKnownVehicle(world, arg(0))) UnknownHandle(answer, "vehicle", arg(0));
      const bool towing = world.inVehicle && arg(0) == world.vehicle && world.trailerAttached;
      answer.result = towing ? world.trailerQueryFlag : 0;
      if (answer.result != 0) {
        const uint64_t cell =
            (static_cast<uint64_t>(world.outCellUpperHalf) << 32) | static_cast<uint32_t>(world.trailer);
        std::memcpy(reinterpret_cast<void*>(slots[1]), &cell, sizeof cell);
      }
      break;
    }
    default: NotAnswered(answer, native); break;
  }
  return answer;
}

}  // namespace tarquel::emu
