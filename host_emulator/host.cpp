/*
 * Emulates the script host that the plug-ins call: it follows each plug-in's phase, checks every
 * host call against that phase and thread, records events and violations, and runs frames on a
 * counted or real clock. The loader moves a plug-in through SetPhase, and the thread-local
 * callingPlugin tells each entry point whose code is calling. In attach, a plug-in registers a
 * script entry and a keyboard callback. RunFrame then resumes each due script in its
 * ScriptContext, and the script's nativeInit, nativePush64 and nativeCall sequence builds up in
 * the plug-in's openCall until AnswerNative turns it into the frame's texts, brake lights and
 * result slot. recordMutex_ guards the records and observers, and keyboardMutex_ guards the
 * keyboard handlers, so keys may arrive from another thread.
 */
#include "host_emulator/host.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "host_emulator/platform_binding.h"
#include "host_emulator/script_context.h"

namespace tarquel::emu {

namespace {

// What a result slot holds before its call has answered, and what the host leaves in the upper
// half of an answered one: a plug-in that reads a stale slot or more than the low 32 bits gets
// nonsense instead of a plausible value.
constexpr uint64_t kPoisonedSlot = 0xBAADF00DBAADF00Dull;
// AnswerNative ORs this over the 32-bit answer, so only the low half of the slot carries the
// value. For example, a result of 5 becomes kResultUpperHalf | 5.
constexpr uint64_t kResultUpperHalf = 0x5EED0000ull << 32;
// Longest string argument the host copies; anything longer is a missing terminator.
constexpr size_t kMaxStringArgument = 64 * 1024;
// Violations kept word for word; a plug-in that breaks a rule in every frame of an hour's play
// must not fill the memory with the same sentence.
constexpr size_t kMaxViolationsKept = 1000;

// The plug-in whose code is calling the host on this thread: set by the loader around static
// initialisation and DllMain, by the host around each keyboard callback, and around each resume
// of a script (which runs on the host's thread).
thread_local PluginId callingPlugin = kNoPlugin;

// Makes calls on this thread `plugin`'s while it lasts.
class CallingAs {
 public:
  // The caller that was set before is saved and put back on exit, so these scopes can nest.
  explicit CallingAs(PluginId plugin) : outer_(callingPlugin) { callingPlugin = plugin; }
  ~CallingAs() { callingPlugin = outer_; }
  CallingAs(const CallingAs&) = delete;
  CallingAs& operator=(const CallingAs&) = delete;

 private:
  PluginId outer_;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Turns the stored address back into the host-typed callback and spreads the KeyMessage over its
// seven arguments.
void CallHostTyped(const void* address, const KeyMessage& m) {
  reinterpret_cast<KeyboardHandlerFn>(const_cast<void*>(address))(m.key, m.repeats, m.scanCode, m.extended, m.altHeld,
                                                                  m.previouslyDown, m.released);
}

}  // namespace

KeyboardHandler HostTypedHandler(KeyboardHandlerFn handler) {
  // A null handler gets no adapter, and its null address makes KeyboardRegister report that no
  // callback was given.
  return {reinterpret_cast<const void*>(handler), handler != nullptr ? CallHostTyped : nullptr};
}

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Loading: return "during static initialisation";
    case Phase::Attaching: return "in DllMain (process attach)";
    case Phase::Running: return "while running";
    case Phase::Detaching: return "in DllMain (process detach)";
    case Phase::Unloaded: return "after unload";
  }
  // Reached only for a value outside the enumerators listed.
  return "?";
}

