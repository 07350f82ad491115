// What a line reads and where it lands, in words.
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "shared/screen_renderer/colour_tokens.h"
#include "shared/screen_renderer/line_layout.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::screen {

using namespace layout;

namespace {

// Numbers for the legend: always with a point, whatever the locale, and short.

std::string Number(double v, int decimals) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[64];
  std::to_chars_result result;
  if (std::fabs(v) < 1e6) {
    result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 3);
  }
  std::string s(buffer, result.ec == std::errc() ? result.ptr : buffer);
  if (s.find('.') != std::string::npos && s.find('e') == std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Percent(double fraction) { return Number(fraction * 100, 1); }

std::string Scale(float scale) {
  if (std::isnan(scale)) return "nan";
  if (std::isinf(scale)) return scale > 0 ? "inf" : "-inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

}  // namespace

// What a line reads and where it lands, for the reader, and if it does not show, why. Players
// read these, and transcripts hold them: keep them stable.
LineLegend LegendOf(const ScreenLine& line) {
  const LaidOutLine laid = LayOut(line.text);
  LineLegend legend;
  legend.shows = Shows(line, laid);
  legend.reads = '"' + PrintableAscii(WithoutColourTokens(line.text), true) + '"';
  std::string& place = legend.place;
  place = "at " + Percent(line.x) + " % across, " + Percent(line.y) + " % down (";
  place += line.centred != 0 ? "top centre" : "top-left corner";
  place += "), scale " + Scale(line.scaleY) + ": ";
  if (!std::isfinite(line.x) || !std::isfinite(line.y)) {
    place += "not a finite place, the game's placement is undefined, left out";
    return legend;
  }
  if (!std::isfinite(line.scaleY) || line.scaleY <= 0) {
    place += "not a size above 0, the game's drawing of it is undefined, left out";
    return legend;
  }
  legend.box = BoxOf(line, laid);
  if (laid.glyphs.empty()) {
    place += "no text, nothing to see";
    return legend;
  }
  const ScreenBox& box = *legend.box;
  place += "covers " + Percent(box.left) + " to " + Percent(box.right) + " % across, " + Percent(box.top) + " to " +
           Percent(box.bottom) + " % down";
  if (!legend.shows) {
    place += ", off the screen, not seen";
  } else if (box.left < 0 || box.right > 1 || box.top < 0 || box.bottom > 1) {
    place += ", partly off the screen";
  }
  return legend;
}

}  // namespace tarquel::screen
