// The game screen as the text natives build it, one text command at a time.
//
// The game screen as the text natives build it: style settings apply to the next text command,
// and a drawn command lasts for the frame it was drawn in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
  Problem Begin(std::string_view kind);
  Problem AddString(std::string_view text);
  // What drawing did to the line it was given.
  enum class Drawn {
    Nothing,  // no command was open: the line is as it was
    Anew,     // the line holds the command drawn
    AsItWas,  // the line held the command drawn already, and is as it was
  };
  // Draws the open text command at (x, y) into `line` (all but who drew it), which the caller puts
  // on the screen. `line` is a line of an earlier frame: its own text and edge go to the next
  // command in exchange, so that drawing frame after frame allocates nothing; and it is left as it
  // was when it holds what is drawn (most often, the line drawn there in the frame before).
  // `problem` is the rule the drawing breaks, if any.
  Drawn Draw(float x, float y, ScreenLine& line, Problem& problem);

  // Ends the frame: forgets the style and any command left open, as the game does.
  void EndFrame() {
    if (!blank_) Forget();
  }

 private:
  // Back to no style and no command, keeping the line's storage.
  void Forget();

  ScreenLine pending_;
  bool styled_ = false;
  bool edged_ = false;  // the pending edge was set for this command; its values are stale otherwise
  bool begun_ = false;
  bool blank_ = true;  // nothing set since the line was last forgotten: the frame's end has nothing to forget
};

// The steps, defined here so that the host's answers to them, a few a frame, have them inline.

inline Problem TextComposer::SetScale(float x, float y) {
  pending_.scaleX = x;
  pending_.scaleY = y;
  styled_ = true;
  blank_ = false;
  return std::nullopt;
}

inline Problem TextComposer::SetCentre(int32_t centred) {
  pending_.centred = centred;
  blank_ = false;
  if (centred != 0 && centred != 1) return "text centring must be 0 or 1";
  return std::nullopt;
}

inline Problem TextComposer::SetEdge(std::span<const int32_t> edge) {
  // Copied over the values the last edge left in place when there are as many: no allocation, and
  // no call to copy five numbers.
  if (pending_.edge.size() == edge.size())
    std::copy(edge.begin(), edge.end(), pending_.edge.begin());
  else
    pending_.edge.assign(edge.begin(), edge.end());
  edged_ = true;
  blank_ = false;
  return std::nullopt;
}

inline Problem TextComposer::Begin(std::string_view kind) {
  if (begun_) return "a text command was begun while another was still open";
  begun_ = true;
  blank_ = false;
  pending_.text.clear();
  if (kind != "STRING") return "a text command must begin with \"STRING\"";
  return std::nullopt;
}

inline Problem TextComposer::AddString(std::string_view text) {
  if (!begun_) return "a string was added with no text command begun";
  pending_.text += text;
  return std::nullopt;
}

inline TextComposer::Drawn TextComposer::Draw(float x, float y, ScreenLine& line, Problem& problem) {
  if (!begun_) {
    problem = "text was drawn with no text command begun";
    return Drawn::Nothing;
  }
  if (!styled_) problem = "text was drawn without a scale";
  if (!edged_) pending_.edge.clear();
  const bool asItWas = line.x == x && line.y == y && line.scaleX == pending_.scaleX && line.scaleY == pending_.scaleY &&
                       line.centred == pending_.centred && line.text == pending_.text && line.edge == pending_.edge;
  if (!asItWas) {
    std::swap(line.text, pending_.text);
    std::swap(line.edge, pending_.edge);
    line.scaleX = pending_.scaleX;
    line.scaleY = pending_.scaleY;
    line.centred = pending_.centred;
    line.x = x;
    line.y = y;
  }
  // Style settings apply to one text command only.
  Forget();
  return asItWas ? Drawn::AsItWas : Drawn::Anew;
}

}  // namespace tarquel::emu
