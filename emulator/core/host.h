// The emulated script host and game: what the plug-ins see of the script host and of the game.
//
// There is one host per process, as there is one script host in the game's process, and it takes
// any number of plug-ins, in the order they are loaded. It keeps the fake tick behind
// GetTickCount; runs every registered script entry on a context of its own, frame by frame, each
// with its own wake-up time; delivers every keyboard message to every registered callback; answers
// natives from its world; and records what each plug-in asks of it, as that plug-in's. Whatever a
// plug-in does that the real host would not accept (an unknown native, an interleaved call, a
// native call or wait outside the script) is recorded as a violation of that plug-in; tests fail
// on any.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "emulator/core/game_world.h"
#include "emulator/core/host_events.h"
#include "emulator/core/native_catalog.h"
#include "emulator/core/screen_text.h"
#include "shared/keys/key_message.h"

namespace tarquel::emu {

class HostPlatform;

using ScriptEntryFn = void (*)();
// The keyboard callback with the host's own argument types.
using KeyboardHandlerFn = void (*)(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t extended, int32_t altHeld,
                                   int32_t previouslyDown, int32_t released);

// A keyboard callback as registered: its address, and how to call it with a message. The
// platform binding supplies `call`, since the plug-in's own argument types differ by platform.
struct KeyboardHandler {
  const void* address = nullptr;
  void (*call)(const void* address, const KeyMessage& message) = nullptr;
};
// A callback of the host's own type.
KeyboardHandler HostTypedHandler(KeyboardHandlerFn handler);

// What one frame showed.
struct FrameRecord {
  uint64_t index = 0;
  uint32_t tick = 0;
  bool scriptRan = false;               // some script ran in it
  std::vector<ScreenLine> texts;        // in the order drawn
  std::vector<int32_t> brakeLightsSet;  // vehicle handles, in the order they were set
  // It shows what the frame before showed: the same texts and brake lights (nothing, before the
  // first frame).
  bool showsAsBefore = false;
  size_t firstEvent = 0;  // events recorded while this frame ran (when all are kept)
  size_t eventCount = 0;
};

// What one plug-in showed since it was loaded, for telling a plug-in that shows nothing at all.
struct PluginTally {
  uint64_t textsDrawn = 0;
  uint64_t brakeLightsSet = 0;
};

class Host {
 public:
  static constexpr uint32_t kFrameMs = 16;

  static Host& Instance();

  // What the host keeps of what happened. Tests keep everything since the last Reset; a long or
  // live play keeps only the frame that ran last, so memory stays flat however long it plays.
  enum class Keep { Everything, LastFrame };

  // Back to a host with no plug-in: plug-ins, records, world and frames all cleared, the tick set
  // to `startTick` (or, in real time, read from the system's clock), everything kept.
  void Reset(uint32_t startTick, bool realTime = false);
  void SetKeep(Keep keep);
  // The platform the host runs on, kept across resets; the platform's binding sets it
  // (emulator/platform/bound_host.h) before any plug-in loads.
  void UsePlatform(const HostPlatform& platform);

  // Told of every event as it is recorded (from the thread that records it, one at a time), and of
  // every frame as it ends, whatever is kept. For output that streams, such as a trace. The frame
  // observer is set on the host's thread, between frames (never by itself): each frame calls it
  // without a lock.
  void SetEventObserver(std::function<void(const HostEvent&)> observer);
  void SetFrameObserver(std::function<void(const FrameRecord&)> observer);

  // --- time ---
  // The tick the plug-ins read. In real time it is the system's clock; otherwise it is the host's
  // own and moves only when told.
  uint32_t Tick() const { return realTime_ ? SystemTick() : tick_.load(std::memory_order_relaxed); }
  void SetTick(uint32_t tick) { tick_.store(tick, std::memory_order_relaxed); }
  // In real time, waits that long instead.
  void AdvanceTick(uint32_t ms) {
    if (realTime_)
      WaitRealTime(ms);
    else
      SetTick(Tick() + ms);
  }
  bool RealTime() const { return realTime_; }

