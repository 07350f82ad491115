// The host's natives: one call at a time, on the script context, answered by text or world.
//
// A script makes a dozen native calls a frame, each an init, a push per argument and a call, so
// these three do only their checks on plain data on the way of a call the host takes; whatever
// refuses a call, or records one for a trace or a test, is out of their way, in functions of its
// own.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "emulator/core/host.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

namespace {

// Longest string argument the host copies; anything longer is a missing terminator.
constexpr size_t kMaxStringArgument = size_t{64} * 1024;

// Whether the slot holds what a slot of that kind takes: a value zero-extended from 32 bits, a
// string's address, an aligned 64-bit cell's.
bool SlotFits(SlotKind kind, uint64_t slot) {
  switch (kind) {
    case SlotKind::Int:
    case SlotKind::Float: return (slot >> 32) == 0;
    case SlotKind::String: return slot != 0;
    case SlotKind::OutCell: return IsOutCell(slot);
  }
  return false;
}

}  // namespace

NativeCallRecord OpenNativeCall::Record() const {
  NativeCallRecord record;
  record.hash = hash;
  const size_t kept = std::min(pushed, slots.size());
  record.slots.assign(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(kept));
  if (pushed > slots.size()) record.slots.insert(record.slots.end(), moreSlots.begin(), moreSlots.end());
  record.strings.resize(record.slots.size());
  for (size_t i = 0; info != nullptr && i < record.slots.size() && i < info->args.size(); ++i)
    if (info->args[i] == SlotKind::String && record.slots[i] != 0) record.strings[i] = texts[i];
  record.result = result;
  return record;
}

inline void Host::BeginCall(Plugin& plugin, uint64_t hash) {
  OpenNativeCall& call = plugin.openCall;
  call.Begin(hash);
  plugin.callOpen = true;
  resultSlot_ = kPoisonedSlot;
  if (call.info == nullptr) [[unlikely]]
    Refuse(&plugin, [hash] { return "unknown native " + HexText(hash); });
}

void Host::NativeInit(uint64_t hash) {
  Plugin* const plugin = ScriptCaller();
  if (plugin == nullptr || plugin->callOpen) [[unlikely]]
    return RefuseInit(plugin, hash);
  BeginCall(*plugin, hash);
}

void Host::RefuseInit(Plugin* plugin, uint64_t hash) {
  if (plugin == nullptr) {
    AddViolationOf(Caller(), "nativeInit(" + NativeName(hash) + ") outside the script context");
    return;
  }
  // The unfinished call is told of, and this one begins all the same.
  AddViolationOf(plugin,
                 NativeName(hash) + " was begun inside an unfinished call of " + NativeName(plugin->openCall.hash));
  BeginCall(*plugin, hash);
}

void Host::NativePush(uint64_t slot) {
  Plugin* const plugin = ScriptCaller();
  if (plugin == nullptr || !plugin->callOpen) [[unlikely]]
    return RefusePush(plugin, slot);
  OpenNativeCall& call = plugin->openCall;
  const size_t index = call.pushed++;
  const NativeInfo* const info = call.info;
  if (info == nullptr || index >= info->args.size()) [[unlikely]]
    return PushPastArguments(*plugin, index, slot);
  call.slots[index] = slot;
  const SlotKind kind = info->args[index];
  if (kind == SlotKind::String) return CopyString(*plugin, index, slot);
  if (!SlotFits(kind, slot)) [[unlikely]]
    RefuseSlot(*plugin, index, slot);
}

void Host::CopyString(Plugin& plugin, size_t index, uint64_t slot) {
  // Copied now, into the storage the slot's text had in the call before: the plug-in may change
  // or reuse its buffer once the push is made.
  std::string& text = plugin.openCall.texts[index];
  if (slot == 0) [[unlikely]] {
    text.clear();
    return RefuseSlot(plugin, index, slot);
  }
  const char* chars = reinterpret_cast<const char*>(slot);
  text.clear();
  text.append(chars, strnlen(chars, kMaxStringArgument));
}

void Host::RefusePush(const Plugin* plugin, uint64_t slot) {
  if (plugin == nullptr)
    AddViolationOf(Caller(), "nativePush64(" + HexText(slot) + ") outside the script context");
  else
    AddViolationOf(plugin, "nativePush64(" + HexText(slot) + ") with no call begun");
}

