// The host's natives: one call at a time, on the script context, answered by text or world.
#include <array>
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

void OpenNativeCall::Begin(uint64_t nativeHash) {
  hash = nativeHash;
  info = FindNative(nativeHash);
  slots.clear();
  result.reset();
}

NativeCallRecord OpenNativeCall::Record() const {
  NativeCallRecord record;
  record.hash = hash;
  record.slots = slots;
  record.strings.resize(slots.size());
  for (size_t i = 0; info != nullptr && i < slots.size() && i < info->args.size(); ++i)
    if (info->args[i] == SlotKind::String && slots[i] != 0) record.strings[i] = texts[i];
  record.result = result;
  return record;
}

void Host::NativeInit(uint64_t hash) {
  Plugin* plugin = ScriptCaller();
  if (plugin == nullptr) {
    AddViolationOf(Caller(), "nativeInit(" + NativeName(hash) + ") outside the script context");
    return;
  }
  if (plugin->callOpen) {
    AddViolationOf(plugin,
                   NativeName(hash) + " was begun inside an unfinished call of " + NativeName(plugin->openCall.hash));
  }
  OpenNativeCall& call = plugin->openCall;
  call.Begin(hash);
  if (call.info == nullptr) AddViolationOf(plugin, "unknown native " + HexText(hash));
  plugin->callOpen = true;
  resultSlot_ = kPoisonedSlot;
}

void Host::NativePush(uint64_t slot) {
  Plugin* plugin = ScriptCaller();
  if (plugin == nullptr) {
    Refuse(Caller(), [&] { return "nativePush64(" + HexText(slot) + ") outside the script context"; });
    return;
  }
  if (!plugin->callOpen) {
    Refuse(plugin, [&] { return "nativePush64(" + HexText(slot) + ") with no call begun"; });
    return;
  }
  OpenNativeCall& call = plugin->openCall;
  const NativeInfo* info = call.info;
  const size_t index = call.slots.size();
  call.slots.push_back(slot);
  if (info == nullptr) return;
  if (index >= info->args.size()) {
    Refuse(plugin, [&] {
      return NativeName(call.hash) + " was pushed more than its " + std::to_string(info->args.size()) + " arguments";
    });
    return;
  }
  const SlotKind kind = info->args[index];
  if (kind == SlotKind::String) {
    // Copied now: the plug-in may reuse its buffer once the call is over.
    if (call.texts.size() <= index) call.texts.resize(index + 1);
    if (slot == 0) {
      call.texts[index].clear();
      Refuse(plugin, [&] { return NativeName(call.hash) + " was given a null string"; });
    } else {
      const char* text = reinterpret_cast<const char*>(slot);
      call.texts[index].assign(text, strnlen(text, kMaxStringArgument));
    }
  } else if (kind == SlotKind::OutCell && (slot == 0 || slot % alignof(uint64_t) != 0)) {
    Refuse(plugin, [&] { return NativeName(call.hash) + " was given an out cell that is not an aligned 64-bit cell"; });
  } else if ((kind == SlotKind::Int || kind == SlotKind::Float) && (slot >> 32) != 0) {
    Refuse(plugin, [&] {
      return "argument " + std::to_string(index + 1) + " of " + NativeName(call.hash) +
             " is not zero-extended: " + HexText(slot);
    });
  }
}

uint64_t* Host::NativeCall() {
  Plugin* plugin = ScriptCaller();
  if (plugin == nullptr) {
    AddViolationOf(Caller(), "nativeCall outside the script context");
    return &resultSlot_;
  }
  if (!plugin->callOpen) {
    AddViolationOf(plugin, "nativeCall with no call begun");
    return &resultSlot_;
  }
  plugin->callOpen = false;
  AnswerNative(*plugin);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Native, plugin);
    event.native = plugin->openCall.Record();
    Record(std::move(event));
  }
  return &resultSlot_;
}

void Host::AnswerNative(Plugin& plugin) {
  OpenNativeCall& call = plugin.openCall;
  const NativeInfo* info = call.info;
  if (info == nullptr) return;
  if (call.slots.size() != info->args.size()) {
    AddViolationOf(&plugin, NativeName(call.hash) + " takes " + std::to_string(info->args.size()) + " arguments, not " +
                                std::to_string(call.slots.size()));
    return;
  }
  auto fl = [&](size_t i) { return SlotAsFloat(call.slots[i]); };
  TextComposer& composer = plugin.composer;
  Problem problem;
  switch (call.hash) {
    case native::TextScale: problem = composer.SetScale(fl(0), fl(1)); break;
    case native::TextCentre: problem = composer.SetCentre(SlotAsInt(call.slots[0])); break;
    case native::TextEdge: {
      // The catalogue gives the edge native its five values, and their count was checked above.
      std::array<int32_t, 5> edge{};
      for (size_t i = 0; i < edge.size(); ++i) edge[i] = SlotAsInt(call.slots[i]);
      problem = composer.SetEdge(edge);
      break;
    }
    case native::BeginText: problem = composer.Begin(call.texts[0]); break;
    case native::AddTextString: problem = composer.AddString(call.texts[0]); break;
    case native::DrawText: {
      std::optional<ScreenLine> drawn;
      if (!spareLines_.empty()) {
        drawn = std::move(spareLines_.back());
        spareLines_.pop_back();
      }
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
      if (answer.brakeLightsSet) {
        CurrentFrame().brakeLightsSet.push_back(*answer.brakeLightsSet);
        ++plugin.tally.brakeLightsSet;
      }
      break;
    }
  }
  if (problem) AddViolationOf(&plugin, DescribeNativeCall(call.Record()) + ": " + *problem);
  resultSlot_ = call.result ? kResultUpperHalf | static_cast<uint32_t>(*call.result) : kPoisonedSlot;
}

}  // namespace tarquel::emu
