// The host's scripts: registered at attach, run frame by frame, each until it waits again.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <thread>

#include "emulator/core/host.h"
#include "emulator/core/host_platform.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

namespace {

// The lights of two frames, a handle or two: compared in place, where comparing the lists would
// call out to compare their bytes.
bool SameLights(const std::vector<int32_t>& some, const std::vector<int32_t>& others) {
  if (some.size() != others.size()) return false;
  for (size_t i = 0; i < some.size(); ++i)
    if (some[i] != others[i]) return false;
  return true;
}

}  // namespace

inline size_t Host::StartFrameRecord() {
  linesDrawn_ = 0;
  showsAsBefore_ = true;
  if (keep_ == Keep::LastFrame && !frames_.empty()) {
    // The one record kept is reused, and the lines of the frame before stay in it for this frame's
    // lines to be drawn over, so that a long play allocates nothing frame after frame. The other
    // fields are set below.
    if (frames_.size() > 1) [[unlikely]]
      frames_.erase(frames_.begin(), frames_.end() - 1);
    FrameRecord& frame = frames_.back();
    frame.scriptRan = false;
    linesBefore_ = frame.texts.size();
    std::swap(lightsBefore_, frame.brakeLightsSet);
    frame.brakeLightsSet.clear();
    frame.showsAsBefore = false;
    frame.eventCount = 0;
  } else {
    frames_.emplace_back();
    linesBefore_ = 0;
    lightsBefore_.clear();
  }
  FrameRecord& frame = frames_.back();
  frame.index = ++framesRun_;
  frame.tick = Tick();
  if (keep_ == Keep::LastFrame) {
    // Nothing is added to the events kept while only the last frame is, so they need no lock.
    frame.firstEvent = events_.size();
    return eventsRecorded_.load(std::memory_order_relaxed);
  }
  // A key delivered from another thread may be recorded meanwhile: the frame's events start after
  // those recorded before it, by the list and by the count alike.
  std::lock_guard lock(recordMutex_);
  frame.firstEvent = events_.size();
  return eventsRecorded_.load(std::memory_order_relaxed);
}

inline bool Host::Due(const Plugin& plugin) const {
  if (plugin.script == nullptr || plugin.phase != Phase::Running) return false;
  // A script runs first in the first frame after its plug-in is running.
  return !plugin.context || (plugin.waiting && Tick() - plugin.waitStart >= plugin.waitMs);
}

inline void Host::Resume(Plugin& plugin) {
  if (!plugin.context) plugin.context = Platform().NewScriptContext(plugin.script);
  plugin.waiting = false;
  CurrentFrame().scriptRan = true;
  const uint64_t turn = (scriptTurn_.load(std::memory_order_relaxed) >> 32) + 1;
  scriptTurn_.store(turn << 32 | static_cast<uint32_t>(plugin.id + 1), std::memory_order_relaxed);
  runningScript_ = &plugin;
  plugin.context->Resume();
  runningScript_ = nullptr;
  scriptTurn_.store(turn << 32, std::memory_order_relaxed);
  if (plugin.context->EntryReturned()) [[unlikely]]
    AddViolationOf(&plugin, "the script entry returned; it must never return");
}

const FrameRecord& Host::RunFrame(uint32_t elapsedMs) {
  if (std::this_thread::get_id() != hostThread_) throw std::logic_error("frames run on the host's thread");
  AdvanceTick(elapsedMs);
  const size_t recordedBefore = StartFrameRecord();
  inFrame_ = true;
  asks_ = FrameAsks{};
  // A copy, taken again only once the list has changed: nothing a script does may change who runs
  // in this frame.
  if (scriptsChanged_) [[unlikely]] {
    dueScripts_ = scripts_;
    scriptsChanged_ = false;
  }
  for (PluginId id : dueScripts_) {
    Plugin& plugin = *plugins_[static_cast<size_t>(id)];
    if (Due(plugin)) Resume(plugin);
  }
  inFrame_ = false;
  for (const std::unique_ptr<Plugin>& plugin : plugins_) {
    if (plugin->callOpen) [[unlikely]] {
      AddViolationOf(plugin.get(), "the frame ended inside an unfinished call of " + NativeName(plugin->openCall.hash));
      plugin->callOpen = false;
    }
    plugin->composer.EndFrame();
  }
  FrameRecord& frame = CurrentFrame();
  if (frame.texts.size() > linesDrawn_) [[unlikely]]
    SpareLinesNotDrawnOver(frame);
  // Told line by line as each was drawn over the last frame's (DrawLine) when only that is kept;
  // the rest here.
  frame.showsAsBefore = keep_ == Keep::LastFrame ? showsAsBefore_ && linesDrawn_ == linesBefore_ &&
                                                       SameLights(frame.brakeLightsSet, lightsBefore_)
                                                 : ShowsAsFrameBefore(frame);
  frame.eventCount = eventsRecorded_.load(std::memory_order_relaxed) - recordedBefore;
  if (frameObserver_) frameObserver_(frame);
  return frame;
}

