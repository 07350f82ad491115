// What the emulated host knows about each native it answers.
//
// What the emulated host knows about each native it answers: its name, the kind of every
// argument slot, and whether it has a result. Written independently of the plug-ins' own hash
// list, so that a wrong hash on their side shows up as an unknown native here.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarquel::emu {

enum class SlotKind : uint8_t { Int, Float, String, OutCell };

// The natives this host answers, numbered densely: a call found by its hash once, when it begins,
// is answered by its number, a jump through a table.
enum class NativeId : uint8_t {
  TextScale,
  TextCentre,
  TextEdge,
  BeginText,
  AddTextString,
  DrawText,
  ClockHours,
  ClockMinutes,
  PlayerCharacter,
  IsInAnyVehicle,
  VehicleUsing,
  IsVehicleStopped,
  SetBrakeLights,
  IsTrailerAttached,
  VehicleTrailer,
};

// The most argument slots any native of the catalogue takes: a call keeps that many in place.
inline constexpr size_t kMaxNativeArguments = 5;

struct NativeInfo {
  uint64_t hash;
  const char* name;
  std::span<const SlotKind> args;
  NativeId id;
  bool hasResult;
};

std::span<const NativeInfo> AllNatives();

// The catalogue by hash: an open-addressing table at most half full, so that a look-up, made at
// every native call a plug-in begins, takes a probe or two, found or not. Built by the compiler
// (native_catalog.cpp), so that a look-up checks no guard of a table built at run time, and
// looked up inline.
struct NativesByHash {
  static constexpr unsigned kSlotBits = 5;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;

  // The hash's bits mixed (Fibonacci hashing), so that hashes alike in their low bits spread too.
  static constexpr size_t Home(uint64_t hash) {
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }

  constexpr const NativeInfo* Find(uint64_t hash) const {
    for (size_t slot = Home(hash); slots[slot] != nullptr; slot = (slot + 1) % kSlots)
      if (slots[slot]->hash == hash) return slots[slot];
    return nullptr;
  }

  std::array<const NativeInfo*, kSlots> slots{};
};
extern const NativesByHash kNativesByHash;

// The natives this host answers; nullptr for any other hash.
inline const NativeInfo* FindNative(uint64_t hash) { return kNativesByHash.Find(hash); }

// Emulator-side names of the natives, for scenarios and tests that build or match calls.
namespace native {
inline constexpr uint64_t TextScale = 0x07C837F9A01C34C9;
inline constexpr uint64_t TextCentre = 0xC02F4DBFB51D988B;
inline constexpr uint64_t TextEdge = 0x441603240D202FA6;
inline constexpr uint64_t BeginText = 0x25FBB336DF1804CB;
inline constexpr uint64_t AddTextString = 0x6C188BE134E074AA;
inline constexpr uint64_t DrawText = 0xCD015E5BB0D96A57;
inline constexpr uint64_t ClockHours = 0x25223CA6B4D20B7F;
inline constexpr uint64_t ClockMinutes = 0x13D2B8ADD79640F2;
inline constexpr uint64_t PlayerCharacter = 0xD80958FC74E988A6;
inline constexpr uint64_t IsInAnyVehicle = 0x997ABD671D25CA0B;
inline constexpr uint64_t VehicleUsing = 0x6094AD011A2EA87D;
inline constexpr uint64_t IsVehicleStopped = 0x5721B434AD84D57A;
inline constexpr uint64_t SetBrakeLights = 0x92B35082E0B42F66;
inline constexpr uint64_t IsTrailerAttached = 0xE7CF3C4F9F489F0C;
inline constexpr uint64_t VehicleTrailer = 0x1CDD6BADC297830D;
}  // namespace native

// One native call as the host saw it. Strings are copied when they are pushed, since the
// plug-in's buffer may be reused right after the call.
struct NativeCallRecord {
  uint64_t hash = 0;
  std::vector<uint64_t> slots;
  std::vector<std::optional<std::string>> strings;  // per slot, for string arguments
  std::optional<int32_t> result;                    // what the host put in the low half
};

// Whether the slot holds what an out-cell slot takes: the address of an aligned 64-bit cell.
inline bool IsOutCell(uint64_t slot) { return slot != 0 && slot % alignof(uint64_t) == 0; }
// The slot as a float: its low 32 bits as single-precision bits.
inline float SlotAsFloat(uint64_t slot) { return std::bit_cast<float>(static_cast<uint32_t>(slot)); }
// The slot as a 32-bit integer: its low half, signed.
inline int32_t SlotAsInt(uint64_t slot) { return static_cast<int32_t>(static_cast<uint32_t>(slot)); }

// A readable rendering: "TEXT_SCALE(0.3f, 0.3f)", "IS_VEHICLE_STOPPED(vehicle 0x3B02) -> 1";
// an unknown hash shows as its hex value with raw slots.
std::string DescribeNativeCall(const NativeCallRecord& call);
std::string NativeName(uint64_t hash);
// The shortest text that reads back as the same float: 0.89f shows as "0.89".
std::string FloatText(float value);
// "0x1f": for hashes, slots and handles in messages.
std::string HexText(uint64_t value);

}  // namespace tarquel::emu
