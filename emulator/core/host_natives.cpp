// The host's natives: one call at a time, on the script context, answered by text or world.
#include <cstring>
#include <optional>
#include <utility>

#include "emulator/core/host.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

namespace {

// Longest string argument the host copies; anything longer is a missing terminator.
constexpr size_t kMaxStringArgument = size_t{64} * 1024;

}  // namespace

void Host::NativeInit(uint64_t hash) {
  Plugin* plugin = Caller();
  if (!OnScriptContext(plugin)) {
    AddViolationOf(plugin, "nativeInit(" + NativeName(hash) + ") outside the script context");
    return;
  }
  if (plugin->callOpen) {
    AddViolationOf(plugin,
                   NativeName(hash) + " was begun inside an unfinished call of " + NativeName(plugin->openCall.hash));
  }
  if (FindNative(hash) == nullptr) AddViolationOf(plugin, "unknown native " + HexText(hash));
  NativeCallRecord& call = plugin->openCall;
  call.hash = hash;
  call.slots.clear();
  call.strings.clear();
  call.result.reset();
  plugin->callOpen = true;
  resultSlot_ = kPoisonedSlot;
}

void Host::NativePush(uint64_t slot) {
  Plugin* plugin = Caller();
  if (!OnScriptContext(plugin)) {
    AddViolationOf(plugin, "nativePush64(" + HexText(slot) + ") outside the script context");
    return;
  }
  if (!plugin->callOpen) {
    AddViolationOf(plugin, "nativePush64(" + HexText(slot) + ") with no call begun");
    return;
  }
  NativeCallRecord& call = plugin->openCall;
  const NativeInfo* info = FindNative(call.hash);
  const size_t index = call.slots.size();
  call.slots.push_back(slot);
  call.strings.emplace_back();
  if (info == nullptr) return;
  if (index >= info->args.size()) {
    AddViolationOf(plugin, NativeName(call.hash) + " was pushed more than its " + std::to_string(info->args.size()) +
                               " arguments");
    return;
  }
  const SlotKind kind = info->args[index];
  if (kind == SlotKind::String) {
    // Copied now: the plug-in may reuse its buffer once the call is over.
    if (slot == 0) {
      AddViolationOf(plugin, NativeName(call.hash) + " was given a null string");
    } else {
      const char* text = reinterpret_cast<const char*>(slot);
      call.strings.back() = std::string(text, strnlen(text, kMaxStringArgument));
    }
  } else if (kind == SlotKind::OutCell && (slot == 0 || slot % alignof(uint64_t) != 0)) {
    AddViolationOf(plugin, NativeName(call.hash) + " was given an out cell that is not an aligned 64-bit cell");
  } else if ((kind == SlotKind::Int || kind == SlotKind::Float) && (slot >> 32) != 0) {
    AddViolationOf(plugin, "argument " + std::to_string(index + 1) + " of " + NativeName(call.hash) +
                               " is not zero-extended: " + HexText(slot));
  }
}

uint64_t* Host::NativeCall() {
  Plugin* plugin = Caller();
  if (!OnScriptContext(plugin)) {
    AddViolationOf(plugin, "nativeCall outside the script context");
    return &resultSlot_;
  }
  if (!plugin->callOpen) {
    AddViolationOf(plugin, "nativeCall with no call begun");
    return &resultSlot_;
  }
  plugin->callOpen = false;
  AnswerNative(*plugin, plugin->openCall);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Native, plugin);
    event.native = plugin->openCall;
    Record(std::move(event));
  }
  return &resultSlot_;
}

void Host::AnswerNative(Plugin& plugin, NativeCallRecord& call) {
  const NativeInfo* info = FindNative(call.hash);
  if (info == nullptr) return;
  if (call.slots.size() != info->args.size()) {
    AddViolationOf(&plugin, NativeName(call.hash) + " takes " + std::to_string(info->args.size()) + " arguments, not " +
                                std::to_string(call.slots.size()));
    return;
  }
  auto text = [&](size_t i) { return call.strings[i].value_or(std::string()); };
  auto fl = [&](size_t i) { return SlotAsFloat(call.slots[i]); };
  TextComposer& composer = plugin.composer;
  Problem problem;
  switch (call.hash) {
    case native::TextScale: problem = composer.SetScale(fl(0), fl(1)); break;
    case native::TextCentre: problem = composer.SetCentre(SlotAsInt(call.slots[0])); break;
    case native::TextEdge: {
      std::vector<int32_t> edge;
      for (uint64_t slot : call.slots) edge.push_back(SlotAsInt(slot));
      problem = composer.SetEdge(std::move(edge));
      break;
    }
    case native::BeginText: problem = composer.Begin(text(0)); break;
    case native::AddTextString: problem = composer.AddString(text(0)); break;
    case native::DrawText: {
      std::optional<ScreenLine> drawn;
      problem = composer.Draw(fl(0), fl(1), drawn);
      if (drawn) {
        drawn->drawnBy = plugin.id;
        CurrentFrame().texts.push_back(std::move(*drawn));
        ++plugin.tally.textsDrawn;
      }
      break;
    }
    default: {
      WorldAnswer answer = AnswerWorldNative(world_, asks_, Tick(), call.hash, call.slots);
      problem = std::move(answer.problem);
      if (info->hasResult) call.result = answer.result;
      for (int32_t handle : answer.brakeLightsSet) {
        CurrentFrame().brakeLightsSet.push_back(handle);
        ++plugin.tally.brakeLightsSet;
      }
      break;
    }
  }
  if (problem) AddViolationOf(&plugin, DescribeNativeCall(call) + ": " + *problem);
  resultSlot_ = call.result ? kResultUpperHalf | static_cast<uint32_t>(*call.result) : kPoisonedSlot;
}

}  // namespace tarquel::emu
