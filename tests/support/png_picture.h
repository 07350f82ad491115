// The renderer's PNGs read back with libpng, for tests that look at where the ink lies.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::test {

// A colour as three channel values. The ordering compares red, then green, then blue, so that Rgb
// can key the std::map in MostCommon.
struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend bool operator<(const Rgb& a, const Rgb& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); }
};

// Writes e.g. {240, 200, 80} as "(240,200,80)" for failure messages.
inline std::string Show(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Rows run top to bottom, three bytes per pixel, with no padding between rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb At(int x, int y) const {
    // No bounds check: x and y must lie inside the picture. For width 1280, pixel (2, 1) starts at
    // byte (1 * 1280 + 2) * 3 = 3846.
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

inline std::optional<Picture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Setting the format before sizing the buffer makes libpng deliver three bytes per pixel, so
  // PNG_IMAGE_SIZE and At agree on the layout.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows. The image is freed here only on failure.
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// A rectangle in pixels, right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

inline std::string Show(const std::optional<Rect>& r) {
  if (!r) return "nothing";
  return "x " + std::to_string(r->left) + ".." + std::to_string(r->right) + ", y " + std::to_string(r->top) + ".." +
         std::to_string(r->bottom);
}

// Where frame `frame`'s screen lies in the checker's pictures.
inline Rect ScreenOf(size_t frame) {
  const screen::PixelRect s = screen::ScreenRectInPng(frame);
  // Turns width and height into exclusive right and bottom edges.
  return {s.left, s.top, s.left + s.width, s.top + s.height};
}

// The colour most pixels of the area have.
inline Rgb MostCommon(const Picture& picture, Rect area) {
  std::map<Rgb, int> counts;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) ++counts[picture.At(x, y)];
  }
  // On a tie, max_element keeps the first maximum, which is the colour that sorts lowest.
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The bounding box, relative to the area, of its pixels that pass `keep`.
template <typename Keep>
std::optional<Rect> BoundsOf(const Picture& picture, Rect area, Keep keep) {
  // Stays nullopt when no pixel passes.
  std::optional<Rect> bounds;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!keep(picture.At(x, y))) continue;
      const int rx = x - area.left, ry = y - area.top;
      // The first hit seeds a one-pixel box. A hit at (3, 2) gives {3, 2, 4, 3}, which later hits
      // then widen.
      if (!bounds) bounds = Rect{rx, ry, rx + 1, ry + 1};
      bounds->left = std::min(bounds->left, rx), bounds->right = std::max(bounds->right, rx + 1);
      bounds->top = std::min(bounds->top, ry), bounds->bottom = std::max(bounds->bottom, ry + 1);
    }
  }
  return bounds;
}

// The largest single-channel difference. White (240,240,240) against red (224,50,50) gives 190.
inline int Distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

}  // namespace tarquel::test
