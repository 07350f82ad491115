// The checker's picture, read back.
//
// The checker's picture: lines land in the PNG where LineBox says, in their colours and with
// their edge, cut at the screen's border, each screen under its caption.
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

// The picture's screens, as its header gives them.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "screen_picture_test_" + std::to_string(::getpid()) + "_" + name;
}

// ---------------------------------------------------------------------------------------------
// One picture of many frames, one case a frame, drawn once for all the picture's tests.

struct PlacementCase {
  ScreenLine line;
  bool shows;  // some of it lies on the screen
};

const std::vector<PlacementCase> kPlacements{
    {Line("~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f), true},  // the clock where it starts
    {Line("Hello World", 1.0f, 0, 0.5f, 0.5f), true},
    {Line("~g~Brakes held ~r~ON", 0.5f, 1, 0.5f, 0.94f), true},  // the notification
    {Line("Mid Line", 2.0f, 1, 0.5f, 0.4f), true},
    {Line("Off the right edge", 1.0f, 0, 0.8f, 0.2f), true},
    {Line("Negative", 2.0f, 0, -0.1f, -0.02f), true},  // cut on the left and at the top
    {Line("Low line", 1.0f, 0, 0.3f, 0.97f), true},    // cut at the bottom
    {Line("Gone right", 1.0f, 0, 1.2f, 0.5f), false},
    {Line("Gone above", 1.0f, 0, 0.2f, -0.2f), false},
    {Line("Gone left", 1.0f, 1, -0.3f, 0.5f), false},
    {Line("Not a number", 1.0f, 0, kNaN, 0.5f), false},
    {Line("Endless", 1.0f, 0, 0.5f, kInf), false},
    {Line("No size", 0.0f, 0, 0.5f, 0.5f), false},
    {Line("Less than none", -1.0f, 0, 0.5f, 0.5f), false},
    {Line("Scale not a number", kNaN, 0, 0.5f, 0.5f), false},
};

// After the placements: the colours, a line far larger than the screen, and a long caption.
// One full block, its em 1800 pixels on a 720-pixel screen: still rendered, and cut to the screen.
const ScreenLine kHugeLine = Line("\xe2\x96\x88", 45.0f, 0, -0.2f, -0.5f);
const std::string kLongCaption = "Caption " + std::string(300, 'W');
const size_t kColourFrame = kPlacements.size();
const size_t kHugeFrame = kColourFrame + 1;  // in the left column, an empty screen beside it
const size_t kCaptionFrame = kHugeFrame + 2;

class ScreenPicturePng : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<ScreenFrame> frames;
    for (const PlacementCase& c : kPlacements) frames.push_back({"", {c.line}});
    frames.push_back({"", {kColourLine}});
    frames.push_back({"", {kHugeLine}});
    frames.push_back({"", {}});
    frames.push_back({kLongCaption, {}});
    ASSERT_EQ(kHugeFrame % 2, 0u) << "the huge line's screen must have a neighbour on its right";
    const std::string path = TempPath("frames.png");
    const Problem problem = WritePng(path, frames);
    ASSERT_EQ(problem, std::nullopt) << "writing " << path;
    picture_ = ReadPng(path);
    std::remove(path.c_str());
    ASSERT_TRUE(picture_.has_value()) << "cannot read back " << path;
    frameCount_ = frames.size();
    frames_ = frames;
  }

  void SetUp() override { ASSERT_TRUE(picture_.has_value()) << "the picture was not drawn"; }

  static const Picture& picture() { return *picture_; }
  static Rgb Background(size_t frame) { return MostCommon(picture(), ScreenOf(frame)); }
  static std::optional<Rect> Ink(size_t frame) {
    const Rgb background = Background(frame);
    return BoundsOf(picture(), ScreenOf(frame), [&](Rgb c) { return c != background; });
  }

  static inline std::optional<Picture> picture_;
  static inline size_t frameCount_ = 0;
  static inline std::vector<ScreenFrame> frames_;
};

TEST_F(ScreenPicturePng, PictureHoldsTheScreensInTwoColumns) {
  const Rect last = ScreenOf(frameCount_ - 1);
  const Rect right = ScreenOf(1);
  EXPECT_EQ(picture().width, right.right) << "two screens side by side";
  EXPECT_EQ(picture().height, last.bottom) << "the last row ends the picture";
  for (size_t f = 0; f < frameCount_; ++f) {
    const Rect s = ScreenOf(f);
    EXPECT_EQ(s.right - s.left, kScreenWidth) << "frame " << f;
    EXPECT_EQ(s.bottom - s.top, kScreenHeight) << "frame " << f;
    EXPECT_GE(s.top, 24) << "frame " << f << ": a caption strip above";
  }
}

