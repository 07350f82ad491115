// The host's lives and records: plug-ins as they come and go, who is calling, and what was seen.
#include "emulator/core/host.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "emulator/core/host_platform.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

namespace {

// Distinct violations kept; a plug-in that breaks rules in new ways in every frame of an hour's
// play must not fill the memory. One that breaks the same rule again is counted, never kept twice.
constexpr size_t kMaxViolationsKept = 1000;

}  // namespace

// This is the plug-in whose loader calls run on this thread. SetPhase sets it and clears it, and
// Caller falls back to it when no script is running here.
thread_local PluginId callingPlugin = kNoPlugin;
constinit thread_local Host::Plugin* Host::runningScript_ [[gnu::tls_model("initial-exec")]] = nullptr;

// It is built on first use, and its constructor runs Reset, so the host starts at tick 0 with no
// plug-in.
Host& Host::Instance() {
  static Host host;
  return host;
}

Host::Host() {
  std::error_code ignored;
  // On an error the directory is left empty instead of throwing. Bare file names go to the same
  // directory until SetWindowsDirectory changes it.
  currentDirectory_ = std::filesystem::current_path(ignored).string();
  windowsDirectory_ = currentDirectory_;
  Reset(0);
}

Host::~Host() = default;

void Host::Reset(uint32_t startTick, bool realTime) {
  realTime_ = realTime;
  // The tick is set before anything reads it. The clock's base below takes Tick(), which in real
  // time is the system's tick instead.
  SetTick(startTick);
  keep_ = Keep::Everything;
  hostThread_ = std::this_thread::get_id();
  callingPlugin = kNoPlugin;
  inFrame_ = false;
  framesRun_ = 0;
  runningScript_ = nullptr;
  // No script is in the middle of a turn after a reset, so the word the watchdog reads goes back
  // to 0.
  scriptTurn_.store(0, std::memory_order_relaxed);
  world_ = GameWorld{};
  // kClockNotSet makes SetClockTime report nothing, so the plug-ins get the system's clock again.
  clockSetTime_.store(kClockNotSet);
  // The game starts at 12:00 with the play.
  world_.clock.baseTick = Tick();
  resultSlot_ = kPoisonedSlot;
  {
    // Keyboard callbacks have a lock of their own, since messages may be delivered from another
    // thread.
    std::lock_guard lock(keyboardMutex_);
    keyboards_.clear();
  }
  scripts_.clear();
  dueScripts_.clear();
  scriptsChanged_ = false;
  plugins_.clear();
  // This lock is held to the end of Reset, while the records, the observers and the violation
  // counts are all cleared.
  std::lock_guard lock(recordMutex_);
  eventObserver_ = nullptr;
  // With everything kept and no observer, recording_ is true, the same rule that SetKeep and
  // SetEventObserver keep.
  recording_ = true;
  frameObserver_ = nullptr;
  events_.clear();
  eventsRecorded_.store(0, std::memory_order_relaxed);
  violations_.clear();
  violationIndex_.clear();
  violationsNotKept_ = 0;
  frames_.clear();
  spareLines_.clear();
}

void Host::SetKeep(Keep keep) {
  std::lock_guard lock(recordMutex_);
  keep_ = keep;
  // Events are recorded while all of them are kept or an observer wants them. LastFrame with no
  // observer turns recording off.
  recording_ = keep_ == Keep::Everything || eventObserver_ != nullptr;
}

void Host::SetEventObserver(std::function<void(const HostEvent&)> observer) {
  std::lock_guard lock(recordMutex_);
  eventObserver_ = std::move(observer);
  recording_ = keep_ == Keep::Everything || eventObserver_ != nullptr;
}

// It is set without the lock, because frames call it unlocked. It may change only on the host's
// thread, between frames.
void Host::SetFrameObserver(std::function<void(const FrameRecord&)> observer) { frameObserver_ = std::move(observer); }