  // The computer's clock as the plug-ins read it: the system's own, or, once SetRealClock has
  // set it, that local time of today running on with the tick. Safe from any thread.
  void SetRealClock(int32_t minutesSinceMidnight);
  // The calendar time (seconds since 1970, UTC) the plug-ins get when the clock is set; nothing
  // when they get the system's.
  std::optional<int64_t> SetClockTime() const;

  // --- frames ---
  // Advances the tick by `elapsedMs` (in real time: waits that long), then runs one frame: every registered
  // script that is due (its first frame, or its wait is over) runs until it waits again, in
  // registration order.
  const FrameRecord& RunFrame(uint32_t elapsedMs = kFrameMs);
  // Advances the tick to exactly the end of the soonest wait and runs that frame.
  const FrameRecord& RunFrameWhenWaitEnds();
  // Runs frames of kFrameMs until at least `ms` have passed.
  void RunFor(uint32_t ms);
  // The script running now, from any thread: whose, and which of the host's turns it is (each
  // resume of a script starts a new one). A script that never waits holds the game's only thread,
  // and a watchdog elsewhere can tell it by a turn that never ends.
  struct ScriptTurn {
    uint32_t number = 0;
    PluginId plugin = kNoPlugin;  // none between turns
  };
  ScriptTurn RunningScript() const;
  // The frames kept: all since the last Reset, or only the last one.
  const std::vector<FrameRecord>& Frames() const { return frames_; }
  const FrameRecord& LastFrame() const;
  uint64_t FramesRun() const { return framesRun_; }

  // --- keyboard ---
  // Delivers a message to every registered callback, in registration order, on this thread;
  // false if none is registered.
  bool SendKey(const KeyMessage& message);
  // The same from a thread of its own, as the game's window thread would; returns once delivered.
  bool SendKeyFromOtherThread(const KeyMessage& message);
  // The callbacks registered now, in registration order.
  std::vector<KeyboardHandler> KeyboardHandlers() const;

  // --- world ---
  GameWorld& World() { return world_; }

  // --- what the plug-ins did ---
  std::vector<HostEvent> Events() const;
  std::vector<HostEvent> EventsOf(EventKind kind) const;
  // The events recorded while `frame` ran, when everything is kept.
  std::vector<HostEvent> EventsIn(const FrameRecord& frame) const;
  // Each distinct violation once, in the order each first came: "Tarquel Clock: unknown native
  // 0x1234 (while running, frame 3)", or, for one that came again, how often and in which frames:
  // "Tarquel Clock: unknown native 0x1234 (while running; 212 times, frames 3 to 214)". A plug-in
  // that breaks rules in new ways for ever is told of up to a bound, then counted.
  std::vector<std::string> Violations() const;
  // Recorded as a violation of whichever plug-in is calling on this thread, if any.
  void AddViolation(const std::string& what);
  void AddViolation(PluginId plugin, const std::string& what);
  const std::string& PluginName(PluginId plugin) const;
  PluginTally Tally(PluginId plugin) const;

  // --- the plug-ins' lives, driven by the loader ---
  // A plug-in about to be loaded; until it runs, calls from this thread are taken as its.
  PluginId AddPlugin(std::string name);
  // Loading, Attaching and Detaching make calls from this thread the plug-in's; Running and
  // Unloaded end that. Unloaded also forgets the script's context: it is never resumed again.
  void SetPhase(PluginId plugin, Phase phase);
  Phase PhaseOf(PluginId plugin) const;
  void SetModule(PluginId plugin, const void* module);
  // On a platform whose loader runs a DLL's static initialisers and DllMain in one call, the
  // plug-in's first registration marks where its attach begins.
  void SetAttachBeginsAtFirstRegistration(PluginId plugin);

  // The emulated process's current directory, against which relative settings paths resolve.
  void SetCurrentDirectory(std::string directory) { currentDirectory_ = std::move(directory); }
  const std::string& CurrentDirectory() const { return currentDirectory_; }
  // Where bare file names go, as the Windows directory would take them.
  void SetWindowsDirectory(std::string directory) { windowsDirectory_ = std::move(directory); }
  const std::string& WindowsDirectory() const { return windowsDirectory_; }

