// One screen alone, as the emulator's window asks for it.
//
// One screen alone, as the emulator's window asks for it: an image of any size that is the PNG's
// screen, ink inside the lines' boxes, in their colours, over the background.
#include "shared/screen_renderer/screen_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/support/screen_lines.h"

namespace tarquel::screen {
namespace {

using namespace tarquel::test;

Picture AsPicture(const ScreenImage& image) { return {image.width, image.height, image.rgb}; }

Rgb AsRgb(RgbColour c) { return {c.r, c.g, c.b}; }

// The pixels a box's ink may reach: the box, and the edge and anti-aliasing around it.
Rect InkArea(const ScreenBox& box, int width, int height) {
  return {static_cast<int>(std::floor(box.left * width - kEdgeAndRounding)),
          static_cast<int>(std::floor(box.top * height - kEdgeAndRounding)),
          static_cast<int>(std::ceil(box.right * width + kEdgeAndRounding)),
          static_cast<int>(std::ceil(box.bottom * height + kEdgeAndRounding))};
}

bool Inside(Rect area, int x, int y) { return x >= area.left && x < area.right && y >= area.top && y < area.bottom; }

TEST(RenderScreen, InkLiesInTheBoxesInTheTextsColoursOnTheBackground) {
  struct Case {
    ScreenLine line;
    std::vector<TextColour> runs;  // the line's colours, left to right
  };
  const std::vector<Case> cases{
      {kClockLine, {TextColour::Green, TextColour::Yellow}},
      {kOnLine, {TextColour::White, TextColour::Green}},
      {Line("~r~Real Clock: ~y~21:47", 1.0f, 0, 0.3f, 0.45f), {TextColour::Red, TextColour::Yellow}},
      {kColourLine, {TextColour::White, TextColour::Green, TextColour::Yellow, TextColour::Red}},
  };
  const Rgb background = AsRgb(ScreenBackgroundRgb());
  for (const auto& [width, height] : {std::pair{960, 540}, std::pair{1920, 1080}}) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const std::string what = std::to_string(width) + "x" + std::to_string(height) + ", case " + std::to_string(i) +
                               ": " + Describe(c.line);
      const ScreenImage image = RenderScreen({c.line}, width, height);
      ASSERT_EQ(image.width, width) << what;
      ASSERT_EQ(image.height, height) << what;
      ASSERT_EQ(image.rgb.size(), static_cast<size_t>(width) * height * 3) << what;
      const Picture picture = AsPicture(image);
      const std::optional<ScreenBox> box = LineBox(c.line);
      ASSERT_TRUE(box.has_value()) << what;
      const Rect area = InkArea(*box, width, height);
      // Outside the box: the background, every pixel.
      std::optional<Rect> stray;
      for (int y = 0; y < height && !stray; ++y) {
        for (int x = 0; x < width && !stray; ++x) {
          if (!Inside(area, x, y) && picture.At(x, y) != background) stray = Rect{x, y, x + 1, y + 1};
        }
      }
      EXPECT_FALSE(stray.has_value()) << what << "\n  ink outside " << Show(std::optional<Rect>(area)) << ": first at "
                                      << Show(stray);
      // Inside: the runs' colours, in their order along the line, and no other text colour.
      std::vector<TextColour> found;
      for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x) {
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
          for (int k = 0; k < kTextColourCount; ++k) {
            const auto colour = static_cast<TextColour>(k);
            if (Distance(picture.At(x, y), AsRgb(TextColourRgb(colour))) > 8) continue;
            if (found.empty() || found.back() != colour) found.push_back(colour);
          }
        }
      }
      std::string names;
      for (TextColour colour : found) names += " " + std::to_string(static_cast<int>(colour));
      EXPECT_EQ(found, c.runs) << what << "\n  colours left to right:" << names;
    }
  }
}

TEST(RenderScreen, LinesThatDoNotShowLeaveTheBackground) {
  const Rgb background = AsRgb(ScreenBackgroundRgb());
  const std::vector<std::vector<ScreenLine>> screens{
      {},
      {Line("Gone right", 1.0f, 0, 1.2f, 0.5f), Line("Gone above", 1.0f, 0, 0.2f, -0.2f),
       Line("Gone left", 1.0f, 1, -0.3f, 0.5f)},
      {Line("Not a number", 1.0f, 0, kNaN, 0.5f), Line("No size", 0.0f, 0, 0.5f, 0.5f),
       Line("~g~", 1.0f, 0, 0.5f, 0.5f)},
      {Line("\xe2\x96\x88", 1e6f, 0, -0.5f, -0.5f)},  // an em too large to render
  };
  for (size_t i = 0; i < screens.size(); ++i) {
    const ScreenImage image = RenderScreen(screens[i], 960, 540);
    const auto ink = BoundsOf(AsPicture(image), {0, 0, 960, 540}, [&](Rgb c) { return c != background; });
    EXPECT_FALSE(ink.has_value()) << "screen " << i << ": expected the background alone, ink at " << Show(ink);
  }
}

