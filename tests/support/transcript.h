// A whole scenario as the host saw it, as text.
//
// A whole scenario as the host saw it, as text: what the plug-ins asked at load, each frame's
// calls and screen, the keys delivered, and the unload. Runs of frames that did exactly the same
// collapse into one line, so a transcript of seconds of play stays short enough to read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/core/host.h"
#include "emulator/scenarios/transcript_writers.h"
#include "tests/support/golden_file.h"

namespace tarquel::test {

// Everything the host kept since its last Reset, written as the emulator's trace writes it as it
// happens. `masks` turn what differs between runs (the local time) into fixed text.
inline std::string RenderTranscript(const emu::Host& host, uint32_t baseTick,
                                    const std::vector<std::pair<std::regex, std::string>>& masks = {}) {
  std::ostringstream out;
  emu::TraceWriter writer(out, host, baseTick, [&](std::string text) {
    for (const auto& [pattern, replacement] : masks) text = std::regex_replace(text, pattern, replacement);
    return text;
  });
  const std::vector<emu::HostEvent> events = host.Events();
  const std::vector<emu::FrameRecord>& frames = host.Frames();
  size_t frame = 0;
  for (size_t i = 0; i <= events.size(); ++i) {
    // A frame ends once its own events are through.
    for (; frame < frames.size() && frames[frame].firstEvent + frames[frame].eventCount <= i; ++frame)
      writer.Frame(frames[frame]);
    if (i < events.size()) writer.Event(events[i]);
  }
  writer.Finish();
  return out.str();
}

// Compares `actual` with the golden transcript tests/transcripts/<name> as a whole. With
// TARQUEL_UPDATE_TRANSCRIPTS=1 in the environment it writes the file instead.
inline void ExpectTranscript(const std::string& name, const std::string& actual) {
  ExpectGoldenFile(name, actual, "the host saw another scenario");
}

}  // namespace tarquel::test