TEST_F(ScreenPicturePng, LinesLandInTheirBoxes) {
  for (size_t i = 0; i < kPlacements.size(); ++i) {
    const PlacementCase& c = kPlacements[i];
    const std::string what = "case " + std::to_string(i) + ": " + Describe(c.line);
    const std::optional<Rect> ink = Ink(i);
    const std::optional<ScreenBox> box = LineBox(c.line);
    if (!c.shows) {
      EXPECT_FALSE(ink.has_value()) << what << "\n  expected no ink, got " << Show(ink);
      continue;
    }
    ASSERT_TRUE(box.has_value()) << what;
    ASSERT_TRUE(ink.has_value()) << what << "\n  expected ink, got none";
    const double em = c.line.scaleY * kScreenHeight / 18;
    const double left = box->left * kScreenWidth, right = box->right * kScreenWidth, top = box->top * kScreenHeight,
                 bottom = box->bottom * kScreenHeight;
    const std::string got = "\n  box x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
                            std::to_string(top) + ".." + std::to_string(bottom) + "; ink " + Show(ink);
    // The ink against the line's own place: its top at y; its left edge, or for a centred line
    // its middle, at x (the bearings at the two ends differ by less than 0.1 em).
    const double x = c.line.x * kScreenWidth, y = c.line.y * kScreenHeight;
    if (y >= 0) {
      EXPECT_NEAR(ink->top, y + kCapGap * em / 2, kCapGap * em / 2 + kEdgeAndRounding) << what << got;
    }
    if (left >= 0 && right <= kScreenWidth) {
      const double anchor = c.line.centred ? (ink->left + ink->right) / 2.0 : ink->left;
      const double slack = (c.line.centred ? kBearing / 2 : kBearing) * em;
      EXPECT_NEAR(anchor, x + slack / 2, slack / 2 + kEdgeAndRounding) << what << got;
    }
    // Where the box runs off the screen, the ink runs to the screen's border.
    if (left < 0) {
      EXPECT_EQ(ink->left, 0) << what << got;
    } else {
      EXPECT_GE(ink->left, left - kEdgeAndRounding) << what << got;
      EXPECT_LE(ink->left, left + kBearing * em + kEdgeAndRounding) << what << got;
    }
    if (right > kScreenWidth) {
      EXPECT_EQ(ink->right, kScreenWidth) << what << got;
    } else {
      EXPECT_LE(ink->right, right + kEdgeAndRounding) << what << got;
      EXPECT_GE(ink->right, right - kBearing * em - kEdgeAndRounding) << what << got;
    }
    if (top < 0) {
      EXPECT_EQ(ink->top, 0) << what << got;
    } else {
      EXPECT_GE(ink->top, top - kEdgeAndRounding) << what << got;
      EXPECT_LE(ink->top, top + kCapGap * em + kEdgeAndRounding) << what << got;
    }
    if (bottom > kScreenHeight) {
      EXPECT_EQ(ink->bottom, kScreenHeight) << what << got;
    } else {
      EXPECT_LE(ink->bottom, bottom + kEdgeAndRounding) << what << got;
      EXPECT_GE(ink->bottom, top + kBaseline * em - kEdgeAndRounding) << what << got;
    }
  }
}

TEST_F(ScreenPicturePng, LinesWithoutAPlaceHaveNoBox) {
  for (size_t i = 0; i < kPlacements.size(); ++i) {
    const ScreenLine& line = kPlacements[i].line;
    const bool usable = std::isfinite(line.x) && std::isfinite(line.y) && std::isfinite(line.scaleY) && line.scaleY > 0;
    EXPECT_EQ(LineBox(line).has_value(), usable)
        << "case " << i << ": " << Describe(line) << "\n  expected " << (usable ? "a box" : "no box");
  }
}

