// A watch, on a thread of its own, for a plug-in's script that never waits and so holds the game.
//
// The game has one thread for every script: a script that never calls scriptWait holds it for
// good, and nothing else runs. The host says which script runs and which turn it is; this tells a
// turn that has lasted too long, by the wall clock, and says whose it is. What then becomes of the
// process is the program's call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "emulator/core/host.h"

namespace tarquel::emu {

class ScriptWatchdog {
 public:
  // How long one turn of a script may last.
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  // Watches `host` from now on. When one script's turn has lasted `limit`, calls `overrun` once,
  // on the watch's own thread, with the name of the plug-in whose script it is; the host's thread
  // is stuck in that script meanwhile.
  ScriptWatchdog(const Host& host, std::chrono::milliseconds limit,
                 std::function<void(const std::string& plugin)> overrun);
  // Stops watching.
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

 private:
  void Watch();

  const Host& host_;
  const std::chrono::milliseconds limit_;
  const std::function<void(const std::string&)> overrun_;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tarquel::emu