std::string DescribeEvent(const HostEvent& event) {
  switch (event.kind) {
    case EventKind::ScriptRegister: return "scriptRegister(module, ScriptEntry)";
    case EventKind::ScriptUnregister: return "scriptUnregister(ScriptEntry)";
    case EventKind::KeyboardRegister: return "keyboardHandlerRegister(KeyboardCallback)";
    case EventKind::KeyboardUnregister: return "keyboardHandlerUnregister(KeyboardCallback)";
    case EventKind::Wait: return "scriptWait(" + std::to_string(event.waitMs) + ")";
    case EventKind::Native: return DescribeNativeCall(event.native);
    case EventKind::ProfileInt:
      return "GetPrivateProfileIntA(" + Quoted(event.section) + ", " + Quoted(event.key) + ", " +
             std::to_string(event.defaultInt) + ", " + Quoted(event.fileName) + ") -> " +
             std::to_string(event.resultInt);
    case EventKind::ProfileString:
      return "GetPrivateProfileStringA(" + Quoted(event.section) + ", " + Quoted(event.key) + ", " +
             Quoted(event.defaultText) + ", " + Quoted(event.fileName) + ") -> " + Quoted(event.resultText);
    // "held" is added only to presses, and the repeat count only when it is not 1. For example, an
    // unextended first press of key 33 gives "key pressed: 33".
    case EventKind::Key: {
      const KeyMessage& m = event.keyMessage;
      std::string text = std::string(m.released != 0 ? "key released: " : "key pressed: ") + std::to_string(m.key);
      if (m.scanCode != 0) text += ", scan " + HexText(m.scanCode);
      if (m.extended != 0) text += ", extended";
      if (m.altHeld != 0) text += ", with Alt";
      if (m.released == 0 && m.previouslyDown != 0) text += ", held";
      if (m.repeats != 1) text += ", repeats " + std::to_string(m.repeats);
      return text;
    }
  }
  return "?";
}

// One plug-in as the host knows it, from its load to its unload.
struct Host::Plugin {
  PluginId id = kNoPlugin;
  std::string name;
  Phase phase = Phase::Loading;
  const void* module = nullptr;
  // When set, the first registration call made while still Loading moves the plug-in to Attaching.
  // Registering from static initialisation then passes as attach.
  bool attachAtFirstRegistration = false;

  ScriptEntryFn script = nullptr;
  std::unique_ptr<ScriptContext> context;
  // A waiting script is due again once Tick() - waitStart reaches waitMs. The unsigned subtraction
  // keeps this right when the tick counter wraps.
  bool waiting = false;
  uint32_t waitStart = 0;
  uint32_t waitMs = 0;

  TextComposer composer;
  // True between nativeInit and the nativeCall that answers it.
  bool callOpen = false;
  NativeCallRecord openCall;  // its storage is reused from call to call
  PluginTally tally;
};

Host& Host::Instance() {
  // One host per process, created on first use. The constructor binds it to the platform layer.
  static Host host;
  return host;
}

Host::Host() {
  // If the current path cannot be read, the error is dropped and both directories start empty.
  std::error_code ignored;
  currentDirectory_ = std::filesystem::current_path(ignored).string();
  windowsDirectory_ = currentDirectory_;
  Reset(0);
  BindToPlatform(*this);
}

Host::~Host() = default;

// keep_ always returns to Everything here. callingPlugin is reset only for the calling thread,
// since it is thread-local. Clearing plugins_ destroys every script context.
void Host::Reset(uint32_t startTick, bool realTime) {
  realTime_ = realTime;
  SetTick(startTick);
  keep_ = Keep::Everything;
  hostThread_ = std::this_thread::get_id();
  callingPlugin = kNoPlugin;
  inFrame_ = false;
  framesRun_ = 0;
  world_ = GameWorld{};
  resultSlot_ = kPoisonedSlot;
  {
    std::lock_guard lock(keyboardMutex_);
    keyboards_.clear();
  }
  scripts_.clear();
  plugins_.clear();
  // Held until the function returns, so observers and records are cleared together.
  std::lock_guard lock(recordMutex_);
  eventObserver_ = nullptr;
  frameObserver_ = nullptr;
  events_.clear();
  eventsRecorded_ = 0;
  violations_.clear();
  violationsNotKept_ = 0;
  frames_.clear();
}

void Host::SetEventObserver(std::function<void(const HostEvent&)> observer) {
  std::lock_guard lock(recordMutex_);
  eventObserver_ = std::move(observer);
}

void Host::SetFrameObserver(std::function<void(const FrameRecord&)> observer) {
  std::lock_guard lock(recordMutex_);
  frameObserver_ = std::move(observer);
}

// In real time the system clock is read, and the stored tick_ is not consulted.
uint32_t Host::Tick() const { return realTime_ ? SystemTickMs() : tick_.load(std::memory_order_relaxed); }

