// The screen renderer's tests' lines, colours and ink margins.
//
// The screen renderer's tests' lines and colours: the lines as the plug-ins draw them, the
// colours of the game's text, and where a line's ink may lie against its box.
#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "brake_control/brake_lamp_loop.h"
#include "clock_overlay/clock_loop.h"
#include "shared/screen_renderer/screen_picture.h"
#include "tests/support/png_picture.h"

namespace tarquel::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// A line as DrawTextLine draws it.
inline screen::ScreenLine Line(std::string text, float scale, int32_t centred, float x, float y) {
  return screen::DrawnLine(std::move(text), scale, centred, x, y);
}

// The two plug-ins' lines as they draw them: the clock where it starts, HaltGlimmer's ON message.
inline const screen::ScreenLine kClockLine = Line("~g~Game Clock: ~y~07:05", kClockScale, kClockCentred, 0.89f, 0.01f);
inline const screen::ScreenLine kOnLine =
    Line(kOnText, kNotificationScale, kNotificationCentred, kNotificationX, kNotificationY);

// A line whose runs take each colour in turn.
inline const screen::ScreenLine kColourLine = Line("HHH~g~HHH~y~HHH~r~HHH", 1.5f, 0, 0.02f, 0.3f);

inline std::string Describe(const screen::ScreenLine& line) {
  std::ostringstream out;
  out << '"' << line.text << "\" at (" << line.x << ", " << line.y << ") scale " << line.scaleY
      << (line.centred ? " centred" : " left");
  return out.str();
}

// The game's text colours.
inline const std::map<std::string, Rgb> kTextColours{
    {"white", {240, 240, 240}}, {"green", {114, 204, 114}}, {"yellow", {240, 200, 80}}, {"red", {224, 50, 50}}};

// Where a line's ink may lie against its em box, in pixels, for the texts the tests draw. Every one
// of them starts and ends with a glyph whose side bearing is under 0.1 em and holds a capital or a
// digit, whose tops lie at most 0.04 em below the em's top in this font, and none of their
// glyphs reaches above the em or below it. The black edge adds a pixel on every side, and
// anti-aliasing inks the pixel an outline merely touches: one more.
inline constexpr double kBearing = 0.1;    // em
inline constexpr double kCapGap = 0.05;    // em
inline constexpr double kBaseline = 0.76;  // em: the baseline's depth below the top (1556 of 2048 units)
inline constexpr double kEdgeAndRounding = 2;

}  // namespace tarquel::test