TEST_F(ScreenPicturePng, RunsKeepTheirColoursAndTextHasABlackEdge) {
  const std::optional<ScreenBox> box = LineBox(kColourLine);
  ASSERT_TRUE(box.has_value());
  const Rect screen = ScreenOf(kColourFrame);
  // The four runs have the same glyphs, so each fills a quarter of the box.
  const std::array<std::string, 4> runs{"white", "green", "yellow", "red"};
  const double quarter = (box->right - box->left) * kScreenWidth / 4;
  for (size_t q = 0; q < runs.size(); ++q) {
    const int from = screen.left + static_cast<int>(std::ceil(box->left * kScreenWidth + q * quarter));
    const int to = screen.left + static_cast<int>(std::floor(box->left * kScreenWidth + (q + 1) * quarter));
    std::map<std::string, int> found;
    for (int y = screen.top + static_cast<int>(box->top * kScreenHeight); y < screen.top + box->bottom * kScreenHeight;
         ++y) {
      for (int x = from; x < to; ++x) {
        for (const auto& [name, colour] : kTextColours) {
          if (Distance(picture().At(x, y), colour) <= 8) ++found[name];
        }
      }
    }
    std::string counts;
    for (const auto& [name, n] : found) counts += " " + name + "=" + std::to_string(n);
    EXPECT_GT(found[runs[q]], 100) << "quarter " << q << ": expected " << runs[q] << " pixels, got" << counts;
    EXPECT_EQ(found[runs[q]],
              std::accumulate(found.begin(), found.end(), 0, [](int s, auto& p) { return s + p.second; }))
        << "quarter " << q << ": expected only " << runs[q] << ", got" << counts;
  }

  // The edge: the ink reaches a pixel past the coloured pixels on every side, and is black.
  const Rgb background = Background(kColourFrame);
  const auto ink = BoundsOf(picture(), screen, [&](Rgb c) { return c != background; });
  const auto coloured = BoundsOf(picture(), screen, [&](Rgb c) {
    return Distance(c, {0, 0, 0}) > 60 && c != background;
  });
  // Darker than the background by far: the edge, mixed with the background where it is partly
  // covered, as at the anti-aliased sides of the glyphs.
  const auto black = BoundsOf(picture(), screen, [&](Rgb c) { return Distance(c, {0, 0, 0}) <= 40; });
  ASSERT_TRUE(ink && coloured && black) << "ink " << Show(ink) << ", coloured " << Show(coloured) << ", black "
                                        << Show(black);
  EXPECT_LT(ink->left, coloured->left) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_LT(ink->top, coloured->top) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_GT(ink->right, coloured->right) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_GT(ink->bottom, coloured->bottom) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_LE(black->left, coloured->left) << "black " << Show(black) << ", coloured " << Show(coloured);
  EXPECT_GE(black->right, coloured->right) << "black " << Show(black) << ", coloured " << Show(coloured);
}

TEST_F(ScreenPicturePng, LineLargerThanTheScreenIsCutToItAndNothingElse) {
  const Rect screen = ScreenOf(kHugeFrame);
  const std::optional<ScreenBox> box = LineBox(kHugeLine);
  ASSERT_TRUE(box.has_value());
  const int right = screen.left + static_cast<int>(box->right * kScreenWidth);
  ASSERT_LT(right, screen.right - 10) << "the block must end on the screen";
  // The block's box runs from past the left edge to `right`, and over the whole height.
  const Rgb white = kTextColours.at("white");
  const auto notWhite =
      BoundsOf(picture(), {screen.left, screen.top, right - 2, screen.bottom}, [&](Rgb c) { return c != white; });
  EXPECT_FALSE(notWhite.has_value()) << "expected white inside the block, other pixels at " << Show(notWhite);
  const Rgb background = Background(kHugeFrame + 1);
  // The block's outline reaches a little past its advance (0.01 em here), so the clear part
  // starts 0.02 em after it.
  const auto beyond = BoundsOf(picture(), {right + 40, screen.top, screen.right, screen.bottom},
                               [&](Rgb c) { return c != background; });
  EXPECT_FALSE(beyond.has_value()) << "expected the background right of the block, ink at " << Show(beyond);
  EXPECT_FALSE(Ink(kHugeFrame + 1).has_value())
      << "the empty screen beside it: expected no ink, got " << Show(Ink(kHugeFrame + 1));
}

// The PNG's screens are RenderScreen's at 1280x720, byte for byte: one way of drawing a screen.
TEST_F(ScreenPicturePng, EachScreenIsRenderScreensImage) {
  for (size_t f = 0; f < frameCount_; ++f) {
    const ScreenImage image = RenderScreen(frames_[f].lines, kScreenWidth, kScreenHeight);
    ASSERT_EQ(image.width, kScreenWidth) << "frame " << f;
    ASSERT_EQ(image.height, kScreenHeight) << "frame " << f;
    ASSERT_EQ(image.rgb.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight * 3) << "frame " << f;
    const Rect screen = ScreenOf(f);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * kScreenWidth + x) * 3];
        const Rgb rendered{p[0], p[1], p[2]};
        const Rgb inPng = picture().At(screen.left + x, screen.top + y);
        ASSERT_EQ(rendered, inPng) << "frame " << f << ", pixel (" << x << ", " << y << "): RenderScreen gives "
                                   << Show(rendered) << ", the PNG " << Show(inPng);
      }
    }
  }
}