  // What the host leaves in the upper half of an answered result slot, as the game leaves what it
  // will there: a plug-in that reads more than the low 32 bits of an integer result gets nonsense
  // instead of a plausible value.
  static constexpr uint64_t kResultUpperHalf = 0x5EED0000ull << 32;

  // --- the host functions, as the bindings forward them ---
  void ScriptRegister(const void* module, ScriptEntryFn entry);
  void ScriptUnregister(ScriptEntryFn entry);
  void KeyboardRegister(KeyboardHandler handler);
  void KeyboardUnregister(const void* handlerAddress);
  void ScriptWait(uint32_t ms);
  void NativeInit(uint64_t hash);
  void NativePush(uint64_t slot);
  uint64_t* NativeCall();
  uint32_t ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName);
  uint32_t ProfileString(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                         const char* fileName);

 private:
  struct Plugin;

  Host();
  ~Host();
  const HostPlatform& Platform() const;
  uint32_t SystemTick() const;
  static void WaitRealTime(uint32_t ms);
  Plugin* Caller() const;
  Plugin* ScriptCaller() const;
  bool Recording() const;
  HostEvent NewEvent(EventKind kind, const Plugin* plugin) const;
  void Record(HostEvent event);
  void AddViolationOf(const Plugin* plugin, const std::string& what);
  // The same for the calls a script makes dozens of times a frame: the words are built in a
  // function of their own, out of the way of the call's checks.
  template <typename Words>
  [[gnu::noinline, gnu::cold]] void Refuse(const Plugin* plugin, Words words) {
    AddViolationOf(plugin, words());
  }
  void BeginCall(Plugin& plugin, uint64_t hash);
  // The rare ends of a native call's steps, out of the way of the call the host takes.
  [[gnu::noinline, gnu::cold]] void RefuseInit(Plugin* plugin, uint64_t hash);
  [[gnu::noinline, gnu::cold]] void RefusePush(const Plugin* plugin, uint64_t slot);
  [[gnu::noinline, gnu::cold]] void PushPastArguments(Plugin& plugin, size_t index, uint64_t slot);
  [[gnu::noinline, gnu::cold]] void RefuseSlot(const Plugin& plugin, size_t index, uint64_t slot);
  void CopyString(Plugin& plugin, size_t index, uint64_t slot);
  [[gnu::noinline, gnu::cold]] uint64_t* RefuseCall(const Plugin* plugin);
  [[gnu::noinline, gnu::cold]] uint64_t* RefuseAnswer(const Plugin& plugin, const std::string& rule);
  // A call answered with all the host's care: of an unknown native, with a wrong count of
  // arguments, or recorded for a trace or a test.
  [[gnu::noinline]] uint64_t* AnswerAtLength(Plugin& plugin);
  // Answers a call of a known native with the right count of arguments.
  uint64_t* Answer(Plugin& plugin, const NativeInfo& info);
  // The result slot, or the call refused for the rule its answer broke.
  uint64_t* Answered(const Plugin& plugin, const Problem& problem);
  uint64_t* SetTextScale(Plugin& plugin);
  uint64_t* SetTextCentre(Plugin& plugin);
  uint64_t* SetTextEdge(Plugin& plugin);
  uint64_t* BeginText(Plugin& plugin);
  uint64_t* AddTextString(Plugin& plugin);
  uint64_t* DrawLine(Plugin& plugin);
  // A native the world answers, one function each.
  template <NativeId kNative>
  uint64_t* AnswerFromWorld(Plugin& plugin);
  // Apart, as its list may have to grow: the answers from the world save fewer registers so.
  [[gnu::noinline]] void LightBrakes(Plugin& plugin, int32_t vehicle);
  FrameRecord& CurrentFrame() { return frames_.back(); }
  // Whether the plug-in's script runs in this frame: its first, or its wait is over.
  bool Due(const Plugin& plugin) const;
  void Resume(Plugin& plugin);
  // Where the frame's next line is drawn: the line of an earlier frame, whose storage it reuses.
  ScreenLine& NextLine(FrameRecord& frame);
  // Starts the frame's record; returns the count of events recorded before it.
  size_t StartFrameRecord();
  [[gnu::noinline]] void SpareLinesNotDrawnOver(FrameRecord& frame);
  // Whether the frame that has just run shows what the frame kept before it showed.
  bool ShowsAsFrameBefore(const FrameRecord& frame) const;
  [[gnu::noinline]] void RecordWait(const Plugin& plugin, uint32_t ms);
  void Deliver(const std::pair<PluginId, KeyboardHandler>& handler, const KeyMessage& message);

