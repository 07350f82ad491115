// How a line of text lies on the screen: the font, the glyphs, the box.
#include "shared/screen_renderer/line_layout.h"

#include <cmath>
#include <stdexcept>

#include "shared/screen_renderer/colour_tokens.h"
#include "shared/screen_renderer/embedded_font.h"

namespace tarquel::screen::layout {

// Decodes UTF-8; each byte that does not start a well-formed sequence becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t cp = 0, minimum = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      length = 4, cp = b0 & 0x07, minimum = 0x10000;
    }
    bool good = length != 0 && i + length <= text.size();
    for (int k = 1; good && k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) good = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (good && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
    if (good) {
      out.push_back(cp);
      i += length;
    } else {
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

// What a text reads, for a console that may show nothing but ASCII: other characters, and
// control characters, become '?'. With `quoted`, quotes and backslashes are escaped.
std::string PrintableAscii(const std::string& text, bool quoted) {
  std::string out;
  for (char32_t cp : DecodeUtf8(text)) {
    if (cp < 0x20 || cp > 0x7E) {
      out += '?';
    } else {
      if (quoted && (cp == '"' || cp == '\\')) out += '\\';
      out += static_cast<char>(cp);
    }
  }
  return out;
}

const Font& PictureFont() {
  static const Font font = [] {
    Font f;
    const unsigned char* data = EmbeddedFontData();
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (EmbeddedFontSize() < 12 || offset < 0 || !stbtt_InitFont(&f.info, data, offset)) {
      throw std::runtime_error("the pictures' built-in font cannot be read");
    }
    // The em size: the head table's unitsPerEm, a big-endian 16-bit word at offset 18.
    const unsigned char* head = f.info.data + f.info.head;
    f.unitsPerEm = head[18] << 8 | head[19];
    if (f.unitsPerEm <= 0) throw std::runtime_error("the pictures' built-in font has no em size");
    // The typographic ascender and descender span the em exactly in this font; without them,
    // the line's ascent and descent are shared out over the em in their proportion.
    int ascent = 0, descent = 0, gap = 0;
    if (stbtt_GetFontVMetricsOS2(&f.info, &ascent, &descent, &gap) && ascent - descent > 0) {
      f.ascent = f.unitsPerEm * static_cast<double>(ascent) / (ascent - descent);
    } else {
      stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
      f.ascent =
          ascent - descent > 0 ? f.unitsPerEm * static_cast<double>(ascent) / (ascent - descent) : f.unitsPerEm * 0.8;
    }
    return f;
  }();
  return font;
}

// The glyphs of a text, tokens applied, at their pen positions (advance widths and kerning).
LaidOutLine LayOut(const std::string& text) {
  const Font& font = PictureFont();
  LaidOutLine line;
  int previous = -1;
  for (const ColouredRun& run : ColourRuns(text)) {
    const TextColour colour = run.colour;
    for (char32_t cp : DecodeUtf8(run.text)) {
      const int glyph = stbtt_FindGlyphIndex(&font.info, static_cast<int>(cp));
      if (previous >= 0) line.advance += stbtt_GetGlyphKernAdvance(&font.info, previous, glyph);
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&font.info, glyph, &advance, &bearing);
      line.glyphs.push_back({glyph, line.advance, colour});
      line.advance += advance;
      previous = glyph;
    }
  }
  return line;
}

double EmHeight(float scale) { return static_cast<double>(scale) / kLinesPerScreen; }

// The box of a laid-out line, in fractions of the screen.
ScreenBox BoxOf(const ScreenLine& line, const LaidOutLine& laid) {
  const double em = EmHeight(line.scaleY);
  const double width = laid.advance / PictureFont().unitsPerEm * em / kAspect;
  ScreenBox box;
  box.left = line.centred != 0 ? line.x - width / 2 : static_cast<double>(line.x);
  box.top = line.y;
  box.right = box.left + width;
  box.bottom = box.top + em;
  return box;
}

bool Usable(const ScreenLine& line) {
  return std::isfinite(line.x) && std::isfinite(line.y) && std::isfinite(line.scaleY) && line.scaleY > 0;
}

// Whether a box's span along one axis, in fractions of the screen, reaches onto the screen: just
// when the cells from floor(start * n) to ceil(end * n) - 1, at least one, cut to [0, n), are
// not none, for any n (start * n < n for every start < 1, and end * n > 0 for every end > 0).
bool Reaches(double start, double end) { return start < 1 && (end > 0 || start >= 0); }

// Whether any of a laid-out line shows on the screen (LineShows).
bool Shows(const ScreenLine& line, const LaidOutLine& laid) {
  if (!Usable(line) || laid.glyphs.empty()) return false;
  const ScreenBox box = BoxOf(line, laid);
  return Reaches(box.left, box.right) && Reaches(box.top, box.bottom);
}

int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // NaN lands here too
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

}  // namespace tarquel::screen::layout

namespace tarquel::screen {

std::optional<ScreenBox> LineBox(const ScreenLine& line) {
  if (!layout::Usable(line)) return std::nullopt;
  return layout::BoxOf(line, layout::LayOut(line.text));
}

bool LineShows(const ScreenLine& line) { return layout::Shows(line, layout::LayOut(line.text)); }

}  // namespace tarquel::screen
