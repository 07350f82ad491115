// Pixels being drawn, shared by the renderer's sources, not part of its interface.
//
// Pixels being drawn: a colour while it is mixed, a picture's buffer, windows of it, and text
// drawn into it. Shared by the renderer's sources, not part of its interface.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shared/screen_renderer/line_layout.h"

namespace tarquel::screen::pixels {

// A colour while pixels are mixed.
struct Rgb {
  float r, g, b;
};

constexpr Rgb ToRgb(RgbColour c) { return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)}; }

// Pixels to draw into, as ScreenImage lays them out, in a buffer the caller owns.
struct Image {
  int width = 0, height = 0;
  unsigned char* rgb = nullptr;  // width * height * 3 bytes

  // One row of the rectangle pixel by pixel, the others copied from it.
  void Fill(int left, int top, int w, int h, Rgb colour) {
    const int x0 = std::max(left, 0), x1 = std::min(left + w, width);
    const int y0 = std::max(top, 0), y1 = std::min(top + h, height);
    if (x1 <= x0 || y1 <= y0) return;
    for (int x = x0; x < x1; ++x) Put(x, y0, colour);
    const size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    const unsigned char* first = &rgb[(static_cast<size_t>(y0) * width + x0) * 3];
    for (int y = y0 + 1; y < y1; ++y) std::memcpy(&rgb[(static_cast<size_t>(y) * width + x0) * 3], first, bytes);
  }
  void Put(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = ToByte(colour.r), p[1] = ToByte(colour.g), p[2] = ToByte(colour.b);
  }
  Rgb Get(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  }
  static unsigned char ToByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 255.0f))); }
};

// A window in picture pixels, its coordinates clamped before they become ints.
struct Window {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

inline Window Intersect(Window a, Window b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Draws a text with its top-left em corner at (left, top) in picture pixels, an em `emPixels`
// high, into the picture but only inside `clip`; with `edged`, a one-pixel black edge around it.
// Each glyph takes its run's colour, or `onlyColour` when one is given. An em of more than 2048
// pixels draws nothing: glyphs are rendered whole.
void DrawText(Image& image, const layout::LaidOutLine& laid, double left, double top, double emPixels, Window clip,
              bool edged, const Rgb* onlyColour);

}  // namespace tarquel::screen::pixels