  const HostPlatform* platform_ = nullptr;
  std::atomic<uint32_t> tick_{0};
  // The set computer's clock: the calendar time when it was set, and the tick then.
  static constexpr int64_t kClockNotSet = INT64_MIN;
  std::atomic<int64_t> clockSetTime_{kClockNotSet};
  std::atomic<uint32_t> clockSetTick_{0};
  bool realTime_ = false;
  Keep keep_ = Keep::Everything;
  // Whether events are recorded: all is kept, or an observer is told of them.
  bool recording_ = true;
  bool inFrame_ = false;
  bool scriptsChanged_ = false;  // since the scripts due were last taken (dueScripts_)
  bool showsAsBefore_ = false;   // the frame running shows, so far, what the frame before showed
  std::thread::id hostThread_;
  uint64_t framesRun_ = 0;
  // The plug-in whose script the host has resumed on this thread and that has not yet waited
  // again: nullptr on every other thread, a keyboard callback's among them. It tells a script's
  // calls, dozens a frame, from any other; in the initial-exec model, as the host's library is
  // linked and never opened at run time, reading it is one load off the thread pointer, where the
  // general model calls into the dynamic linker (the definition repeats the model).
  static constinit thread_local Plugin* runningScript_ [[gnu::tls_model("initial-exec")]];
  // The turn's number in the upper half, its plug-in's id + 1 in the lower (0 between turns), so
  // that a watchdog reads both at once.
  std::atomic<uint64_t> scriptTurn_{0};

  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<PluginId> scripts_;     // registration order
  std::vector<PluginId> dueScripts_;  // those the current frame runs, taken at its start
  mutable std::mutex keyboardMutex_;
  std::vector<std::pair<PluginId, KeyboardHandler>> keyboards_;  // registration order

  GameWorld world_;
  FrameAsks asks_;
  uint64_t resultSlot_ = 0;

  mutable std::mutex recordMutex_;
  std::function<void(const HostEvent&)> eventObserver_;
  std::function<void(const FrameRecord&)> frameObserver_;
  std::vector<HostEvent> events_;
  std::atomic<size_t> eventsRecorded_{0};  // changed under the lock, read without it by the frames
  // One distinct violation: whose, what and in which phase, how often, and the frames it came in
  // first and last (0: before the first frame).
  struct ViolationRecord {
    std::string text;  // "Tarquel Clock: unknown native 0x1234 (while running"
    uint64_t count = 0;
    uint64_t firstFrame = 0;
    uint64_t lastFrame = 0;
  };
  std::vector<ViolationRecord> violations_;
  std::unordered_map<std::string, size_t> violationIndex_;  // by text
  size_t violationsNotKept_ = 0;
  std::vector<FrameRecord> frames_;
  // The lines drawn in the frame running. Its record's list starts with the last frame's lines, when
  // only that is kept, and each line drawn is drawn over the next of them, keeping its storage.
  size_t linesDrawn_ = 0;
  // While only the last frame is kept, what the frame before showed, against which each line and
  // light of this frame is told apart as it comes: how many lines, and its brake lights.
  size_t linesBefore_ = 0;
  std::vector<int32_t> lightsBefore_;
  // Lines of frames no longer kept, whose storage the next lines drawn reuse.
  std::vector<ScreenLine> spareLines_;

  std::string currentDirectory_;
  std::string windowsDirectory_;
};

}  // namespace tarquel::emu