void Host::AdvanceTick(uint32_t ms) {
  // In real time, advancing means actually sleeping. Otherwise the counted tick moves forward,
  // wrapping as a uint32_t does.
  if (realTime_)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else
    SetTick(Tick() + ms);
}

// --- the plug-ins' lives ---

PluginId Host::AddPlugin(std::string name) {
  // Ids are indexes into plugins_. Plug-ins are only appended, so an id stays valid until Reset.
  auto plugin = std::make_unique<Plugin>();
  plugin->id = static_cast<PluginId>(plugins_.size());
  plugin->name = std::move(name);
  plugins_.push_back(std::move(plugin));
  return plugins_.back()->id;
}

void Host::SetPhase(PluginId id, Phase phase) {
  Plugin& plugin = *plugins_.at(static_cast<size_t>(id));
  plugin.phase = phase;
  // The loader's phases make this plug-in the caller on this thread. Running and Unloaded clear
  // the caller, because script code is then attributed by ResumeIfDue and Deliver.
  const bool loaderCalls = phase == Phase::Loading || phase == Phase::Attaching || phase == Phase::Detaching;
  callingPlugin = loaderCalls ? id : kNoPlugin;
  // Dropping the context and removing the id from scripts_ means no later frame resumes an
  // unloaded plug-in.
  if (phase == Phase::Unloaded) {
    plugin.context.reset();
    plugin.waiting = false;
    std::erase(scripts_, id);
  }
}

Phase Host::PhaseOf(PluginId id) const { return plugins_.at(static_cast<size_t>(id))->phase; }

void Host::SetModule(PluginId id, const void* module) { plugins_.at(static_cast<size_t>(id))->module = module; }

void Host::SetAttachBeginsAtFirstRegistration(PluginId id) {
  plugins_.at(static_cast<size_t>(id))->attachAtFirstRegistration = true;
}

const std::string& Host::PluginName(PluginId id) const {
  static const std::string none;
  // Any id outside plugins_, including kNoPlugin, gives the empty name.
  return id >= 0 && static_cast<size_t>(id) < plugins_.size() ? plugins_[static_cast<size_t>(id)]->name : none;
}

PluginTally Host::Tally(PluginId id) const { return plugins_.at(static_cast<size_t>(id))->tally; }

Host::Plugin* Host::Caller() const {
  const PluginId id = callingPlugin;
  // Null when this thread's calling plug-in is none or out of range. Entry points treat that as a
  // call from outside any plug-in.
  return id >= 0 && static_cast<size_t>(id) < plugins_.size() ? plugins_[static_cast<size_t>(id)].get() : nullptr;
}

// Script calls count only from inside a running context on the host's thread. A keyboard callback
// or static initialisation fails this test.
bool Host::OnScriptContext(const Plugin* caller) const {
  return caller != nullptr && caller->context && caller->context->Running() &&
         std::this_thread::get_id() == hostThread_;
}

// --- records ---

bool Host::Recording() const { return keep_ == Keep::Everything || eventObserver_ != nullptr; }

HostEvent Host::NewEvent(EventKind kind, const Plugin* plugin) const {
  HostEvent event;
  event.kind = kind;
  event.plugin = plugin != nullptr ? plugin->id : kNoPlugin;
  // An event with no calling plug-in is reported in the Running phase.
  event.phase = plugin != nullptr ? plugin->phase : Phase::Running;
  event.frame = framesRun_;
  event.inFrame = inFrame_;
  event.tick = Tick();
  return event;
}

void Host::Record(HostEvent event) {
  std::lock_guard lock(recordMutex_);
  // Counts every recorded event, even when events_ keeps none. RunFrame uses the difference as the
  // frame's eventCount.
  ++eventsRecorded_;
  if (eventObserver_) eventObserver_(event);
  if (keep_ == Keep::Everything) events_.push_back(std::move(event));
}

void Host::AddViolation(const std::string& what) { AddViolationOf(Caller(), what); }

void Host::AddViolation(PluginId plugin, const std::string& what) {
  AddViolationOf(plugins_.at(static_cast<size_t>(plugin)).get(), what);
}

