// The checker's screens as one PNG picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "shared/screen_renderer/line_layout.h"
#include "shared/screen_renderer/pixels.h"
#include "shared/screen_renderer/screen_picture.h"
#include "shared/screen_renderer/stb.h"

namespace tarquel::screen {

using namespace layout;
using namespace pixels;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kCaptionHeight = 24;
constexpr int kGutter = 4;  // between the two columns, in the caption strip's colour
constexpr int kColumns = 2;
constexpr size_t kMaxFramesInPng = 64;  // about 47 MB of pixels
constexpr Rgb kCaptionStrip{22, 26, 33};
constexpr Rgb kCaptionText{200, 204, 210};

void AppendToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

PixelRect ScreenRectInPng(size_t index) {
  const long long column = static_cast<long long>(index % kColumns);
  const long long row = static_cast<long long>(std::min<size_t>(index / kColumns, 1u << 20));
  const long long top = row * (kCaptionHeight + kScreenHeight) + kCaptionHeight;
  return {static_cast<int>(column * (kScreenWidth + kGutter)),
          static_cast<int>(std::min<long long>(top, std::numeric_limits<int>::max())), kScreenWidth, kScreenHeight};
}

Problem WritePng(const std::string& path, const std::vector<ScreenFrame>& frames) {
  if (frames.empty()) return "no screens to draw";
  if (frames.size() > kMaxFramesInPng) {
    return "too many screens for one picture (" + std::to_string(frames.size()) + ", at most " +
           std::to_string(kMaxFramesInPng) + ")";
  }
  const size_t columns = std::min<size_t>(frames.size(), kColumns);
  const size_t rows = (frames.size() + kColumns - 1) / kColumns;
  Image image;
  image.width = static_cast<int>(columns * kScreenWidth + (columns - 1) * kGutter);
  image.height = static_cast<int>(rows * (kCaptionHeight + kScreenHeight));
  std::vector<unsigned char> rgb(static_cast<size_t>(image.width) * image.height * 3);
  image.rgb = rgb.data();
  image.Fill(0, 0, image.width, image.height, kCaptionStrip);

  ScreenImage drawn;
  for (size_t f = 0; f < frames.size(); ++f) {
    const PixelRect screen = ScreenRectInPng(f);
    // The screen as RenderScreen draws it, copied in row by row.
    RenderScreen(frames[f].lines, screen.width, screen.height, drawn);
    const size_t rowBytes = static_cast<size_t>(drawn.width) * 3;
    for (int y = 0; y < drawn.height; ++y) {
      std::memcpy(&image.rgb[(static_cast<size_t>(screen.top + y) * image.width + screen.left) * 3],
                  &drawn.rgb[static_cast<size_t>(y) * rowBytes], rowBytes);
    }

    // The caption, plain, over the strip above the screen.
    const Window strip{screen.left, screen.top - kCaptionHeight, screen.left + screen.width, screen.top};
    DrawText(image, LayOut(frames[f].caption), screen.left + 6.0, strip.top + 4.0, 16.0, strip, false, &kCaptionText);
  }

  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(AppendToVector, &png, image.width, image.height, 3, rgb.data(), image.width * 3) ||
      png.empty()) {
    return "cannot encode the picture for " + path;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return "cannot write " + path;
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) {
    // A picture cut short (a full disk) is not left behind to be mistaken for a whole one; if even
    // that fails, the problem below still says the picture was not written.
    (void)std::remove(path.c_str());
    return "cannot write " + path;
  }
  return std::nullopt;
}

}  // namespace tarquel::screen