void Host::PushPastArguments(Plugin& plugin, size_t index, uint64_t slot) {
  OpenNativeCall& call = plugin.openCall;
  if (index < call.slots.size()) {
    call.slots[index] = slot;
  } else {
    if (index == call.slots.size()) call.moreSlots.clear();
    call.moreSlots.push_back(slot);
  }
  // An unknown native's slots are kept as they come, for its record; it was refused at its init.
  if (call.info == nullptr) return;
  AddViolationOf(&plugin, NativeName(call.hash) + " was pushed more than its " +
                              std::to_string(call.info->args.size()) + " arguments");
}

void Host::RefuseSlot(const Plugin& plugin, size_t index, uint64_t slot) {
  const OpenNativeCall& call = plugin.openCall;
  switch (call.info->args[index]) {
    case SlotKind::Int:
    case SlotKind::Float:
      AddViolationOf(&plugin, "argument " + std::to_string(index + 1) + " of " + NativeName(call.hash) +
                                  " is not zero-extended: " + HexText(slot));
      break;
    case SlotKind::String: AddViolationOf(&plugin, NativeName(call.hash) + " was given a null string"); break;
    case SlotKind::OutCell:
      AddViolationOf(&plugin, NativeName(call.hash) + " was given an out cell that is not an aligned 64-bit cell");
      break;
  }
}

template <NativeId kNative>
uint64_t* Host::AnswerFromWorld(Plugin& plugin) {
  OpenNativeCall& call = plugin.openCall;
  const WorldAnswer answer = AnswerWorldNative(world_, asks_, Tick(), kNative, call.slots);
  if (call.info->hasResult) {
    call.result = answer.result;
    resultSlot_ = kResultUpperHalf | static_cast<uint32_t>(answer.result);
  }
  if (answer.brakeLightsSet) LightBrakes(plugin, *answer.brakeLightsSet);
  return Answered(plugin, answer.problem);
}

inline uint64_t* Host::Answer(Plugin& plugin, const NativeInfo& info) {
  // Each native its own way, in a function that saves only the registers it needs, or none.
  switch (info.id) {
    case NativeId::TextScale: return SetTextScale(plugin);
    case NativeId::TextCentre: return SetTextCentre(plugin);
    case NativeId::TextEdge: return SetTextEdge(plugin);
    case NativeId::BeginText: return BeginText(plugin);
    case NativeId::AddTextString: return AddTextString(plugin);
    case NativeId::DrawText: return DrawLine(plugin);
    case NativeId::ClockHours: return AnswerFromWorld<NativeId::ClockHours>(plugin);
    case NativeId::ClockMinutes: return AnswerFromWorld<NativeId::ClockMinutes>(plugin);
    case NativeId::PlayerCharacter: return AnswerFromWorld<NativeId::PlayerCharacter>(plugin);
    case NativeId::IsInAnyVehicle: return AnswerFromWorld<NativeId::IsInAnyVehicle>(plugin);
    case NativeId::VehicleUsing: return AnswerFromWorld<NativeId::VehicleUsing>(plugin);
    case NativeId::IsVehicleStopped: return AnswerFromWorld<NativeId::IsVehicleStopped>(plugin);
    case NativeId::SetBrakeLights: return AnswerFromWorld<NativeId::SetBrakeLights>(plugin);
    case NativeId::IsTrailerAttached: return AnswerFromWorld<NativeId::IsTrailerAttached>(plugin);
    case NativeId::VehicleTrailer: return AnswerFromWorld<NativeId::VehicleTrailer>(plugin);
  }
  return &resultSlot_;
}

uint64_t* Host::NativeCall() {
  Plugin* const plugin = ScriptCaller();
  if (plugin == nullptr || !plugin->callOpen) [[unlikely]]
    return RefuseCall(plugin);
  plugin->callOpen = false;
  const OpenNativeCall& call = plugin->openCall;
  if (call.info == nullptr || call.pushed != call.info->args.size() || Recording()) [[unlikely]]
    return AnswerAtLength(*plugin);
  return Answer(*plugin, *call.info);
}

