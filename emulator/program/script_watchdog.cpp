// A watch for a plug-in's script that never waits.
#include "emulator/program/script_watchdog.h"

#include <algorithm>
#include <utility>

namespace tarquel::emu {

ScriptWatchdog::ScriptWatchdog(const Host& host, std::chrono::milliseconds limit,
                               std::function<void(const std::string& plugin)> overrun)
    : host_(host), limit_(limit), overrun_(std::move(overrun)), thread_([this] { Watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopping_.notify_one();
  thread_.join();
}

void ScriptWatchdog::Watch() {
  // A turn is timed from when the watch first sees it, so it is told at most a look later than the
  // limit: a tenth of it, and never more than 0.1 s.
  const std::chrono::milliseconds look =
      std::clamp(limit_ / 10, std::chrono::milliseconds(1), std::chrono::milliseconds(100));
  Host::ScriptTurn seen;
  auto seenSince = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_.wait_for(lock, look, [this] { return stop_; })) {
    const Host::ScriptTurn turn = host_.RunningScript();
    const auto now = std::chrono::steady_clock::now();
    if (turn.plugin == kNoPlugin || turn.number != seen.number || turn.plugin != seen.plugin) {
      seen = turn;
      seenSince = now;
    } else if (now - seenSince >= limit_) {
      lock.unlock();
      overrun_(host_.PluginName(turn.plugin));
      return;
    }
  }
}

}  // namespace tarquel::emu
