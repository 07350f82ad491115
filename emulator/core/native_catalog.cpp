// What the emulated host knows about each native it answers, and how it writes a call.
#include "emulator/core/native_catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tarquel::emu {

std::string HexText(uint64_t value) {
  char text[24] = "0x";
  const std::to_chars_result end = std::to_chars(text + 2, text + sizeof text, value, 16);
  return std::string(text, end.ptr);
}

std::string FloatText(float value) {
  char text[32] = "";
  // Fewer digits than the shortest form that reads back never do, so the search starts there.
  int fewest = 1;
  if (std::isfinite(value)) {
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    fewest =
        static_cast<int>(std::count_if(text, std::find(text, end, 'e'), [](char c) { return c >= '0' && c <= '9'; }));
  }
  for (int digits = fewest; digits <= 9; ++digits) {
    if (std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value)) < 0) return "?";
    if (std::strtof(text, nullptr) == value || value != value) break;
  }
  return text;
}

const std::vector<NativeInfo>& AllNatives() {
  using enum SlotKind;
  static const std::vector<NativeInfo> natives = {
      {native::TextScale, "TEXT_SCALE", {Float, Float}, false},
      {native::TextCentre, "TEXT_CENTRE", {Int}, false},
      {native::TextEdge, "TEXT_EDGE", {Int, Int, Int, Int, Int}, false},
      {native::BeginText, "BEGIN_TEXT", {String}, false},
      {native::AddTextString, "ADD_TEXT_STRING", {String}, false},
      {native::DrawText, "DRAW_TEXT", {Float, Float}, false},
      {native::ClockHours, "CLOCK_HOURS", {}, true},
      {native::ClockMinutes, "CLOCK_MINUTES", {}, true},
      {native::PlayerCharacter, "PLAYER_CHARACTER", {}, true},
      {native::IsInAnyVehicle, "IS_IN_ANY_VEHICLE", {Int, Int}, true},
      {native::VehicleUsing, "VEHICLE_USING", {Int}, true},
      {native::IsVehicleStopped, "IS_VEHICLE_STOPPED", {Int}, true},
      {native::SetBrakeLights, "SET_BRAKE_LIGHTS", {Int, Int}, false},
      {native::IsTrailerAttached, "IS_TRAILER_ATTACHED", {Int}, true},
      {native::VehicleTrailer, "VEHICLE_TRAILER", {Int, OutCell}, true},
  };
  return natives;
}

namespace {

// The catalogue by hash: an open-addressing table at most half full, so that a look-up, made at
// every native call a plug-in begins, takes a probe or two, found or not.
class NativeTable {
 public:
  explicit NativeTable(const std::vector<NativeInfo>& natives) {
    if (natives.size() > kSlots / 2) throw std::logic_error("the native table is too small for the catalogue");
    for (const NativeInfo& info : natives) {
      size_t slot = Home(info.hash);
      while (slots_[slot] != nullptr) slot = (slot + 1) % kSlots;
      slots_[slot] = &info;
    }
  }

  const NativeInfo* Find(uint64_t hash) const {
    for (size_t slot = Home(hash); slots_[slot] != nullptr; slot = (slot + 1) % kSlots)
      if (slots_[slot]->hash == hash) return slots_[slot];
    return nullptr;
  }

 private:
  static constexpr unsigned kSlotBits = 5;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;

  // The hash's bits mixed (Fibonacci hashing), so that hashes alike in their low bits spread too.
  static size_t Home(uint64_t hash) { return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)); }

  std::array<const NativeInfo*, kSlots> slots_{};
};

}  // namespace

const NativeInfo* FindNative(uint64_t hash) {
  static const NativeTable table(AllNatives());
  return table.Find(hash);
}

std::string NativeName(uint64_t hash) {
  const NativeInfo* info = FindNative(hash);
  return info != nullptr ? info->name : "UNKNOWN_NATIVE_" + HexText(hash);
}

namespace {

std::string DescribeSlot(const NativeInfo* info, const NativeCallRecord& call, size_t index) {
  const uint64_t slot = call.slots[index];
  const bool known = info != nullptr && index < info->args.size();
  std::string text;
  if (!known) {
    text = HexText(slot);
  } else {
    switch (info->args[index]) {
      case SlotKind::Int: text = std::to_string(SlotAsInt(slot)); break;
      case SlotKind::Float: text = FloatText(SlotAsFloat(slot)) + "f"; break;
      case SlotKind::String:
        text = index < call.strings.size() && call.strings[index] ? "\"" + *call.strings[index] + "\""
                                                                  : "string@" + HexText(slot);
        break;
      case SlotKind::OutCell: text = "&cell"; break;
    }
    // A value slot whose upper half is not zero was packed wrongly: show the whole slot.
    const bool valueSlot = info->args[index] == SlotKind::Int || info->args[index] == SlotKind::Float;
    if (valueSlot && (slot >> 32) != 0) text += " [slot " + HexText(slot) + "]";
  }
  return text;
}

}  // namespace

std::string DescribeNativeCall(const NativeCallRecord& call) {
  const NativeInfo* info = FindNative(call.hash);
  std::string text = NativeName(call.hash) + "(";
  for (size_t i = 0; i < call.slots.size(); ++i) {
    if (i > 0) text += ", ";
    text += DescribeSlot(info, call, i);
  }
  text += ")";
  if (call.result) text += " -> " + std::to_string(*call.result);
  return text;
}

}  // namespace tarquel::emu
