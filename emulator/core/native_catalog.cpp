// What the emulated host knows about each native it answers, and how it writes a call.
#include "emulator/core/native_catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tarquel::emu {

// 24 characters hold "0x", the at most 16 hex digits of a 64-bit value and room to spare; to_chars
// writes lowercase digits without leading zeros, so 31 gives "0x1f" and 0 gives "0x0".
std::string HexText(uint64_t value) {
  char text[24] = "0x";
  const std::to_chars_result end = std::to_chars(text + 2, text + sizeof text, value, 16);
  return std::string(text, end.ptr);
}

// The search runs from the digit count of the shortest scientific form up to 9, and nine
// significant digits are enough for any float to read back. For 0.89f the scientific form is
// "8.9e-01", so the search starts at 2 digits, and "0.89" reads back equal on the first try.
std::string FloatText(float value) {
  char text[32] = "";
  size_t length = 0;
  // Fewer digits than the shortest form that reads back never do, so the search starts there.
  int fewest = 1;
  if (std::isfinite(value)) {
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    fewest =
        static_cast<int>(std::count_if(text, std::find(text, end, 'e'), [](char c) { return c >= '0' && c <= '9'; }));
  }
  // Written as printf's %.*g writes it, without printf's own cost; read back the same way.
  for (int digits = fewest; digits <= 9; ++digits) {
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    // A buffer too small to hold the text makes the whole result "?".
    if (written.ec != std::errc()) return "?";
    length = static_cast<size_t>(written.ptr - text);
    float back = 0;
    std::from_chars(text, written.ptr, back);
    // NaN never equals itself, so the second test ends the search at its first try; an infinity
    // keeps `fewest` at 1 and reads back equal as "inf".
    if (back == value || value != value) break;
  }
  return std::string(text, length);
}

namespace {

// Each native's argument kinds, in push order.
template <SlotKind... kinds>
constexpr std::array<SlotKind, sizeof...(kinds)> kArgs{kinds...};

using enum SlotKind;
// Each entry's place in the array must equal its NativeId, which the first static_assert below
// checks; the last field says whether the native has a result.
constexpr NativeInfo kNatives[] = {
    {native::TextScale, "TEXT_SCALE", kArgs<Float, Float>, NativeId::TextScale, false},
    {native::TextCentre, "TEXT_CENTRE", kArgs<Int>, NativeId::TextCentre, false},
    {native::TextEdge, "TEXT_EDGE", kArgs<Int, Int, Int, Int, Int>, NativeId::TextEdge, false},
    {native::BeginText, "BEGIN_TEXT", kArgs<String>, NativeId::BeginText, false},
    {native::AddTextString, "ADD_TEXT_STRING", kArgs<String>, NativeId::AddTextString, false},
    {native::DrawText, "DRAW_TEXT", kArgs<Float, Float>, NativeId::DrawText, false},
    {native::ClockHours, "CLOCK_HOURS", kArgs<>, NativeId::ClockHours, true},
    {native::ClockMinutes, "CLOCK_MINUTES", kArgs<>, NativeId::ClockMinutes, true},
    {native::PlayerCharacter, "PLAYER_CHARACTER", kArgs<>, NativeId::PlayerCharacter, true},
    {native::IsInAnyVehicle, "IS_IN_ANY_VEHICLE", kArgs<Int, Int>, NativeId::IsInAnyVehicle, true},
    {native::VehicleUsing, "VEHICLE_USING", kArgs<Int>, NativeId::VehicleUsing, true},
    {native::IsVehicleStopped, "IS_VEHICLE_STOPPED", kArgs<Int>, NativeId::IsVehicleStopped, true},
    {native::SetBrakeLights, "SET_BRAKE_LIGHTS", kArgs<Int, Int>, NativeId::SetBrakeLights, false},
    {native::IsTrailerAttached, "IS_TRAILER_ATTACHED", kArgs<Int>, NativeId::IsTrailerAttached, true},
    {native::VehicleTrailer, "VEHICLE_TRAILER", kArgs<Int, OutCell>, NativeId::VehicleTrailer, true},
};

// The host answers by number what it found by hash: each entry must sit at its own number.
constexpr bool NumberedInOrder() {
  for (size_t i = 0; i < std::size(kNatives); ++i)
    if (static_cast<size_t>(kNatives[i].id) != i) return false;
  return true;
}
static_assert(NumberedInOrder(), "each native's entry sits at its own number");

constexpr bool ArgumentsFitACall() {
  for (const NativeInfo& info : kNatives)
    if (info.args.size() > kMaxNativeArguments) return false;
  return true;
}
static_assert(ArgumentsFitACall(), "kMaxNativeArguments is the most arguments any native takes");

// Linear probing over 32 slots, at most half full, so every probe run reaches an empty slot. Find
// follows the same sequence and stops at the first empty slot, so each entry stays reachable; of
// two entries with the same hash, Find returns the one inserted first.
constexpr NativesByHash TableOfNatives() {
  static_assert(std::size(kNatives) <= NativesByHash::kSlots / 2, "the native table is too small for the catalogue");
  NativesByHash table;
  for (const NativeInfo& info : kNatives) {
    size_t slot = NativesByHash::Home(info.hash);
    while (table.slots[slot] != nullptr) slot = (slot + 1) % NativesByHash::kSlots;
    table.slots[slot] = &info;
  }
  return table;
}

}  // namespace

// constinit makes the table a constant built before any code runs, so a look-up never depends on
// the order in which files are initialised.
constinit const NativesByHash kNativesByHash = TableOfNatives();

std::span<const NativeInfo> AllNatives() { return kNatives; }

std::string NativeName(uint64_t hash) {
  const NativeInfo* info = FindNative(hash);
  return info != nullptr ? info->name : "UNKNOWN_NATIVE_" + HexText(hash);
}

namespace {

// A slot past the native's argument list, or any slot of an unknown native, shows as raw hex. A
// string slot shows its copied text in quotes, or "string@" and the pointer when no text was
// recorded.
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
    // An Int slot 0x100000005 shows as "5 [slot 0x100000005]", because only the low half is read
    // as the value.
    if (valueSlot && (slot >> 32) != 0) text += " [slot " + HexText(slot) + "]";
  }
  return text;
}

}  // namespace

std::string DescribeNativeCall(const NativeCallRecord& call) {
  const NativeInfo* info = FindNative(call.hash);
  std::string text = NativeName(call.hash) + "(";
  // Every pushed slot is shown, including those past the native's declared arguments.
  for (size_t i = 0; i < call.slots.size(); ++i) {
    if (i > 0) text += ", ";
    text += DescribeSlot(info, call, i);
  }
  text += ")";
  // " -> " and the value are added only when the host answered with a result.
  if (call.result) text += " -> " + std::to_string(*call.result);
  return text;
}

}  // namespace tarquel::emu
