// Live play: the plug-ins in real time, with the player's keys.
#include "emulator/live/live_play.h"

#include "emulator/scenarios/scenario_file.h"
#include "shared/keys/key_names.h"

namespace tarquel::emu {

namespace {

std::string KeyWords(const KeyMessage& m) {
  std::string text = keys::DescribeKey(m.key).name;
  if (m.altHeld != 0) text = "Alt+" + text;
  if (m.released != 0) return text + " released";
  return text + (m.previouslyDown != 0 ? " held" : " pressed");
}

// A key that switches one of the world's two states to the other.
template <bool GameWorld::*State, WorldChange IfSet, WorldChange IfClear>
void Toggle(GameWorld& world, uint32_t tick) {
  ApplyWorldChange(world, world.*State ? IfSet : IfClear, tick);
}

void ClockHourOn(GameWorld& world, uint32_t tick) {
  ApplyWorldChange(world, WorldChange::GameClock, tick, (world.clock.MinutesAt(tick) + 60) % GameClock::kMinutesPerDay);
}

void ClockStopOrRun(GameWorld& world, uint32_t tick) {
  ApplyWorldChange(world, world.clock.running ? WorldChange::GameClockStops : WorldChange::GameClockRuns, tick);
}

}  // namespace

const std::vector<WorldKey>& WorldKeys() {
  using enum WorldChange;
  static const std::vector<WorldKey> keys = {
      {'V', "V", "get in or out of the vehicle", Toggle<&GameWorld::inVehicle, OnFoot, InVehicle>},
      {'S', "S", "vehicle: stop or go", Toggle<&GameWorld::vehicleStopped, VehicleMoving, VehicleStopped>},
      {'T', "T", "hitch or unhitch the trailer", Toggle<&GameWorld::trailerAttached, TrailerUnhitched, TrailerHitched>},
      {'R', "R", "trailer: stop or go", Toggle<&GameWorld::trailerStopped, TrailerMoving, TrailerStopped>},
      {'C', "C", "game clock: an hour on", ClockHourOn},
      {'G', "G", "game clock: stop or run", ClockStopOrRun},
  };
  return keys;
}

LivePlay::LivePlay(GameSession& session, const std::vector<std::filesystem::path>& plugins, std::ostream* trace)
    : session_(session), traceOut_(trace) {
  Host& host = session_.host();
  host.SetKeep(Host::Keep::LastFrame);
  if (traceOut_ != nullptr) trace_ = std::make_unique<TraceWriter>(*traceOut_, host, host.Tick());
  // The hot keys are learnt from the plug-ins' own reads while they load.
  host.SetEventObserver([this, &host](const HostEvent& event) {
    if (trace_) trace_->Event(event);
    if (const std::optional<HotKey> hotKey = HotKeyRead(host, event)) view_.hotKeys.push_back(*hotKey);
  });
  host.SetFrameObserver([this](const FrameRecord& frame) {
    // Written out as it happens, so that the trace can be followed while the play goes on.
    if (trace_) {
      trace_->Frame(frame);
      traceOut_->flush();
    }
    view_.texts = frame.texts;
    view_.brakeLights = frame.brakeLightsSet;
    view_.frame = frame.index;
    view_.tick = frame.tick;
    view_.world = session_.host().World();
  });
  for (const std::filesystem::path& plugin : plugins)
    view_.plugins.push_back(host.PluginName(session_.Load(plugin).Id()));
  if (!trace_) host.SetEventObserver(nullptr);
  view_.world = host.World();
  due_ = std::chrono::steady_clock::now();
}

LivePlay::~LivePlay() {
  // What the host tells of from here on (the plug-ins' unloads, if the session outlives this)
  // has nowhere to go.
  Host& host = session_.host();
  host.SetEventObserver(nullptr);
  host.SetFrameObserver(nullptr);
  if (trace_) trace_->Finish();
}

void LivePlay::Key(const KeyMessage& message) {
  Host& host = session_.host();
  host.SendKey(message);
  view_.recentKeys.push_back(KeyWords(message));
  while (view_.recentKeys.size() > kRecentKeys) view_.recentKeys.pop_front();
  const bool firstPress = message.released == 0 && message.previouslyDown == 0;
  if (!firstPress) return;
  if (message.key == kQuitKey) over_ = true;
  GameWorld& world = host.World();
  for (const WorldKey& key : WorldKeys())
    if (key.key == message.key) key.steer(world, host.Tick());
  view_.world = world;
}

bool LivePlay::RunDueFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (now < due_) return false;
  session_.host().RunFrame(0);
  // A view that fell far behind (a window being dragged) starts afresh rather than catching up
  // with a burst of frames.
  due_ += kFrameTime;
  if (now - due_ > std::chrono::milliseconds(100)) due_ = now + kFrameTime;
  return true;
}

std::chrono::milliseconds LivePlay::UntilNextFrame() const {
  const auto left = due_ - std::chrono::steady_clock::now();
  return left > std::chrono::steady_clock::duration::zero() ? std::chrono::ceil<std::chrono::milliseconds>(left)
                                                            : std::chrono::milliseconds(0);
}

}  // namespace tarquel::emu
