/*
 * Runs the emulated game interactively for a viewer. Each key is delivered to the plug-ins through
 * the host, recorded as words for the view, and on a first press may end the play or change the
 * game world. Frames run on a steady-clock schedule, and the frame observer copies each frame's
 * drawn text, brake lights and index into `view_`. When a trace stream is given, host events and
 * frames are written to it as they happen and finished on destruction.
 */
#include "host_emulator/live_play.h"

#include "host_emulator/key_names.h"
#include "host_emulator/scenario_file.h"

namespace tarquel::emu {

namespace {

// Builds the words shown for a recent key, e.g. an Alt-held first press of a key gives "Alt+<name>
// pressed", and a repeat gives "<name> held".
std::string KeyWords(const KeyMessage& m) {
  std::string text = DescribeKey(m.key).name;
  if (m.altHeld != 0) text = "Alt+" + text;
  if (m.released != 0) return text + " released";
  return text + (m.previouslyDown != 0 ? " held" : " pressed");
}

}  // namespace

const std::vector<WorldKey>& WorldKeys() {
  static const std::vector<WorldKey> keys = {
      {'V', "V", "get in or out of the vehicle"},
      {'S', "S", "vehicle: stop or go"},
      {'T', "T", "hitch or unhitch the trailer"},
      {'R', "R", "trailer: stop or go"},
      {'C', "C", "game clock: an hour on"},
  };
  return keys;
}

LivePlay::LivePlay(GameSession& session, std::ostream* trace) : session_(session), traceOut_(trace) {
  Host& host = session_.host();
  host.SetKeep(Host::Keep::LastFrame);
  if (traceOut_ != nullptr) {
    trace_ = std::make_unique<TraceWriter>(*traceOut_, host, host.Tick());
    // Events are only observed when there is a trace to write them to.
    host.SetEventObserver([this](const HostEvent& event) { trace_->Event(event); });
  }
  host.SetFrameObserver([this](const FrameRecord& frame) {
    // Written out as it happens, so that the trace can be followed while the play goes on.
    if (trace_) {
      trace_->Frame(frame);
      traceOut_->flush();
    }
    view_.texts = frame.texts;
    view_.brakeLights = frame.brakeLightsSet;
    view_.frame = frame.index;
  });
  for (const PluginLibrary* plugin : session_.Loaded()) view_.plugins.push_back(host.PluginName(plugin->Id()));
  view_.world = host.World();
  due_ = std::chrono::steady_clock::now();
}

LivePlay::~LivePlay() {
  if (trace_) trace_->Finish();
}

void LivePlay::Key(const KeyMessage& message) {
  Host& host = session_.host();
  host.SendKey(message);
  view_.recentKeys.push_back(KeyWords(message));
  while (view_.recentKeys.size() > kRecentKeys) view_.recentKeys.pop_front();
  // Releases and auto-repeats still reach the plug-ins, but only a first press changes the world,
  // so holding a key does not toggle it back and forth.
  const bool firstPress = message.released == 0 && message.previouslyDown == 0;
  if (!firstPress) return;
  if (message.key == kQuitKey) over_ = true;
  GameWorld& world = host.World();
  switch (message.key) {
    case 'V': ApplyWorldChange(world, world.inVehicle ? WorldChange::OnFoot : WorldChange::InVehicle); break;
    case 'S':
      ApplyWorldChange(world, world.vehicleStopped ? WorldChange::VehicleMoving : WorldChange::VehicleStopped);
      break;
    case 'T':
      ApplyWorldChange(world, world.trailerAttached ? WorldChange::TrailerUnhitched : WorldChange::TrailerHitched);
      break;
    case 'R':
      ApplyWorldChange(world, world.trailerStopped ? WorldChange::TrailerMoving : WorldChange::TrailerStopped);
      break;
    case 'C':
      // The hour wraps at midnight: 23:30 gives ((23 + 1) % 24) * 60 + 30 = 30, that is 00:30.
      ApplyWorldChange(world, WorldChange::GameClock, ((world.clockHours + 1) % 24) * 60 + world.clockMinutes);
      break;
    default: break;
  }
  view_.world = world;
}

bool LivePlay::RunDueFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (now < due_) return false;
  // An elapsed time of 0 leaves the tick alone; pacing comes from `due_` and the steady clock
  // instead.
  session_.host().RunFrame(0);
  // A view that fell far behind (a window being dragged) starts afresh rather than catching up
  // with a burst of frames.
  due_ += kFrameTime;
  // E.g. 250 ms late: after one step `due_` is still far behind `now`, so the schedule restarts
  // one frame from now.
  if (now - due_ > std::chrono::milliseconds(100)) due_ = now + kFrameTime;
  return true;
}

std::chrono::milliseconds LivePlay::UntilNextFrame() const {
  const auto left = due_ - std::chrono::steady_clock::now();
  // Rounding up keeps a caller that sleeps this long from waking before the frame is due; an
  // overdue frame gives 0.
  return left > std::chrono::steady_clock::duration::zero()
             ? std::chrono::ceil<std::chrono::milliseconds>(left)
             : std::chrono::milliseconds(0);
}

}  // namespace tarquel::emu