void Host::AddViolationOf(const Plugin* plugin, const std::string& what) {
  // Produces text such as "Tarquel Clock: nativeCall with no call begun (while running, frame
  // 12)". Past kMaxViolationsKept, violations are only counted.
  std::string where = plugin != nullptr ? PhaseName(plugin->phase) : "outside any plug-in";
  if (framesRun_ > 0) where += ", frame " + std::to_string(framesRun_);
  const std::string whose = plugin != nullptr && !plugin->name.empty() ? plugin->name + ": " : "";
  std::lock_guard lock(recordMutex_);
  if (violations_.size() < kMaxViolationsKept)
    violations_.push_back(whose + what + " (" + where + ")");
  else
    ++violationsNotKept_;
}

std::vector<HostEvent> Host::Events() const {
  std::lock_guard lock(recordMutex_);
  return events_;
}

std::vector<HostEvent> Host::EventsOf(EventKind kind) const {
  std::lock_guard lock(recordMutex_);
  std::vector<HostEvent> matching;
  for (const HostEvent& event : events_)
    if (event.kind == kind) matching.push_back(event);
  return matching;
}

std::vector<HostEvent> Host::EventsIn(const FrameRecord& frame) const {
  std::lock_guard lock(recordMutex_);
  // Both ends are clamped to what events_ holds, so a frame whose events were not kept gives an
  // empty list. For example, firstEvent 10 and eventCount 5 against 12 kept events gives events 10
  // and 11.
  const size_t first = std::min(frame.firstEvent, events_.size());
  const size_t last = std::min(frame.firstEvent + frame.eventCount, events_.size());
  return {events_.begin() + static_cast<std::ptrdiff_t>(first), events_.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::vector<std::string> Host::Violations() const {
  std::lock_guard lock(recordMutex_);
  std::vector<std::string> all = violations_;
  // Violations beyond the limit appear as one closing line, "and N more violations".
  if (violationsNotKept_ > 0) all.push_back("and " + std::to_string(violationsNotKept_) + " more violations");
  return all;
}

// --- frames ---

const FrameRecord& Host::RunFrame(uint32_t elapsedMs) {
  // Scripts resume on this thread, and OnScriptContext compares against hostThread_. A frame run
  // elsewhere would fail every script call.
  if (std::this_thread::get_id() != hostThread_) throw std::logic_error("frames run on the host's thread");
  AdvanceTick(elapsedMs);
  size_t recordedBefore = 0;
  {
    std::lock_guard lock(recordMutex_);
    // In LastFrame mode only the newest frame record is kept. events_ is not trimmed here.
    if (keep_ == Keep::LastFrame) frames_.clear();
    FrameRecord frame;
    // Pre-increment makes the first frame after Reset number 1.
    frame.index = ++framesRun_;
    frame.tick = Tick();
    // Only meaningful while events are kept, because EventsIn indexes events_ with it.
    frame.firstEvent = events_.size();
    frames_.push_back(std::move(frame));
    recordedBefore = eventsRecorded_;
  }
  inFrame_ = true;
  // asks_ starts empty each frame and is handed to AnswerWorldNative for every world native in it.
  asks_ = FrameAsks{};
  // A copy: nothing a script does may change who runs in this frame.
  const std::vector<PluginId> due = scripts_;
  for (PluginId id : due) ResumeIfDue(*plugins_[static_cast<size_t>(id)]);
  inFrame_ = false;
  // After all scripts have run, a plug-in left between nativeInit and nativeCall is reported and
  // its call dropped. Each composer then closes its frame.
  for (const std::unique_ptr<Plugin>& plugin : plugins_) {
    if (plugin->callOpen) {
      AddViolationOf(plugin.get(), "the frame ended inside an unfinished call of " + NativeName(plugin->openCall.hash));
      plugin->callOpen = false;
    }
    plugin->composer.EndFrame();
  }
  // The observer is copied under the lock and called outside it, so it may use the host's record
  // accessors.
  std::function<void(const FrameRecord&)> observer;
  {
    std::lock_guard lock(recordMutex_);
    CurrentFrame().eventCount = eventsRecorded_ - recordedBefore;
    observer = frameObserver_;
  }
  if (observer) observer(CurrentFrame());
  return CurrentFrame();
}

void Host::ResumeIfDue(Plugin& plugin) {
  if (plugin.script == nullptr || plugin.phase != Phase::Running) return;
  // The first frame after registration creates the context and starts the script at once. After
  // that, a script runs only while it waits and its wait has passed. For example, waitStart 1000
  // with waitMs 500 stays put at tick 1496 and runs at 1504.
  if (!plugin.context) {
    plugin.context = std::make_unique<ScriptContext>(plugin.script);
  } else if (!plugin.waiting || Tick() - plugin.waitStart < plugin.waitMs) {
    return;
  }
  plugin.waiting = false;
  // Marks the frame as one in which a script ran. TraceWriter leaves out frames where this stays
  // false.
  CurrentFrame().scriptRan = true;
  {
    CallingAs as(plugin.id);
    plugin.context->Resume();
  }
  // A returned entry leaves waiting false, so its context is never resumed again.
  if (plugin.context->EntryReturned()) AddViolationOf(&plugin, "the script entry returned; it must never return");
}

const FrameRecord& Host::RunFrameWhenWaitEnds() {
  // The frame advances exactly to the nearest end of a wait, or by 0 ms if one has already passed.
  // For example, 300 and 120 ms left give RunFrame(120). With no script waiting, it runs one
  // normal frame.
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
  // A length that is not a whole number of frames runs one frame more. For example, 40 ms with 16
  // ms frames runs three frames, at 0, 16 and 32.
  for (uint32_t passed = 0; passed < ms; passed += kFrameMs) RunFrame(kFrameMs);
}

const FrameRecord& Host::LastFrame() const {
  // Throws before the first frame and after each Reset.
  if (frames_.empty()) throw std::logic_error("no frame has run yet");
  return frames_.back();
}

// --- keyboard ---

void Host::Deliver(const std::pair<PluginId, KeyboardHandler>& handler, const KeyMessage& m) {
  // The key is recorded under the receiving plug-in. The calls its callback makes are then
  // attributed to that plug-in through CallingAs.
  const Plugin* plugin = plugins_[static_cast<size_t>(handler.first)].get();
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Key, plugin);
    event.keyMessage = m;
    Record(std::move(event));
  }
  CallingAs as(handler.first);
  handler.second.call(handler.second.address, m);
}