TEST(RenderScreen, LinesAreCutAtTheBorderAndLaterLinesLieOverEarlierOnes) {
  const ScreenLine offRight = Line("Off the right edge", 1.0f, 0, 0.8f, 0.2f);
  const ScreenImage cut = RenderScreen({offRight}, 960, 540);
  const Rgb background = AsRgb(ScreenBackgroundRgb());
  const auto ink = BoundsOf(AsPicture(cut), {0, 0, 960, 540}, [&](Rgb c) { return c != background; });
  ASSERT_TRUE(ink.has_value());
  EXPECT_EQ(ink->right, 960) << "the line runs to the right border: " << Show(ink);

  // A red block under a green one in the same place: only green shows where both lie.
  const ScreenLine red = Line("~r~\xe2\x96\x88\xe2\x96\x88", 3.0f, 0, 0.4f, 0.4f);
  const ScreenLine green = Line("~g~\xe2\x96\x88\xe2\x96\x88", 3.0f, 0, 0.4f, 0.4f);
  const Picture both = AsPicture(RenderScreen({red, green}, 960, 540));
  const ScreenBox box = *LineBox(red);
  const int x = static_cast<int>((box.left + box.right) / 2 * 960),
            y = static_cast<int>((box.top + box.bottom) / 2 * 540);
  EXPECT_EQ(both.At(x, y), AsRgb(TextColourRgb(TextColour::Green))) << "middle of the blocks: " << Show(both.At(x, y));
}

// A view keeps one image and redraws it every frame: the same pixels as a fresh one, in the same
// buffer while the size stays.
TEST(RenderScreen, RedrawingIntoOneImageGivesAFreshOnesPixelsInTheSameBuffer) {
  ScreenImage kept;
  RenderScreen({kClockLine, kOnLine}, 960, 540, kept);
  const unsigned char* buffer = kept.rgb.data();
  const std::vector<std::tuple<std::vector<ScreenLine>, int, int>> frames{
      {{kClockLine}, 960, 540}, {{}, 960, 540}, {{kOnLine, kColourLine}, 960, 540}, {{kClockLine}, 640, 360}};
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& [lines, width, height] = frames[i];
    RenderScreen(lines, width, height, kept);
    const ScreenImage fresh = RenderScreen(lines, width, height);
    EXPECT_EQ(kept.width, fresh.width) << "frame " << i;
    EXPECT_EQ(kept.height, fresh.height) << "frame " << i;
    EXPECT_TRUE(kept.rgb == fresh.rgb) << "frame " << i << ": the kept image's pixels differ from a fresh one's";
    EXPECT_EQ(kept.rgb.data(), buffer) << "frame " << i << ": the buffer was replaced";
  }
  EXPECT_THROW(RenderScreen({kClockLine}, kMaxImageSide + 1, 540, kept), std::invalid_argument);
  EXPECT_EQ(kept.width, 640) << "a size out of range leaves the image alone";
  RenderScreen({kClockLine}, 0, 0, kept);
  EXPECT_EQ(kept.width, 0);
  EXPECT_TRUE(kept.rgb.empty());
}

TEST(RenderScreen, SizesOutsideItsRange) {
  for (const auto& [width, height] : {std::pair{0, 540}, std::pair{960, 0}, std::pair{-1, -1}}) {
    const ScreenImage image = RenderScreen({kClockLine}, width, height);
    EXPECT_EQ(image.width, 0) << width << "x" << height;
    EXPECT_EQ(image.height, 0) << width << "x" << height;
    EXPECT_TRUE(image.rgb.empty()) << width << "x" << height;
  }
  EXPECT_THROW(RenderScreen({kClockLine}, kMaxImageSide + 1, 540), std::invalid_argument);
  EXPECT_THROW(RenderScreen({kClockLine}, 960, kMaxImageSide + 1), std::invalid_argument);
  const ScreenImage tiny = RenderScreen({kClockLine}, 1, 1);
  EXPECT_EQ(tiny.rgb.size(), 3u);
}

// The cells a box covers along one axis: floor(start * count) to ceil(end * count) - 1, at least

}  // namespace
}  // namespace tarquel::screen
