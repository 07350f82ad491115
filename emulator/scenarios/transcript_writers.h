// What the host saw, written as text a person reads, as it happens.
//
// What the host saw, written as text a person reads, as it happens: the trace of every host call,
// and what the screen shows, changes only. Both stream, so a play of any length costs no memory.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "emulator/core/host.h"

namespace tarquel::emu {

// Turns text that differs from run to run (the local time) into fixed text; identity when empty.
using TextMask = std::function<std::string(std::string)>;

// Every call each plug-in made, and each frame's screen:
//   +0 ms, Tarquel Clock, during static initialisation: GetPrivateProfileIntA(...) -> 33
//   frame 126 +2000 ms:
//     Tarquel Clock: CLOCK_MINUTES() -> 5
//     screen: [green]Game Clock: [yellow]07:05 at (0.89, 0.01) scale 0.3 left
//   frames 128-189: as frame 127
// Frames in which no script ran are left out; a run of frames whose calls and screen are the same
// as the frame before collapses into one line. Ticks are relative to `baseTick`.
class TraceWriter {
 public:
  TraceWriter(std::ostream& out, const Host& host, uint32_t baseTick, TextMask mask = {});
  // An event, as the host records it.
  void Event(const HostEvent& event);
  // A frame, as it ends.
  void Frame(const FrameRecord& frame);
  // A note of what happened between frames: "+3000 ms: tap PageUp".
  void Note(const std::string& what);
  // Ends a run of frames still open.
  void Finish();

 private:
  std::string Mask(std::string text) const;
  void CloseRun();

  std::ostream& out_;
  const Host& host_;
  uint32_t baseTick_;
  TextMask mask_;
  std::string body_;          // the frame running, so far
  std::string previousBody_;  // the last frame written
  uint64_t runStart_ = 0, runEnd_ = 0;
};

// What the player sees, changes only: one line per frame whose drawn texts or lit brake lights
// differ from the frame before (as the host tells), "frame 126 +2000 ms: [green]Game Clock: ...";
// a frame that shows nothing after one that did says "(nothing)". Notes of what happened (a key,
// a world change) are written where they happen, "+3000 ms: tap PageUp". Told of every frame from
// the first.
class ScreenChangeWriter {
 public:
  ScreenChangeWriter(std::ostream& out, const Host& host, uint32_t baseTick);
  void Frame(const FrameRecord& frame);
  void Note(const std::string& what);

 private:
  std::ostream& out_;
  const Host& host_;
  uint32_t baseTick_;
  bool showing_ = false;  // the last frame written showed something
};

// What one frame shows: "[green]Game Clock: ... | brake lights on: 15106"; "" for nothing.
std::string DescribeScreen(const FrameRecord& frame);

}  // namespace tarquel::emu