bool Host::SendKey(const KeyMessage& message) {
  // Held while the callbacks run, so that none is unregistered (and unmapped) under a delivery.
  std::lock_guard lock(keyboardMutex_);
  for (const auto& handler : keyboards_) Deliver(handler, message);
  // True when at least one handler received the key.
  return !keyboards_.empty();
}

// Delivers from a fresh thread and waits for it to finish. Any script call from a callback then
// fails OnScriptContext because of the thread test.
bool Host::SendKeyFromOtherThread(const KeyMessage& message) {
  bool delivered = false;
  std::thread sender([&] { delivered = SendKey(message); });
  sender.join();
  return delivered;
}

std::vector<KeyboardHandler> Host::KeyboardHandlers() const {
  std::lock_guard lock(keyboardMutex_);
  std::vector<KeyboardHandler> handlers;
  for (const auto& [plugin, handler] : keyboards_) handlers.push_back(handler);
  return handlers;
}

// --- registration ---

void Host::ScriptRegister(const void* module, ScriptEntryFn entry) {
  // Each check below reports on its own, so one call can raise several violations. The event is
  // recorded either way. Only the first non-null entry is kept and scheduled, and a second one
  // never replaces it.
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "scriptRegister outside process attach");
    return;
  }
  if (plugin->phase == Phase::Loading && plugin->attachAtFirstRegistration) plugin->phase = Phase::Attaching;
  if (plugin->phase != Phase::Attaching) AddViolationOf(plugin, "scriptRegister outside process attach");
  // Compared with the module the loader gave through SetModule.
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
  }
}

void Host::ScriptUnregister(ScriptEntryFn entry) {
  // The entry is removed from scripts_ only when it matches the registered one. A mismatch is
  // reported and changes nothing.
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
  }
}

