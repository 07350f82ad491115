// One screen drawn into an RGB image: the background, then each line's glyphs and edge.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/screen_renderer/line_layout.h"
#include "shared/screen_renderer/pixels.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::screen {

using namespace layout;
using namespace pixels;

namespace {

// Glyphs are rendered whole, so a line whose em is larger than this is not drawn; the plug-ins'
// lines are a few pixels high.
constexpr double kMaxEmPixels = 2048;

// The text colours the game's tokens select, in the order of TextColour.
constexpr std::array<RgbColour, kTextColourCount> kTextColourBytes{
    {{240, 240, 240}, {114, 204, 114}, {240, 200, 80}, {224, 50, 50}}};
constexpr std::array<Rgb, kTextColourCount> kTextColours{ToRgb(kTextColourBytes[0]), ToRgb(kTextColourBytes[1]),
                                                         ToRgb(kTextColourBytes[2]), ToRgb(kTextColourBytes[3])};
constexpr RgbColour kScreenBackgroundBytes{40, 48, 60};
constexpr Rgb kScreenBackground = ToRgb(kScreenBackgroundBytes);
constexpr Rgb kEdge{0, 0, 0};

Rgb Mix(Rgb under, Rgb over, float alpha) {
  return {under.r + (over.r - under.r) * alpha, under.g + (over.g - under.g) * alpha,
          under.b + (over.b - under.b) * alpha};
}

// Coverage and colour of the glyphs of one line over a window of the picture.
struct Coverage {
  int left = 0, top = 0, width = 0, height = 0;  // the window, in picture pixels
  std::vector<float> amount;                     // summed coverage
  std::vector<Rgb> colour;                       // colours weighted by their coverage

  Coverage(int l, int t, int w, int h)
      : left(l),
        top(t),
        width(w),
        height(h),
        amount(static_cast<size_t>(w) * h, 0.0f),
        colour(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}

  float Alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return std::min(amount[static_cast<size_t>(y) * width + x], 1.0f);
  }
};

// Adds one glyph, rendered by the font library with its origin at (originX, originY) in window
// pixels (fractions kept as the subpixel shift), to the coverage.
void FillGlyph(const Font& font, int glyph, double originX, double originY, double unit, Rgb colour, Coverage& cover) {
  const double baseX = std::floor(originX), baseY = std::floor(originY);
  const auto shiftX = static_cast<float>(originX - baseX), shiftY = static_cast<float>(originY - baseY);
  const auto fontScale = static_cast<float>(unit);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&font.info, glyph, fontScale, fontScale, shiftX, shiftY, &x0, &y0, &x1, &y1);
  const int width = x1 - x0, height = y1 - y0;
  if (width <= 0 || height <= 0) return;
  std::vector<unsigned char> bitmap(static_cast<size_t>(width) * height, 0);
  stbtt_MakeGlyphBitmapSubpixel(&font.info, bitmap.data(), width, height, width, fontScale, fontScale, shiftX, shiftY,
                                glyph);
  const int left = static_cast<int>(baseX) + x0, top = static_cast<int>(baseY) + y0;
  for (int y = std::max(0, -top); y < height && top + y < cover.height; ++y) {
    for (int x = std::max(0, -left); x < width && left + x < cover.width; ++x) {
      const float w = static_cast<float>(bitmap[static_cast<size_t>(y) * width + x]) / 255.0f;
      if (w <= 0) continue;
      const size_t i = static_cast<size_t>(top + y) * cover.width + (left + x);
      cover.amount[i] += w;
      cover.colour[i].r += colour.r * w, cover.colour[i].g += colour.g * w, cover.colour[i].b += colour.b * w;
    }
  }
}

// One screen, filling the whole image: the background, then each line that has a place, cut at
// the image's border.
void DrawScreen(Image& image, const std::vector<ScreenLine>& lines) {
  image.Fill(0, 0, image.width, image.height, kScreenBackground);
  const Window clip{0, 0, image.width, image.height};
  for (const ScreenLine& line : lines) {
    if (!Usable(line)) continue;
    const LaidOutLine laid = LayOut(line.text);
    const ScreenBox box = BoxOf(line, laid);
    DrawText(image, laid, box.left * image.width, box.top * image.height, EmHeight(line.scaleY) * image.height, clip,
             true, nullptr);
  }
}

}  // namespace

