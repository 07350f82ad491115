// The small game world behind the natives: the clock, the player, the vehicle, the trailer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/core/native_catalog.h"
#include "shared/text/problem.h"

namespace tarquel::emu {

// The game's clock, as the game runs it: one game minute for every 2000 ms of play, from 12:00
// unless it is set, and still while it is stopped. What it reads is a function of the host's tick.
struct GameClock {
  static constexpr uint32_t kMsPerGameMinute = 2000;
  static constexpr int32_t kMinutesPerDay = 24 * 60;

  int32_t minutesAtBase = 12 * 60;  // minutes since midnight at baseTick
  uint32_t baseTick = 0;            // the tick at which it read minutesAtBase, to the millisecond
  bool running = true;
  uint32_t msIntoMinute = 0;  // while stopped: how far into its minute it stopped

  // Minutes since midnight at `tick`.
  int32_t MinutesAt(uint32_t tick) const;
  void Set(int32_t minutes, uint32_t tick);
  void Stop(uint32_t tick);
  void Run(uint32_t tick);
};

struct GameWorld {
  GameClock clock;
  // When set, the clock natives answer these instead of what the clock reads: any value a game
  // might give, sense or not.
  std::optional<int32_t> clockHoursAnswer;
  std::optional<int32_t> clockMinutesAnswer;

  int32_t playerCharacter = 0x2A01;
  // When set, the player's character is asked for more than once in a frame and gets these
  // answers in turn (the last one from then on), as when the player switches characters in the
  // middle of a frame. Every handle here counts as the player.
  std::vector<int32_t> playerCharacterAnswers;
  bool inVehicle = false;
  int32_t vehicle = 0x3B02;
  bool vehicleStopped = false;

  bool trailerAttached = false;
  // What the trailer query reports as its flag while a trailer is attached; a game may say
  // "attached" and still find no trailer.
  int32_t trailerQueryFlag = 1;
  int32_t trailer = 0x4C03;
  bool trailerStopped = false;
  // The trailer query writes a whole 64-bit cell; only its low half is the handle. The upper
  // half is garbage, so a plug-in that reads more than 32 bits gets a wrong handle.
  uint32_t outCellUpperHalf = 0xDEADBEEF;
};

// One change of the world the plug-ins see, as a scenario step or a live-play key makes it.
enum class WorldChange {
  OnFoot,
  InVehicle,
  VehicleStopped,
  VehicleMoving,
  TrailerHitched,  // it stands or moves as the vehicle towing it does
  TrailerUnhitched,
  TrailerStopped,
  TrailerMoving,
  TrailerQueryFlag,  // value: the flag
  GameClock,         // value: minutes since midnight
  GameClockStops,
  GameClockRuns,
};
// Makes the change at the host's `tick`.
void ApplyWorldChange(GameWorld& world, WorldChange change, uint32_t tick, int32_t value = 0);

// The world's answer to one native call, with the rule the call breaks when it makes no sense in
// this world (a handle it never gave out, a value outside what the native takes).
struct WorldAnswer {
  int32_t result = 0;
  Problem problem;
  std::optional<int32_t> brakeLightsSet;  // the vehicle whose lights this call set
};

// What the world has been asked so far in the current frame.
struct FrameAsks {
  size_t playerCharacter = 0;
};

// Answers a call of a non-text native at the host's `tick`. `slots` are the slots a call holds, the
// native's arguments first, their count already checked.
WorldAnswer AnswerWorldNative(const GameWorld& world, FrameAsks& asks, uint32_t tick, NativeId native,
                              std::span<const uint64_t, kMaxNativeArguments> slots);

// The world's answers and its rules are defined here, inline: the host asks for a dozen answers a
// frame. The words of a rule broken are written out of line (game_world.cpp).

namespace world_rules {

inline bool IsPlayer(const GameWorld& world, int32_t handle) {
  if (world.playerCharacterAnswers.empty()) return handle == world.playerCharacter;
  for (int32_t answer : world.playerCharacterAnswers)
    if (handle == answer) return true;
  return false;
}

inline int32_t PlayerCharacter(const GameWorld& world, FrameAsks& asks) {
  const std::vector<int32_t>& answers = world.playerCharacterAnswers;
  if (answers.empty()) return world.playerCharacter;
  return answers[std::min(asks.playerCharacter++, answers.size() - 1)];
}

inline bool IsTrailer(const GameWorld& world, int32_t handle) {
  return world.trailerAttached && handle == world.trailer;
}

// 0 is the game's "no vehicle": natives take it and answer 0. Any other handle must be one the
// world gave out.
inline bool IsKnownVehicle(const GameWorld& world, int32_t handle) {
  return handle == 0 || (world.inVehicle && handle == world.vehicle) || IsTrailer(world, handle);
}

// The rule a call breaks, set on its answer.
[[gnu::cold, gnu::noinline]] void Breaks(WorldAnswer& answer, const char* rule);
[[gnu::cold, gnu::noinline]] void UnknownHandle(WorldAnswer& answer, const char* what, int32_t handle);
[[gnu::cold, gnu::noinline]] void NotAnswered(WorldAnswer& answer, NativeId native);

}  // namespace world_rules

inline int32_t GameClock::MinutesAt(uint32_t tick) const {
  if (!running) return minutesAtBase;
  const uint32_t passed = (tick - baseTick) / kMsPerGameMinute;
  return static_cast<int32_t>((static_cast<uint32_t>(minutesAtBase) + passed % kMinutesPerDay) % kMinutesPerDay);
}

[[gnu::always_inline]] inline WorldAnswer AnswerWorldNative(const GameWorld& world, FrameAsks& asks, uint32_t tick,
                                                            NativeId native,
                                                            std::span<const uint64_t, kMaxNativeArguments> slots) {
  using namespace world_rules;
  WorldAnswer answer;
  auto arg = [&](size_t i) { return SlotAsInt(slots[i]); };
  switch (native) {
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
      // A cell that is no aligned 64-bit cell was refused as it was pushed, and is not written:
      // through a null one the write would take the emulator down with the plug-in.
      if (answer.result != 0 && IsOutCell(slots[1])) {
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
