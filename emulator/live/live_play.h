// Live play: the plug-ins in real time, about 60 frames a second, with the player's keys.
//
// The views (a window, a terminal) show what this keeps and hand it the keys they read; what the
// keys do and how frames are paced is the same in both.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "emulator/live/hot_keys.h"
#include "emulator/platform/game_session.h"
#include "emulator/scenarios/transcript_writers.h"
#include "shared/keys/key_message.h"

namespace tarquel::emu {

// The keys that steer the world rather than the plug-ins (they reach the plug-ins too, as every
// key does in the game).
struct WorldKey {
  uint32_t key;       // virtual-key code
  const char* label;  // as the views show it: "V"
  const char* does;   // "get in or out of the vehicle"
  void (*steer)(GameWorld& world, uint32_t tick);
};
const std::vector<WorldKey>& WorldKeys();
inline constexpr uint32_t kQuitKey = 0x1B;  // Esc

// What the views show of the moment: the last frame's screen and brake lights, the world, the
// plug-ins and their hot keys, and the keys the plug-ins were given last.
struct LiveView {
  std::vector<ScreenLine> texts;
  std::vector<int32_t> brakeLights;  // set in the last frame
  GameWorld world;
  std::vector<std::string> plugins;    // loaded, in order
  std::vector<HotKey> hotKeys;         // as their settings gave them at load
  std::deque<std::string> recentKeys;  // "Page Up released", the newest last
  uint64_t frame = 0;
  uint32_t tick = 0;  // the last frame's
};

class LivePlay {
 public:
  static constexpr std::chrono::microseconds kFrameTime{16'667};  // 60 frames a second
  static constexpr size_t kRecentKeys = 6;

  // Loads the plug-ins, in order, into a game session that runs in real time; with `trace`,
  // every host call from their loads on is written there as it happens. Throws PluginLoadError
  // for a plug-in that cannot be loaded.
  LivePlay(GameSession& session, const std::vector<std::filesystem::path>& plugins, std::ostream* trace = nullptr);
  ~LivePlay();

  // A keyboard message from the player, on the frame loop's thread between frames: it goes to
  // every plug-in's callback, and a world key's first press (not a repeat) steers the world.
  // Esc's press ends the play.
  void Key(const KeyMessage& message);
  bool Over() const { return over_; }
  // Runs a frame if one is due by the clock; true when it did.
  bool RunDueFrame();
  // How long until the next frame is due (zero when one is due now).
  std::chrono::milliseconds UntilNextFrame() const;
  const LiveView& View() const { return view_; }

 private:
  GameSession& session_;
  std::ostream* traceOut_;
  std::unique_ptr<TraceWriter> trace_;
  std::chrono::steady_clock::time_point due_;
  LiveView view_;
  bool over_ = false;
};

}  // namespace tarquel::emu