namespace pixels {

void DrawText(Image& image, const LaidOutLine& laid, double left, double top, double emPixels, Window clip, bool edged,
              const Rgb* onlyColour) {
  if (!(emPixels > 0) || emPixels > kMaxEmPixels) return;
  const Font& font = PictureFont();
  const double unit = emPixels / font.unitsPerEm;
  const double baseline = top + font.ascent * unit;
  const int margin = edged ? 1 : 0;  // coverage just outside the clip still edges pixels inside it
  const Window outer{clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin};

  // Only the part of the line where some glyph lands needs a window.
  Window reach{outer.right, outer.bottom, outer.left, outer.top};
  for (const PlacedGlyph& g : laid.glyphs) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetGlyphBox(&font.info, g.glyph, &x0, &y0, &x1, &y1)) continue;
    const double originX = left + g.pen * unit;
    const Window box{ClampToInt(std::floor(originX + x0 * unit), outer.left, outer.right),
                     ClampToInt(std::floor(baseline - y1 * unit), outer.top, outer.bottom),
                     ClampToInt(std::ceil(originX + x1 * unit) + 1, outer.left, outer.right),
                     ClampToInt(std::ceil(baseline - y0 * unit) + 1, outer.top, outer.bottom)};
    if (box.Empty()) continue;
    reach = {std::min(reach.left, box.left), std::min(reach.top, box.top), std::max(reach.right, box.right),
             std::max(reach.bottom, box.bottom)};
  }
  if (reach.Empty()) return;
  reach =
      Intersect(Window{reach.left - margin, reach.top - margin, reach.right + margin, reach.bottom + margin}, outer);

  Coverage cover(reach.left, reach.top, reach.right - reach.left, reach.bottom - reach.top);
  for (const PlacedGlyph& g : laid.glyphs) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!stbtt_GetGlyphBox(&font.info, g.glyph, &x0, &y0, &x1, &y1)) continue;
    const double originX = left + g.pen * unit - cover.left;
    const double originY = baseline - cover.top;
    if (originX + x1 * unit < 0 || originX + x0 * unit > cover.width || originY - y0 * unit < 0 ||
        originY - y1 * unit > cover.height) {
      continue;
    }
    const Rgb colour = onlyColour != nullptr ? *onlyColour : kTextColours[static_cast<size_t>(g.colour)];
    FillGlyph(font, g.glyph, originX, originY, unit, colour, cover);
  }

  const Window paint = Intersect(Intersect(clip, reach), Window{0, 0, image.width, image.height});
  for (int y = paint.top; y < paint.bottom; ++y) {
    for (int x = paint.left; x < paint.right; ++x) {
      const int cx = x - cover.left, cy = y - cover.top;
      const float alpha = cover.Alpha(cx, cy);
      float edge = 0;
      if (edged) {
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) edge = std::max(edge, cover.Alpha(cx + dx, cy + dy));
        }
      }
      if (alpha <= 0 && edge <= 0) continue;
      Rgb pixel = Mix(image.Get(x, y), kEdge, edge);
      if (alpha > 0) {
        const size_t i = static_cast<size_t>(cy) * cover.width + cx;
        const float sum = cover.amount[i];
        const Rgb fill{cover.colour[i].r / sum, cover.colour[i].g / sum, cover.colour[i].b / sum};
        pixel = Mix(pixel, fill, alpha);
      }
      image.Put(x, y, pixel);
    }
  }
}

}  // namespace pixels

RgbColour TextColourRgb(TextColour colour) {
  const auto index = static_cast<size_t>(colour);
  return index < kTextColourBytes.size() ? kTextColourBytes[index] : kTextColourBytes[0];
}

RgbColour ScreenBackgroundRgb() { return kScreenBackgroundBytes; }

void RenderScreen(const std::vector<ScreenLine>& lines, int width, int height, ScreenImage& image) {
  if (width > kMaxImageSide || height > kMaxImageSide) {
    throw std::invalid_argument("a screen image of " + std::to_string(width) + "x" + std::to_string(height) +
                                " pixels, more than " + std::to_string(kMaxImageSide) + " a side");
  }
  if (width < 1 || height < 1) {
    image.width = image.height = 0;
    image.rgb.clear();
    return;
  }
  image.rgb.resize(static_cast<size_t>(width) * height * 3);  // within its capacity, no allocation
  image.width = width;
  image.height = height;
  Image canvas{width, height, image.rgb.data()};
  DrawScreen(canvas, lines);
}

ScreenImage RenderScreen(const std::vector<ScreenLine>& lines, int width, int height) {
  ScreenImage image;
  RenderScreen(lines, width, height, image);
  return image;
}

}  // namespace tarquel::screen
