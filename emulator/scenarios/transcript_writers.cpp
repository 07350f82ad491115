// What the host saw, written as text a person reads, as it happens.
#include "emulator/scenarios/transcript_writers.h"

namespace tarquel::emu {

// Each drawn text is joined with " | ", and the lit brake lights are added after them as one
// group. For example, texts A and B with vehicles 7 and 9 give "A | B | brake lights on: 7 9". A
// frame with neither gives "".
std::string DescribeScreen(const FrameRecord& frame) {
  std::string view;
  for (const ScreenLine& text : frame.texts) view += (view.empty() ? "" : " | ") + DescribeDrawnText(text);
  if (!frame.brakeLightsSet.empty()) {
    view += view.empty() ? "brake lights on:" : " | brake lights on:";
    for (int32_t vehicle : frame.brakeLightsSet) view += " " + std::to_string(vehicle);
  }
  return view;
}

// --- the trace ---

TraceWriter::TraceWriter(std::ostream& out, const Host& host, uint32_t baseTick, TextMask mask)
    : out_(out), host_(host), baseTick_(baseTick), mask_(std::move(mask)) {}

// With no mask set, the text passes through unchanged.
std::string TraceWriter::Mask(std::string text) const { return mask_ ? mask_(std::move(text)) : text; }

// A run line is written only when at least one frame was folded into the frame written in full.
// For example, runStart_ 126 and runEnd_ 189 give "frames 127-189: as frame 126". Zero in both
// means no run is open, because frame indexes start at 1.
void TraceWriter::CloseRun() {
  if (runEnd_ > runStart_) out_ << "frames " << runStart_ + 1 << "-" << runEnd_ << ": as frame " << runStart_ << "\n";
  runStart_ = runEnd_ = 0;
}

void TraceWriter::Event(const HostEvent& event) {
  const std::string& whose = host_.PluginName(event.plugin);
  if (event.inFrame) {
    body_ += "  " + (whose.empty() ? "" : whose + ": ") + Mask(DescribeEvent(event)) + "\n";
    return;
  }
  // Something between frames: the frames after it are written out whole again.
  CloseRun();
  previousBody_.clear();
  out_ << "+" << event.tick - baseTick_ << " ms, " << (whose.empty() ? "" : whose + ", ") << PhaseName(event.phase)
       << ": " << Mask(DescribeEvent(event)) << "\n";
}

void TraceWriter::Frame(const FrameRecord& frame) {
  // The events gathered for this frame are taken and body_ is emptied before the scriptRan test.
  // This keeps a skipped frame's calls from carrying over into the next frame.
  std::string body = std::move(body_);
  body_.clear();
  if (!frame.scriptRan) return;
  for (const ScreenLine& text : frame.texts) body += "  screen: " + Mask(DescribeDrawnText(text)) + "\n";
  for (int32_t vehicle : frame.brakeLightsSet) body += "  brake lights on: " + std::to_string(vehicle) + "\n";
  // `last` is the newest frame of the open run. That is runStart_ itself while nothing has been
  // folded into it yet.
  const uint64_t last = runEnd_ == 0 ? runStart_ : runEnd_;
  // A frame joins the run only when it directly follows `last` and its body matches the previous
  // one byte for byte. For example, 127 after 126 with the same body sets runEnd_ to 127. A
  // skipped frame leaves a gap in the indexes, and the gap ends the run.
  if (runStart_ != 0 && body == previousBody_ && frame.index == last + 1) {
    runEnd_ = frame.index;
    return;
  }
  CloseRun();
  out_ << "frame " << frame.index << " +" << frame.tick - baseTick_ << " ms:\n" << body;
  previousBody_ = std::move(body);
  runStart_ = frame.index;
}

// Clearing previousBody_ makes the first frame after a note print in full, even if it matches the
// frame before the note.
void TraceWriter::Note(const std::string& what) {
  CloseRun();
  previousBody_.clear();
  out_ << "+" << host_.Tick() - baseTick_ << " ms: " << what << "\n";
}

void TraceWriter::Finish() { CloseRun(); }

// --- the screen's changes ---

ScreenChangeWriter::ScreenChangeWriter(std::ostream& out, const Host& host, uint32_t baseTick)
    : out_(out), host_(host), baseTick_(baseTick) {}

void ScreenChangeWriter::Frame(const FrameRecord& frame) {
  // Described only when it changes: most frames show what the one before showed.
  if (frame.showsAsBefore) return;
  // showing_ tracks whether the last frame written showed anything. An empty frame is written
  // once, as "(nothing)", right after one that showed something. Later empty frames are dropped
  // until something shows again.
  const bool wasShowing = showing_;
  showing_ = !frame.texts.empty() || !frame.brakeLightsSet.empty();
  const std::string view = DescribeScreen(frame);
  if (view.empty() && !wasShowing) return;
  out_ << "frame " << frame.index << " +" << frame.tick - baseTick_ << " ms: " << (view.empty() ? "(nothing)" : view)
       << "\n";
}

void ScreenChangeWriter::Note(const std::string& what) {
  out_ << "+" << host_.Tick() - baseTick_ << " ms: " << what << "\n";
}

}  // namespace tarquel::emu