uint32_t Host::SystemTick() const { return Platform().SystemTickMs(); }

void Host::SetRealClock(int32_t minutesSinceMidnight) {
  clockSetTick_.store(Tick(), std::memory_order_relaxed);
  // The tick is stored before the time, and the time with release ordering: a reader that acquires
  // the time also sees its tick.
  clockSetTime_.store(Platform().TodayAt(minutesSinceMidnight), std::memory_order_release);
}

std::optional<int64_t> Host::SetClockTime() const {
  const int64_t setTime = clockSetTime_.load(std::memory_order_acquire);
  if (setTime == kClockNotSet) return std::nullopt;
  // The set time runs on in whole seconds of tick: set at tick 5000 and read at 8999, it is 3
  // seconds later. The unsigned difference stays right across the tick's wrap.
  return setTime + (Tick() - clockSetTick_.load(std::memory_order_relaxed)) / 1000;
}

void Host::UsePlatform(const HostPlatform& platform) { platform_ = &platform; }

const HostPlatform& Host::Platform() const {
  // It throws until UsePlatform has been called, so a real-time Reset or SetRealClock needs the
  // platform bound first.
  if (platform_ == nullptr) throw std::logic_error("the host runs on no platform yet: take it from BoundHost()");
  return *platform_;
}

// Real time blocks the calling thread.
void Host::WaitRealTime(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// --- the plug-ins' lives ---

PluginId Host::AddPlugin(std::string name) {
  auto plugin = std::make_unique<Plugin>();
  // Ids are indexes into plugins_, given in load order. Unloading never removes an entry, so an id
  // is never reused; only Reset clears the list.
  plugin->id = static_cast<PluginId>(plugins_.size());
  plugin->name = std::move(name);
  plugins_.push_back(std::move(plugin));
  return plugins_.back()->id;
}

void Host::SetPhase(PluginId id, Phase phase) {
  Plugin& plugin = *plugins_.at(static_cast<size_t>(id));
  plugin.phase = phase;
  // Only the loader's phases make this thread's calls the plug-in's. Running and Unloaded clear
  // callingPlugin, even when it named another plug-in.
  const bool loaderCalls = phase == Phase::Loading || phase == Phase::Attaching || phase == Phase::Detaching;
  callingPlugin = loaderCalls ? id : kNoPlugin;
  if (phase == Phase::Unloaded) {
    // An unloaded plug-in loses its context, its wait and its place among the scripts.
    // scriptsChanged_ tells the next frame to take again the scripts that are due.
    plugin.context.reset();
    plugin.waiting = false;
    std::erase(scripts_, id);
    scriptsChanged_ = true;
  }
}

Phase Host::PhaseOf(PluginId id) const { return plugins_.at(static_cast<size_t>(id))->phase; }

void Host::SetModule(PluginId id, const void* module) { plugins_.at(static_cast<size_t>(id))->module = module; }

void Host::SetAttachBeginsAtFirstRegistration(PluginId id) {
  plugins_.at(static_cast<size_t>(id))->attachAtFirstRegistration = true;
}

const std::string& Host::PluginName(PluginId id) const {
  // An unknown id, kNoPlugin among them, gets an empty name rather than the exception that the
  // at() accessors throw.
  static const std::string none;
  return id >= 0 && static_cast<size_t>(id) < plugins_.size() ? plugins_[static_cast<size_t>(id)]->name : none;
}

PluginTally Host::Tally(PluginId id) const { return plugins_.at(static_cast<size_t>(id))->tally; }

Host::Plugin* Host::Caller() const {
  // A script resumed on this thread comes before the loader's plug-in. An id outside plugins_
  // gives nullptr, which means outside any plug-in.
  if (Plugin* script = ScriptCaller()) return script;
  const PluginId id = callingPlugin;
  return id >= 0 && static_cast<size_t>(id) < plugins_.size() ? plugins_[static_cast<size_t>(id)].get() : nullptr;
}

// --- records ---

HostEvent Host::NewEvent(EventKind kind, const Plugin* plugin) const {
  HostEvent event;
  event.kind = kind;
  event.plugin = plugin != nullptr ? plugin->id : kNoPlugin;
  // An event outside any plug-in carries kNoPlugin and the Running phase.
  event.phase = plugin != nullptr ? plugin->phase : Phase::Running;
  event.frame = framesRun_;
  event.inFrame = inFrame_;
  event.tick = Tick();
  return event;
}

void Host::Record(HostEvent event) {
  std::lock_guard lock(recordMutex_);
  // The count grows even when nothing is kept, so that frames can read it without taking the lock.
  eventsRecorded_.fetch_add(1, std::memory_order_relaxed);
  // The observer runs under the lock, one event at a time. It must not record or take recordMutex_
  // itself.
  if (eventObserver_) eventObserver_(event);
  if (keep_ == Keep::Everything) events_.push_back(std::move(event));
}

void Host::AddViolation(const std::string& what) { AddViolationOf(Caller(), what); }

void Host::AddViolation(PluginId plugin, const std::string& what) {
  AddViolationOf(plugins_.at(static_cast<size_t>(plugin)).get(), what);
}

void Host::AddViolationOf(const Plugin* plugin, const std::string& what) {
  const std::string where = plugin != nullptr ? PhaseName(plugin->phase) : "outside any plug-in";
  const std::string whose = plugin != nullptr && !plugin->name.empty() ? plugin->name + ": " : "";
  // The text is left without its closing parenthesis so that Violations can add counts and frames
  // inside it: "Clock: unknown native 0x1 (while running" ends as "...; 3 times, frames 2 to 9)".
  std::string text = whose + what + " (" + where;
  const uint64_t frame = framesRun_;
  std::lock_guard lock(recordMutex_);
  const auto known = violationIndex_.find(text);
  // The same plug-in, words and phase give the same text, so the record is counted again and its
  // last frame moves, never kept twice.
  if (known != violationIndex_.end()) {
    ViolationRecord& record = violations_[known->second];
    ++record.count;
    record.lastFrame = frame;
  } else if (violations_.size() < kMaxViolationsKept) {
    violationIndex_.emplace(text, violations_.size());
    violations_.push_back({std::move(text), 1, frame, frame});
  } else {
    ++violationsNotKept_;
  }
}

std::vector<HostEvent> Host::Events() const {
  std::lock_guard lock(recordMutex_);
  // It returns a copy made under the lock, so the caller can read it while other threads record.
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
  const size_t first = std::min(frame.firstEvent, events_.size());
  // Both ends are clamped to events_.size(), so a frame whose events were not kept, or were
  // cleared by a Reset, gives a shorter or empty list instead of reading past the end.
  const size_t last = std::min(frame.firstEvent + frame.eventCount, events_.size());
  return {events_.begin() + static_cast<std::ptrdiff_t>(first), events_.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::vector<std::string> Host::Violations() const {
  std::lock_guard lock(recordMutex_);
  std::vector<std::string> all;
  for (const ViolationRecord& record : violations_) {
    std::string text = record.text;
    if (record.count > 1) text += "; " + std::to_string(record.count) + " times";
    const std::string last = std::to_string(record.lastFrame);
    // A violation that started before the first frame reads ", until frame N", and one over
    // several frames reads "frames A to B". One that came only in frame 0 gets no frame at all.
    if (record.firstFrame != record.lastFrame)
      text += record.firstFrame == 0 ? ", until frame " + last
                                     : ", frames " + std::to_string(record.firstFrame) + " to " + last;
    else if (record.lastFrame > 0)
      text += ", frame " + last;
    all.push_back(text + ")");
  }
  // Violations past the bound appear only as this one count.
  if (violationsNotKept_ > 0) all.push_back("and " + std::to_string(violationsNotKept_) + " more violations");
  return all;
}

}  // namespace tarquel::emu
