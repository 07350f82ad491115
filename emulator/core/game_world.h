// The small game world behind the natives: the clock, the player, the vehicle, the trailer.
#pragma once

#include <cstdint>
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
WorldAnswer AnswerWorldNative(const GameWorld& world, FrameAsks& asks, uint32_t tick, const NativeInfo& native,
                              std::span<const uint64_t, kMaxNativeArguments> slots);

}  // namespace tarquel::emu
