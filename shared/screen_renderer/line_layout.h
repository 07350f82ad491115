// How a line of text lies on the screen, shared by the renderer's sources.
//
// How a line of text lies on the screen: the pictures' font, a text's glyphs laid out in it, the
// line's box, and its text as a console shows it. Shared by the renderer's sources, not part of
// its interface.
#pragma once

#include <string>
#include <vector>

#include "shared/screen_renderer/screen_picture.h"
#include "shared/screen_renderer/stb.h"

namespace tarquel::screen::layout {

inline constexpr double kAspect = 16.0 / 9.0;  // screen width over height
inline constexpr double kLinesPerScreen = 18;  // ems in the screen's height at scale 1.0

struct Font {
  stbtt_fontinfo info{};
  int unitsPerEm = 0;
  double ascent = 0;  // top of the em to the baseline, in font units
};

// The font compiled into the program, read once.
const Font& PictureFont();

struct PlacedGlyph {
  int glyph = 0;
  double pen = 0;  // where the glyph's origin lies, in font units from the line's left edge
  TextColour colour = TextColour::White;
};

struct LaidOutLine {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0;  // the whole line's width in font units
};

// The glyphs of a text, tokens applied, at their pen positions (advance widths and kerning).
LaidOutLine LayOut(const std::string& text);

// An em's height at `scale`, as a fraction of the screen's height.
double EmHeight(float scale);

// The box of a laid-out line, in fractions of the screen.
ScreenBox BoxOf(const ScreenLine& line, const LaidOutLine& laid);

// Whether the line has a place and a size: x, y and its scale finite, the scale above 0.
bool Usable(const ScreenLine& line);

// Whether any of a laid-out line shows on the screen (LineShows).
bool Shows(const ScreenLine& line, const LaidOutLine& laid);

// What a text reads, for a console that may show nothing but ASCII: other characters, and
// control characters, become '?'. With `quoted`, quotes and backslashes are escaped.
std::string PrintableAscii(const std::string& text, bool quoted);

// Decodes UTF-8; each byte that does not start a well-formed sequence becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text);

// `v` as an int within [lo, hi]; NaN gives lo.
int ClampToInt(double v, int lo, int hi);

}  // namespace tarquel::screen::layout
