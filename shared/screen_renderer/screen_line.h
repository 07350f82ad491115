// One line of text on the game screen: the one shape of a drawn line for every tool.
//
// One line of text on the game screen, as the game's text natives draw it: the one shape of a
// drawn line for every tool, whether the emulator saw a plug-in draw it or the checker works out
// what a plug-in will draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarquel::screen {

struct ScreenLine {
  std::string text;              // with the host's colour tokens ~g~, ~y~, ~r~, as passed
  float scaleX = 0, scaleY = 0;  // the scale native's two values; the pictures size text by scaleY
  int32_t centred = 0;           // 1: centred on x; 0: starts at x
  std::vector<int32_t> edge;     // the edge native's five values; empty when none were set
  float x = 0, y = 0;            // the top of the line, in fractions of the screen's width and height
  int drawnBy = -1;              // the host's number of the plug-in that drew it; -1 for none

  friend bool operator==(const ScreenLine&, const ScreenLine&) = default;
};

// The line the plug-ins' DrawTextLine draws: one scale for both values and the edge (1, 0, 0, 0,
// 255).
inline ScreenLine DrawnLine(std::string text, float scale, int32_t centred, float x, float y) {
  return {std::move(text), scale, scale, centred, {1, 0, 0, 0, 255}, x, y};
}

}  // namespace tarquel::screen