TEST_F(ScreenPicturePng, ColoursAreTheOnesThePictureShows) {
  const Rgb background = Background(kHugeFrame + 1);  // an empty screen
  const RgbColour api = ScreenBackgroundRgb();
  EXPECT_EQ((Rgb{api.r, api.g, api.b}), background) << "ScreenBackgroundRgb " << Show(Rgb{api.r, api.g, api.b});
  const std::array<std::pair<TextColour, const char*>, 4> colours{{{TextColour::White, "white"},
                                                                   {TextColour::Green, "green"},
                                                                   {TextColour::Yellow, "yellow"},
                                                                   {TextColour::Red, "red"}}};
  for (size_t i = 0; i < colours.size(); ++i) {
    const auto& [colour, name] = colours[i];
    EXPECT_EQ(static_cast<int>(colour), static_cast<int>(i)) << name;
    const RgbColour rgb = TextColourRgb(colour);
    EXPECT_EQ((Rgb{rgb.r, rgb.g, rgb.b}), kTextColours.at(name)) << name;
  }
  EXPECT_EQ(kTextColourCount, 4);
}

// Past an em of 2048 pixels a line is left out rather than rendered in one piece.
TEST(ScreenPicturePngLimits, ALineTooLargeToRenderIsLeftOut) {
  const std::string path = TempPath("giant.png");
  ASSERT_EQ(WritePng(path, {{"", {Line("\xe2\x96\x88", 1e6f, 0, -0.5f, -0.5f)}}}), std::nullopt);
  const std::optional<Picture> picture = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_TRUE(picture.has_value());
  const Rect screen = ScreenOf(0);
  const Rgb background = MostCommon(*picture, screen);
  EXPECT_FALSE(BoundsOf(*picture, screen, [&](Rgb c) { return c != background; }).has_value());
}

TEST_F(ScreenPicturePng, CaptionsStayInTheirStripAndGuttersStayClear) {
  const Rgb strip = MostCommon(picture(), {0, 0, ScreenOf(0).right, ScreenOf(0).top});
  ASSERT_NE(strip, Background(1)) << "the caption strip must stand apart from the screen";
  for (size_t f = 0; f < frameCount_; ++f) {
    const Rect screen = ScreenOf(f);
    const Rect captionArea{screen.left, screen.top - 24, screen.right, screen.top};
    const auto marks = BoundsOf(picture(), captionArea, [&](Rgb c) { return c != strip; });
    if (f == kCaptionFrame) {
      ASSERT_TRUE(marks.has_value()) << "frame " << f << ": expected the caption, got an empty strip";
      EXPECT_LE(marks->left, 12) << "frame " << f << ": caption " << Show(marks);
      EXPECT_EQ(marks->right, kScreenWidth)
          << "frame " << f << ": a long caption runs to the strip's end, got " << Show(marks);
    } else {
      EXPECT_FALSE(marks.has_value()) << "frame " << f << ": expected an empty strip, got marks at " << Show(marks);
    }
  }
  // Between the columns, and in the row's empty place when the frames end in the left column.
  for (int y = 0; y < picture().height; ++y) {
    for (int x = ScreenOf(0).right; x < ScreenOf(1).left; ++x) {
      ASSERT_EQ(picture().At(x, y), strip) << "gutter pixel (" << x << ", " << y << "): expected " << Show(strip)
                                           << ", got " << Show(picture().At(x, y));
    }
  }
}

TEST(ScreenPicturePngErrors, SaysWhatCannotBeWritten) {
  const std::string directory = TempPath("a_directory");
  std::filesystem::create_directories(directory);
  const std::vector<ScreenFrame> one{{"one", {Line("Text", 1.0f, 0, 0.1f, 0.1f)}}};
  const std::vector<ScreenFrame> tooMany(65, ScreenFrame{"many", {}});
  struct Case {
    std::string name, path;
    const std::vector<ScreenFrame>* frames;
    std::string expected;  // a part of the error
  };
  const std::vector<ScreenFrame> none;
  const std::vector<Case> cases{
      {"missing folder", TempPath("no_such_folder") + "/picture.png", &one, "cannot write"},
      {"path is a folder", directory, &one, "cannot write"},
      {"no frames", TempPath("none.png"), &none, "no screens"},
      {"too many frames", TempPath("many.png"), &tooMany, "at most 64"},
  };
  for (const Case& c : cases) {
    const std::string problem = WritePng(c.path, *c.frames).value_or("");
    EXPECT_NE(problem.find(c.expected), std::string::npos)
        << c.name << ": expected a problem with \"" << c.expected << "\", got \"" << problem << "\"";
    if (c.frames != &one) {
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name << ": expected no file at " << c.path;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(directory)) << "a folder in the way must be left alone";
  std::filesystem::remove(directory);
}

// ---------------------------------------------------------------------------------------------
// The terminal preview, read back.

}  // namespace
}  // namespace tarquel::screen