void Host::SpareLinesNotDrawnOver(FrameRecord& frame) {
  // The lines of the frame before that this frame did not draw over lend their storage to the
  // lines of frames to come.
  while (frame.texts.size() > linesDrawn_) {
    spareLines_.push_back(std::move(frame.texts.back()));
    frame.texts.pop_back();
  }
}

bool Host::ShowsAsFrameBefore(const FrameRecord& frame) const {
  if (frames_.size() < 2) return frame.texts.empty() && frame.brakeLightsSet.empty();
  const FrameRecord& before = frames_[frames_.size() - 2];
  return frame.texts == before.texts && frame.brakeLightsSet == before.brakeLightsSet;
}

const FrameRecord& Host::RunFrameWhenWaitEnds() {
  std::optional<uint32_t> soonest;
  for (PluginId id : scripts_) {
    const Plugin& plugin = *plugins_[static_cast<size_t>(id)];
    if (!plugin.context || !plugin.waiting) continue;
    const uint32_t passed = Tick() - plugin.waitStart;
    const uint32_t left = passed < plugin.waitMs ? plugin.waitMs - passed : 0;
    soonest = std::min(soonest.value_or(left), left);
  }
  return RunFrame(soonest.value_or(kFrameMs));
}

void Host::RunFor(uint32_t ms) {
  for (uint32_t passed = 0; passed < ms; passed += kFrameMs) RunFrame(kFrameMs);
}

Host::ScriptTurn Host::RunningScript() const {
  const uint64_t turn = scriptTurn_.load(std::memory_order_relaxed);
  return {static_cast<uint32_t>(turn >> 32), static_cast<PluginId>(static_cast<uint32_t>(turn)) - 1};
}

const FrameRecord& Host::LastFrame() const {
  if (frames_.empty()) throw std::logic_error("no frame has run yet");
  return frames_.back();
}

// --- registration ---

void Host::ScriptRegister(const void* module, ScriptEntryFn entry) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "scriptRegister outside process attach");
    return;
  }
  if (plugin->phase == Phase::Loading && plugin->attachAtFirstRegistration) plugin->phase = Phase::Attaching;
  if (plugin->phase != Phase::Attaching) AddViolationOf(plugin, "scriptRegister outside process attach");
  if (module != plugin->module) AddViolationOf(plugin, "scriptRegister was given another module than DllMain received");
  if (entry == nullptr) AddViolationOf(plugin, "scriptRegister was given no script entry");
  if (plugin->script != nullptr) AddViolationOf(plugin, "a script entry was registered twice");
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ScriptRegister, plugin);
    event.module = module;
    event.function = reinterpret_cast<const void*>(entry);
    Record(std::move(event));
  }
  if (plugin->script == nullptr && entry != nullptr) {
    plugin->script = entry;
    scripts_.push_back(plugin->id);
    scriptsChanged_ = true;
  }
}

void Host::ScriptUnregister(ScriptEntryFn entry) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "scriptUnregister outside process detach");
    return;
  }
  if (plugin->phase != Phase::Detaching) AddViolationOf(plugin, "scriptUnregister outside process detach");
  if (plugin->script == nullptr || entry != plugin->script)
    AddViolationOf(plugin, "scriptUnregister of an entry that is not registered");
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ScriptUnregister, plugin);
    event.function = reinterpret_cast<const void*>(entry);
    Record(std::move(event));
  }
  if (plugin->script != nullptr && entry == plugin->script) {
    plugin->script = nullptr;
    std::erase(scripts_, plugin->id);
    scriptsChanged_ = true;
  }
}

void Host::ScriptWait(uint32_t ms) {
  Plugin* const plugin = ScriptCaller();
  if (plugin == nullptr) [[unlikely]]
    return Refuse(Caller(), [ms] { return "scriptWait(" + std::to_string(ms) + ") outside the script context"; });
  if (plugin->callOpen) [[unlikely]]
    Refuse(plugin, [plugin] { return "scriptWait inside an unfinished call of " + NativeName(plugin->openCall.hash); });
  if (Recording()) [[unlikely]]
    RecordWait(*plugin, ms);
  plugin->waitStart = Tick();
  plugin->waitMs = ms;
  plugin->waiting = true;
  plugin->context->Suspend();
}

void Host::RecordWait(const Plugin& plugin, uint32_t ms) {
  HostEvent event = NewEvent(EventKind::Wait, &plugin);
  event.waitMs = ms;
  Record(std::move(event));
}

}  // namespace tarquel::emu
