// The game screen as the text natives build it, one text command at a time.
//
// The game screen as the text natives build it: style settings apply to the next text command,
// and a drawn command lasts for the frame it was drawn in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/screen_renderer/screen_line.h"
#include "shared/text/problem.h"

namespace tarquel::emu {

using screen::ScreenLine;

// "[green]Game Clock: [yellow]12:00 at (0.89, 0.01) scale 0.3 left" (or "centred").
std::string DescribeDrawnText(const ScreenLine& text);

// Receives one plug-in's text natives of one frame in order and says what they draw. Each step
// answers with the rule it breaks, if it is not a sequence the game would draw.
class TextComposer {
 public:
  Problem SetScale(float x, float y);
  Problem SetCentre(int32_t centred);
  Problem SetEdge(std::span<const int32_t> edge);
  Problem Begin(const std::string& kind);
  Problem AddString(const std::string& text);
  // Draws the open text command into `drawn`, which the caller puts on the screen; with no
  // command open, nothing is drawn and `drawn` comes back empty. A line `drawn` held before (one
  // of an earlier frame) lends its storage to the next command, so that drawing frame after frame
  // allocates nothing.
  Problem Draw(float x, float y, std::optional<ScreenLine>& drawn);

  // Ends the frame: forgets the style and any command left open, as the game does.
  void EndFrame();

 private:
  // Back to no style and no command, keeping the line's storage.
  void Forget();

  ScreenLine pending_;
  bool styled_ = false;
  bool begun_ = false;
  bool blank_ = true;  // nothing set since the line was last forgotten: the frame's end has nothing to forget
};

}  // namespace tarquel::emu