void Host::KeyboardRegister(KeyboardHandler handler) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "keyboardHandlerRegister outside process attach");
    return;
  }
  if (plugin->phase == Phase::Loading && plugin->attachAtFirstRegistration) plugin->phase = Phase::Attaching;
  if (plugin->phase != Phase::Attaching) AddViolationOf(plugin, "keyboardHandlerRegister outside process attach");
  if (handler.address == nullptr) AddViolationOf(plugin, "keyboardHandlerRegister was given no callback");
  bool twice = false;
  {
    std::lock_guard lock(keyboardMutex_);
    // One callback per plug-in. The test for an existing one and the insertion happen under one
    // lock, so two threads cannot both add one.
    twice = std::ranges::any_of(keyboards_, [&](const auto& entry) { return entry.first == plugin->id; });
    if (!twice && handler.address != nullptr) keyboards_.emplace_back(plugin->id, handler);
  }
  if (twice) AddViolationOf(plugin, "a keyboard callback was registered twice");
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::KeyboardRegister, plugin);
    event.function = handler.address;
    Record(std::move(event));
  }
}

void Host::KeyboardUnregister(const void* handlerAddress) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "keyboardHandlerUnregister outside process detach");
    return;
  }
  if (plugin->phase != Phase::Detaching) AddViolationOf(plugin, "keyboardHandlerUnregister outside process detach");
  size_t removed = 0;
  {
    std::lock_guard lock(keyboardMutex_);
    // Matched on both the plug-in and the address, so a plug-in can only remove its own callback.
    removed = std::erase_if(keyboards_, [&](const auto& entry) {
      return entry.first == plugin->id && entry.second.address == handlerAddress;
    });
  }
  if (handlerAddress == nullptr || removed == 0)
    AddViolationOf(plugin, "keyboardHandlerUnregister of a callback that is not registered");
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::KeyboardUnregister, plugin);
    event.function = handlerAddress;
    Record(std::move(event));
  }
}

// --- the script's calls ---

void Host::ScriptWait(uint32_t ms) {
  Plugin* plugin = Caller();
  if (!OnScriptContext(plugin)) {
    AddViolationOf(plugin, "scriptWait(" + std::to_string(ms) + ") outside the script context");
    return;
  }
  // The open call stays open, so the frame's end reports it once more.
  if (plugin->callOpen)
    AddViolationOf(plugin, "scriptWait inside an unfinished call of " + NativeName(plugin->openCall.hash));
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Wait, plugin);
    event.waitMs = ms;
    Record(std::move(event));
  }
  // Suspend hands control back to the Resume in ResumeIfDue. The script continues after it once a
  // later frame finds the wait over.
  plugin->waitStart = Tick();
  plugin->waitMs = ms;
  plugin->waiting = true;
  plugin->context->Suspend();
}

void Host::NativeInit(uint64_t hash) {
  Plugin* plugin = Caller();
  if (!OnScriptContext(plugin)) {
    AddViolationOf(plugin, "nativeInit(" + NativeName(hash) + ") outside the script context");
    return;
  }
  // A new nativeInit drops the unfinished call and starts again.
  if (plugin->callOpen) {
    AddViolationOf(plugin,
                   NativeName(hash) + " was begun inside an unfinished call of " + NativeName(plugin->openCall.hash));
  }
  // An unknown native is still begun and collected, but it gets no answer.
  if (FindNative(hash) == nullptr) AddViolationOf(plugin, "unknown native " + HexText(hash));
  NativeCallRecord& call = plugin->openCall;
  call.hash = hash;
  call.slots.clear();
  call.strings.clear();
  call.result.reset();
  plugin->callOpen = true;
  // Until the call is answered, a plug-in that reads the slot sees the poison value.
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
  // Every push adds both a slot and an empty string entry, so strings[i] always lines up with
  // slots[i]. Extra arguments are kept unchecked, and AnswerNative reports the count.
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
      // The copy stops at the first terminator or at kMaxStringArgument bytes.
      call.strings.back() = std::string(text, strnlen(text, kMaxStringArgument));
    }
  } else if (kind == SlotKind::OutCell && (slot == 0 || slot % alignof(uint64_t) != 0)) {
    AddViolationOf(plugin, NativeName(call.hash) + " was given an out cell that is not an aligned 64-bit cell");
  } else if ((kind == SlotKind::Int || kind == SlotKind::Float) && (slot >> 32) != 0) {
    AddViolationOf(plugin, "argument " + std::to_string(index + 1) + " of " + NativeName(call.hash) +
                               " is not zero-extended: " + HexText(slot));
  }
}