uint64_t* Host::RefuseCall(const Plugin* plugin) {
  if (plugin == nullptr)
    AddViolationOf(Caller(), "nativeCall outside the script context");
  else
    AddViolationOf(plugin, "nativeCall with no call begun");
  return &resultSlot_;
}

uint64_t* Host::AnswerAtLength(Plugin& plugin) {
  const OpenNativeCall& call = plugin.openCall;
  // An unknown native, refused when it began, is answered with nothing: its slot stays poisoned.
  if (call.info != nullptr && call.pushed == call.info->args.size()) {
    Answer(plugin, *call.info);
  } else if (call.info != nullptr) {
    AddViolationOf(&plugin, NativeName(call.hash) + " takes " + std::to_string(call.info->args.size()) +
                                " arguments, not " + std::to_string(call.pushed));
  }
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Native, &plugin);
    event.native = call.Record();
    Record(std::move(event));
  }
  return &resultSlot_;
}

uint64_t* Host::RefuseAnswer(const Plugin& plugin, const std::string& rule) {
  AddViolationOf(&plugin, DescribeNativeCall(plugin.openCall.Record()) + ": " + rule);
  return &resultSlot_;
}

// The text natives have no result: their slot stays as their init poisoned it.

inline uint64_t* Host::Answered(const Plugin& plugin, const Problem& problem) {
  if (problem) [[unlikely]]
    return RefuseAnswer(plugin, *problem);
  return &resultSlot_;
}

uint64_t* Host::SetTextScale(Plugin& plugin) {
  const auto& slots = plugin.openCall.slots;
  return Answered(plugin, plugin.composer.SetScale(SlotAsFloat(slots[0]), SlotAsFloat(slots[1])));
}

uint64_t* Host::SetTextCentre(Plugin& plugin) {
  return Answered(plugin, plugin.composer.SetCentre(SlotAsInt(plugin.openCall.slots[0])));
}

uint64_t* Host::SetTextEdge(Plugin& plugin) {
  // The catalogue gives the edge native its five values, and their count was checked.
  const auto& slots = plugin.openCall.slots;
  std::array<int32_t, 5> edge{};
  for (size_t i = 0; i < edge.size(); ++i) edge[i] = SlotAsInt(slots[i]);
  return Answered(plugin, plugin.composer.SetEdge(edge));
}

uint64_t* Host::BeginText(Plugin& plugin) { return Answered(plugin, plugin.composer.Begin(plugin.openCall.texts[0])); }

uint64_t* Host::AddTextString(Plugin& plugin) {
  return Answered(plugin, plugin.composer.AddString(plugin.openCall.texts[0]));
}

inline ScreenLine& Host::NextLine(FrameRecord& frame) {
  if (linesDrawn_ == frame.texts.size()) {
    if (spareLines_.empty()) {
      frame.texts.emplace_back();
    } else {
      frame.texts.push_back(std::move(spareLines_.back()));
      spareLines_.pop_back();
    }
  }
  return frame.texts[linesDrawn_];
}

uint64_t* Host::DrawLine(Plugin& plugin) {
  const OpenNativeCall& call = plugin.openCall;
  Problem problem;
  FrameRecord& frame = CurrentFrame();
  // Over the line the frame before drew at this place, when only the last frame is kept.
  const bool overLineBefore = keep_ == Keep::LastFrame && linesDrawn_ < linesBefore_;
  ScreenLine& line = NextLine(frame);
  const TextComposer::Drawn drawn =
      plugin.composer.Draw(SlotAsFloat(call.slots[0]), SlotAsFloat(call.slots[1]), line, problem);
  if (drawn != TextComposer::Drawn::Nothing) {
    showsAsBefore_ =
        showsAsBefore_ && overLineBefore && drawn == TextComposer::Drawn::AsItWas && line.drawnBy == plugin.id;
    line.drawnBy = plugin.id;
    ++linesDrawn_;
    ++plugin.tally.textsDrawn;
  }
  return Answered(plugin, problem);
}

void Host::LightBrakes(Plugin& plugin, int32_t vehicle) {
  CurrentFrame().brakeLightsSet.push_back(vehicle);
  ++plugin.tally.brakeLightsSet;
}

}  // namespace tarquel::emu