// Every plug-in gets the same shared slot, which holds its answer until the next nativeInit or
// answer. A failed call returns the slot unchanged.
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
  // The call is closed and answered before the event is built, so the recorded call carries its
  // result.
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
  // An unknown native, or a wrong argument count, leaves the slot poisoned from nativeInit.
  if (info == nullptr) return;
  if (call.slots.size() != info->args.size()) {
    AddViolationOf(&plugin, NativeName(call.hash) + " takes " + std::to_string(info->args.size()) + " arguments, not " +
                                std::to_string(call.slots.size()));
    return;
  }
  // Gives "" for a slot whose string was not copied, such as a null string.
  auto text = [&](size_t i) { return call.strings[i].value_or(std::string()); };
  auto fl = [&](size_t i) { return SlotAsFloat(call.slots[i]); };
  TextComposer& composer = plugin.composer;
  std::string error;
  // Text natives go to the plug-in's own composer. Every other native is answered from world_,
  // with this frame's asks_.
  switch (call.hash) {
    case native::TextScale: error = composer.SetScale(fl(0), fl(1)); break;
    case native::TextCentre: error = composer.SetCentre(SlotAsInt(call.slots[0])); break;
    case native::TextEdge: {
      std::vector<int32_t> edge;
      for (uint64_t slot : call.slots) edge.push_back(SlotAsInt(slot));
      error = composer.SetEdge(std::move(edge));
      break;
    }
    case native::BeginText: error = composer.Begin(text(0)); break;
    case native::AddTextString: error = composer.AddString(text(0)); break;
    case native::DrawText: {
      std::optional<DrawnText> drawn;
      error = composer.Draw(fl(0), fl(1), drawn);
      // The composer yields a text only when the draw completes one. It then goes to the frame and
      // to the plug-in's tally.
      if (drawn) {
        drawn->plugin = plugin.id;
        CurrentFrame().texts.push_back(std::move(*drawn));
        ++plugin.tally.textsDrawn;
      }
      break;
    }
    default: {
      WorldAnswer answer = AnswerWorldNative(world_, asks_, call.hash, call.slots);
      error = answer.error;
      // A result is kept only for natives whose NativeInfo says they return one.
      if (info->hasResult) call.result = answer.result;
      for (int32_t handle : answer.brakeLightsSet) {
        CurrentFrame().brakeLightsSet.push_back(handle);
        ++plugin.tally.brakeLightsSet;
      }
      break;
    }
  }
  if (!error.empty()) AddViolationOf(&plugin, DescribeNativeCall(call) + ": " + error);
  // A result of 7 becomes kResultUpperHalf | 7, and -1 becomes kResultUpperHalf | 0xFFFFFFFF. A
  // call with no result leaves the poison value.
  resultSlot_ = call.result ? kResultUpperHalf | static_cast<uint32_t>(*call.result) : kPoisonedSlot;
}

// --- settings ---

uint32_t Host::ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  // The value comes from ReadProfileInt and is returned unchanged. The event is attributed to the
  // current caller, which may be none, and null arguments are recorded as "".
  const uint32_t result = ReadProfileInt(*this, section, key, defaultValue, fileName);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ProfileInt, Caller());
    event.section = section != nullptr ? section : "";
    event.key = key != nullptr ? key : "";
    event.fileName = fileName != nullptr ? fileName : "";
    event.defaultInt = defaultValue;
    event.resultInt = result;
    Record(std::move(event));
  }
  return result;
}

uint32_t Host::ProfileString(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                             const char* fileName) {
  const uint32_t result = ReadProfileString(*this, section, key, defaultValue, out, size, fileName);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ProfileString, Caller());
    event.section = section != nullptr ? section : "";
    event.key = key != nullptr ? key : "";
    event.fileName = fileName != nullptr ? fileName : "";
    event.defaultText = defaultValue != nullptr ? defaultValue : "";
    // `result` is used as the length of what was written to `out`. With no buffer or a zero size,
    // the recorded text is empty.
    event.resultText = out != nullptr && size > 0 ? std::string(out, result) : "";
    Record(std::move(event));
  }
  return result;
}

}  // namespace tarquel::emu
