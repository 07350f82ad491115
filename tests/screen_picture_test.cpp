// The screen pictures: lines land in the picture where LineBox says, in their colours and with
// their edge, cut at the screen's border; the terminal preview marks the same places. One screen
// alone, as the emulator's views ask for it: an image of any size that is the PNG's screen, and a
// grid of cells of any size that is the preview's.
#include "screen_renderer/screen_picture.h"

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

#include "brake_control/brake_switch.h"
#include "clock_overlay/clock_display.h"
#include "tests/support/png_picture.h"

namespace tarquel::screen {
namespace {

using namespace tarquel::test;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Used as a placement to check that an endless place gives no box, no ink and no cells.
constexpr float kInf = std::numeric_limits<float>::infinity();
// The picture's screens, as its header gives them.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// Builds a one-line label of a line's text, place, scale and anchoring for failure messages; a NaN
// place or scale prints as the stream prints it.
std::string Describe(const ScreenLine& line) {
  std::ostringstream out;
  out << '"' << line.text << "\" at (" << line.x << ", " << line.y << ") scale " << line.scale
      << (line.centred ? " centred" : " left");
  return out.str();
}

// Joins gtest's temp folder, a fixed prefix, the process id and the name, so two runs of the test
// binary at once never write to the same file.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "screen_picture_test_" + std::to_string(::getpid()) + "_" + name;
}

// The game's text colours.
const std::map<std::string, Rgb> kTextColours{
    {"white", {240, 240, 240}}, {"green", {114, 204, 114}}, {"yellow", {240, 200, 80}}, {"red", {224, 50, 50}}};

// ---------------------------------------------------------------------------------------------
// One picture of many frames, one case a frame, drawn once for all the picture's tests.

// Where a line's ink may lie against its em box, in pixels, for the texts below. Every one of
// them starts and ends with a glyph whose side bearing is under 0.1 em and holds a capital or a
// digit, whose tops lie at most 0.04 em below the em's top in this font, and none of their
// glyphs reaches above the em or below it. The black edge adds a pixel on every side, and
// anti-aliasing inks the pixel an outline merely touches: one more.
constexpr double kBearing = 0.1;    // em
// The ink's top may lie up to this far below y: between y and y + 0.05 em, widened by
// kEdgeAndRounding.
constexpr double kCapGap = 0.05;    // em
// Gives a lower bound for the ink's bottom: every text here has glyphs that reach down to the
// baseline, so the ink ends at least this far below the box's top.
constexpr double kBaseline = 0.76;  // em: the baseline's depth below the top (1556 of 2048 units)
// Two pixels: one for the black edge and one for the anti-aliased pixel an outline only touches.
// Every pixel bound below is widened by this much.
constexpr double kEdgeAndRounding = 2;

// One frame of the shared picture: a single line and whether any of its ink is expected on the
// screen.
struct PlacementCase {
  ScreenLine line;
  bool shows;  // some of it lies on the screen
};

// Case i is also frame i of the picture, and the frame constants below count on that. With these
// 15 cases the colour line is frame 15, the huge line frame 16, the empty screen frame 17 and the
// caption frame 18.
const std::vector<PlacementCase> kPlacements{
    {{"~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f}, true},  // the clock where it starts
    {{"Hello World", 1.0f, 0, 0.5f, 0.5f}, true},
    {{"~g~Brakes held ~r~ON", 0.5f, 1, 0.5f, 0.94f}, true},  // the notification
    {{"Mid Line", 2.0f, 1, 0.5f, 0.4f}, true},
    {{"Off the right edge", 1.0f, 0, 0.8f, 0.2f}, true},
    {{"Negative", 2.0f, 0, -0.1f, -0.02f}, true},  // cut on the left and at the top
    {{"Low line", 1.0f, 0, 0.3f, 0.97f}, true},    // cut at the bottom
    {{"Gone right", 1.0f, 0, 1.2f, 0.5f}, false},
    {{"Gone above", 1.0f, 0, 0.2f, -0.2f}, false},
    {{"Gone left", 1.0f, 1, -0.3f, 0.5f}, false},
    {{"Not a number", 1.0f, 0, kNaN, 0.5f}, false},
    {{"Endless", 1.0f, 0, 0.5f, kInf}, false},
    {{"No size", 0.0f, 0, 0.5f, 0.5f}, false},
    {{"Less than none", -1.0f, 0, 0.5f, 0.5f}, false},
    {{"Scale not a number", kNaN, 0, 0.5f, 0.5f}, false},
};

// After the placements: the colours, a line far larger than the screen, and a long caption.
const ScreenLine kColourLine{"HHH~g~HHH~y~HHH~r~HHH", 1.5f, 0, 0.02f, 0.3f};
// One full block, its em 1800 pixels on a 720-pixel screen: still rendered, and cut to the screen.
const ScreenLine kHugeLine{"\xe2\x96\x88", 45.0f, 0, -0.2f, -0.5f};
// 300 wide letters, more than the caption strip can hold, so the caption must be cut at the
// strip's end.
const std::string kLongCaption = "Caption " + std::string(300, 'W');
// The frames after the placements, in the order SetUpTestSuite pushes them; reordering either side
// breaks every test that uses these indices.
const size_t kColourFrame = kPlacements.size();
// ScreenOf(1) is the right column, so an even index is the left column and the next frame sits to
// its right.
const size_t kHugeFrame = kColourFrame + 1;  // in the left column, an empty screen beside it
// Plus two because an empty frame is pushed between the huge line and the caption.
const size_t kCaptionFrame = kHugeFrame + 2;

// Draws one PNG of every case, reads it back once, and shares it among the tests through static
// members. Each test looks at its frame's screen rectangle.
class ScreenPicturePng : public ::testing::Test {
 protected:
  // Frames go in this order: the placements, the colour line, the huge line, an empty screen, then
  // a screen with only the long caption. The file is removed as soon as it has been read. A failed
  // ASSERT here only leaves picture_ empty.
  static void SetUpTestSuite() {
    std::vector<ScreenFrame> frames;
    for (const PlacementCase& c : kPlacements) frames.push_back({"", {c.line}});
    frames.push_back({"", {kColourLine}});
    frames.push_back({"", {kHugeLine}});
    frames.push_back({"", {}});
    frames.push_back({kLongCaption, {}});
    // If the huge line fell in the right column, its "neighbour" would begin the next row, and the
    // empty-screen checks would look at the wrong screen.
    ASSERT_EQ(kHugeFrame % 2, 0u) << "the huge line's screen must have a neighbour on its right";
    const std::string path = TempPath("frames.png");
    const std::string error = WritePng(path, frames);
    ASSERT_EQ(error, "") << "writing " << path;
    picture_ = ReadPng(path);
    std::remove(path.c_str());
    ASSERT_TRUE(picture_.has_value()) << "cannot read back " << path;
    // Kept so EachScreenIsRenderScreensImage can render the same frames again and compare them
    // pixel by pixel.
    frameCount_ = frames.size();
    frames_ = frames;
  }

  // Every test fails here, instead of dereferencing an empty picture, when SetUpTestSuite could
  // not draw or read the PNG.
  void SetUp() override { ASSERT_TRUE(picture_.has_value()) << "the picture was not drawn"; }

  static const Picture& picture() { return *picture_; }
  // The screen's most common colour; this holds as long as a frame's ink covers less of the screen
  // than the background does.
  static Rgb Background(size_t frame) { return MostCommon(picture(), ScreenOf(frame)); }
  // The bounds of every pixel that differs from the background, or none for a blank screen. The
  // tests compare these bounds with 0 and kScreenWidth, so they are in the screen's own
  // coordinates.
  static std::optional<Rect> Ink(size_t frame) {
    const Rgb background = Background(frame);
    return BoundsOf(picture(), ScreenOf(frame), [&](Rgb c) { return c != background; });
  }

  // Shared by every test of the fixture; written once in SetUpTestSuite and only read afterwards.
  static inline std::optional<Picture> picture_;
  static inline size_t frameCount_ = 0;
  static inline std::vector<ScreenFrame> frames_;
};

TEST_F(ScreenPicturePng, PictureHoldsTheScreensInTwoColumns) {
  // The last frame's screen ends the picture; frame 1's screen ends the right column.
  const Rect last = ScreenOf(frameCount_ - 1);
  const Rect right = ScreenOf(1);
  EXPECT_EQ(picture().width, right.right) << "two screens side by side";
  EXPECT_EQ(picture().height, last.bottom) << "the last row ends the picture";
  for (size_t f = 0; f < frameCount_; ++f) {
    const Rect s = ScreenOf(f);
    EXPECT_EQ(s.right - s.left, kScreenWidth) << "frame " << f;
    EXPECT_EQ(s.bottom - s.top, kScreenHeight) << "frame " << f;
    // A band of at least 24 rows above each screen holds its caption;
    // CaptionsStayInTheirStripAndGuttersStayClear reads exactly those 24 rows.
    EXPECT_GE(s.top, 24) << "frame " << f << ": a caption strip above";
  }
}

// For each visible case, the ink's bounds are checked against LineBox's box and against the line's
// own x and y. Lines that leave the screen must reach its border exactly. Hidden cases must leave
// no ink at all.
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
    // The em in pixels is scale * 720 / 18: scale 1 gives 40 pixels, 2 gives 80, and the clock's
    // 0.3 gives 12. At scale 1, eighteen lines fill the screen's height.
    const double em = c.line.scale * kScreenHeight / 18;
    // The box is in fractions of the screen; these turn it into pixels of the 1280x720 screen.
    const double left = box->left * kScreenWidth, right = box->right * kScreenWidth, top = box->top * kScreenHeight,
                 bottom = box->bottom * kScreenHeight;
    const std::string got = "\n  box x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
                            std::to_string(top) + ".." + std::to_string(bottom) + "; ink " + Show(ink);
    // The ink against the line's own place: its top at y; its left edge, or for a centred line
    // its middle, at x (the bearings at the two ends differ by less than 0.1 em).
    const double x = c.line.x * kScreenWidth, y = c.line.y * kScreenHeight;
    // Checked only when the top is on the screen. The tolerance is centred on the middle of the
    // allowed range: at scale 1 the cap gap is 2 pixels, so y - 2 to y + 4 passes.
    if (y >= 0) {
      EXPECT_NEAR(ink->top, y + kCapGap * em / 2, kCapGap * em / 2 + kEdgeAndRounding) << what << got;
    }
    // Checked only when the whole box is on the screen; otherwise the cut ink no longer shows
    // where its anchor is.
    if (left >= 0 && right <= kScreenWidth) {
      // A centred line's ink middle moves by half the difference of its two bearings, so its slack
      // is half the left-anchored one.
      const double anchor = c.line.centred ? (ink->left + ink->right) / 2.0 : ink->left;
      const double slack = (c.line.centred ? kBearing / 2 : kBearing) * em;
      // The same centring as for the top: the anchor may lie from x - 2 pixels to x + slack + 2.
      EXPECT_NEAR(anchor, x + slack / 2, slack / 2 + kEdgeAndRounding) << what << got;
    }
    // Where the box runs off the screen, the ink runs to the screen's border.
    if (left < 0) {
      // A box that starts left of the screen is cut, so its ink starts in the screen's first
      // column.
      EXPECT_EQ(ink->left, 0) << what << got;
    } else {
      // The first glyph's side bearing puts its ink up to 0.1 em right of the box's left edge.
      EXPECT_GE(ink->left, left - kEdgeAndRounding) << what << got;
      EXPECT_LE(ink->left, left + kBearing * em + kEdgeAndRounding) << what << got;
    }
    if (right > kScreenWidth) {
      // The ink's right bound is exclusive, so ink cut at the right border ends exactly at 1280.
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
      // The ink's bottom reaches at least the baseline; at scale 1 that is 30.4 pixels below the
      // box's top, less the 2-pixel tolerance.
      EXPECT_GE(ink->bottom, top + kBaseline * em - kEdgeAndRounding) << what << got;
    }
  }
}

// LineBox gives a box exactly when x, y and scale are finite and scale is above 0. Whether the
// line is on the screen does not matter: the "Gone" cases still have boxes.
TEST_F(ScreenPicturePng, LinesWithoutAPlaceHaveNoBox) {
  for (size_t i = 0; i < kPlacements.size(); ++i) {
    const ScreenLine& line = kPlacements[i].line;
    const bool usable = std::isfinite(line.x) && std::isfinite(line.y) && std::isfinite(line.scale) && line.scale > 0;
    EXPECT_EQ(LineBox(line).has_value(), usable)
        << "case " << i << ": " << Describe(line) << "\n  expected " << (usable ? "a box" : "no box");
  }
}

// Each run should fill its quarter of the box in its own colour only. The black edge should make
// the ink reach past the coloured pixels on every side.
TEST_F(ScreenPicturePng, RunsKeepTheirColoursAndTextHasABlackEdge) {
  const std::optional<ScreenBox> box = LineBox(kColourLine);
  ASSERT_TRUE(box.has_value());
  const Rect screen = ScreenOf(kColourFrame);
  // The four runs have the same glyphs, so each fills a quarter of the box.
  const std::array<std::string, 4> runs{"white", "green", "yellow", "red"};
  // Every run is "HHH", so all four runs advance equally and each spans a quarter of the box's
  // pixel width.
  const double quarter = (box->right - box->left) * kScreenWidth / 4;
  for (size_t q = 0; q < runs.size(); ++q) {
    // ceil and floor keep only the pixels wholly inside a quarter, so a pixel at the seam between
    // two runs is never counted for either.
    const int from = screen.left + static_cast<int>(std::ceil(box->left * kScreenWidth + q * quarter));
    const int to = screen.left + static_cast<int>(std::floor(box->left * kScreenWidth + (q + 1) * quarter));
    std::map<std::string, int> found;
    // The box's rows, from its top to its bottom, in the picture's coordinates.
    for (int y = screen.top + static_cast<int>(box->top * kScreenHeight); y < screen.top + box->bottom * kScreenHeight;
         ++y) {
      for (int x = from; x < to; ++x) {
        for (const auto& [name, colour] : kTextColours) {
          // A distance of 8 admits only the solid fill; edge and anti-aliased pixels, which are
          // mixed with black or the background, count for no colour.
          if (Distance(picture().At(x, y), colour) <= 8) ++found[name];
        }
      }
    }
    std::string counts;
    for (const auto& [name, n] : found) counts += " " + name + "=" + std::to_string(n);
    // More than 100 pixels shows the run was really drawn and is not just a few stray pixels
    // matching by chance.
    EXPECT_GT(found[runs[q]], 100) << "quarter " << q << ": expected " << runs[q] << " pixels, got" << counts;
    // The sum of all colours found equals the run's own count, so no other text colour appears
    // inside this quarter.
    EXPECT_EQ(found[runs[q]],
              std::accumulate(found.begin(), found.end(), 0, [](int s, auto& p) { return s + p.second; }))
        << "quarter " << q << ": expected only " << runs[q] << ", got" << counts;
  }

  // The edge: the ink reaches a pixel past the coloured pixels on every side, and is black.
  const Rgb background = Background(kColourFrame);
  // Includes the black edge and any anti-aliased blend: every pixel unlike the background.
  const auto ink = BoundsOf(picture(), screen, [&](Rgb c) { return c != background; });
  // Pixels far from black and not the background: the fill and its blends, without the edge.
  const auto coloured = BoundsOf(picture(), screen, [&](Rgb c) {
    return Distance(c, {0, 0, 0}) > 60 && c != background;
  });
  // Darker than the background by far: the edge, mixed with the background where it is partly
  // covered, as at the anti-aliased sides of the glyphs.
  const auto black = BoundsOf(picture(), screen, [&](Rgb c) { return Distance(c, {0, 0, 0}) <= 40; });
  ASSERT_TRUE(ink && coloured && black) << "ink " << Show(ink) << ", coloured " << Show(coloured) << ", black "
                                        << Show(black);
  // Strictly beyond on all four sides: the outline surrounds the fill by at least a pixel.
  EXPECT_LT(ink->left, coloured->left) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_LT(ink->top, coloured->top) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_GT(ink->right, coloured->right) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  EXPECT_GT(ink->bottom, coloured->bottom) << "ink " << Show(ink) << ", coloured " << Show(coloured);
  // The dark pixels reach at least as far as the fill on the left and right.
  EXPECT_LE(black->left, coloured->left) << "black " << Show(black) << ", coloured " << Show(coloured);
  EXPECT_GE(black->right, coloured->right) << "black " << Show(black) << ", coloured " << Show(coloured);
}

// The block's em is 45 * 720 / 18 = 1800 pixels. At y = -0.5 its box runs from -360 to 1440
// pixels, so it covers the screen's whole height and is cut at the top, bottom and left.
TEST_F(ScreenPicturePng, LineLargerThanTheScreenIsCutToItAndNothingElse) {
  const Rect screen = ScreenOf(kHugeFrame);
  const std::optional<ScreenBox> box = LineBox(kHugeLine);
  ASSERT_TRUE(box.has_value());
  // The x in the picture where the block's box ends; the box's right fraction is smaller than 1
  // here.
  const int right = screen.left + static_cast<int>(box->right * kScreenWidth);
  // The block must end at least 10 pixels before the screen's right border, or there is nothing
  // right of it to check.
  ASSERT_LT(right, screen.right - 10) << "the block must end on the screen";
  // The block's box runs from past the left edge to `right`, and over the whole height.
  const Rgb white = kTextColours.at("white");
  // Everything from the screen's left edge to 2 pixels before the box's end must be solid white.
  // The 2 pixels leave room for the edge and anti-aliasing at the block's right side.
  const auto notWhite =
      BoundsOf(picture(), {screen.left, screen.top, right - 2, screen.bottom}, [&](Rgb c) { return c != white; });
  EXPECT_FALSE(notWhite.has_value()) << "expected white inside the block, other pixels at " << Show(notWhite);
  // Taken from the empty screen beside the block, because the block's own screen is mostly white.
  const Rgb background = Background(kHugeFrame + 1);
  // The block's outline reaches a little past its advance (0.01 em here), so the clear part
  // starts 0.02 em after it.
  const auto beyond = BoundsOf(picture(), {right + 40, screen.top, screen.right, screen.bottom},
                               [&](Rgb c) { return c != background; });
  // 0.02 em of 1800 pixels is 36 pixels, so starting 40 pixels after the box's end clears the
  // outline and its edge.
  EXPECT_FALSE(beyond.has_value()) << "expected the background right of the block, ink at " << Show(beyond);
  // The cut must also keep the block out of the next screen in the row.
  EXPECT_FALSE(Ink(kHugeFrame + 1).has_value())
      << "the empty screen beside it: expected no ink, got " << Show(Ink(kHugeFrame + 1));
}

// The PNG's screens are RenderScreen's at 1280x720, byte for byte: one way of drawing a screen.
TEST_F(ScreenPicturePng, EachScreenIsRenderScreensImage) {
  // Each screen is rendered again from the same lines and compared with the PNG's pixels.
  for (size_t f = 0; f < frameCount_; ++f) {
    const ScreenImage image = RenderScreen(frames_[f].lines, kScreenWidth, kScreenHeight);
    ASSERT_EQ(image.width, kScreenWidth) << "frame " << f;
    ASSERT_EQ(image.height, kScreenHeight) << "frame " << f;
    ASSERT_EQ(image.rgb.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight * 3) << "frame " << f;
    const Rect screen = ScreenOf(f);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The image is row-major with 3 bytes per pixel: at 1280 wide, pixel (2, 1) starts at byte
        // (1280 + 2) * 3 = 3846.
        const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * kScreenWidth + x) * 3];
        const Rgb rendered{p[0], p[1], p[2]};
        const Rgb inPng = picture().At(screen.left + x, screen.top + y);
        // ASSERT stops at the first different pixel, so a mismatch does not print millions of
        // failures.
        ASSERT_EQ(rendered, inPng) << "frame " << f << ", pixel (" << x << ", " << y << "): RenderScreen gives "
                                   << Show(rendered) << ", the PNG " << Show(inPng);
      }
    }
  }
}

TEST_F(ScreenPicturePng, ColoursAreTheOnesThePictureShows) {
  // An empty screen has only one colour, so its most common colour is the background.
  const Rgb background = Background(kHugeFrame + 1);  // an empty screen
  const RgbColour api = ScreenBackgroundRgb();
  EXPECT_EQ((Rgb{api.r, api.g, api.b}), background) << "ScreenBackgroundRgb " << Show(Rgb{api.r, api.g, api.b});
  const std::array<std::pair<TextColour, const char*>, 4> colours{{{TextColour::White, "white"},
                                                                   {TextColour::Green, "green"},
                                                                   {TextColour::Yellow, "yellow"},
                                                                   {TextColour::Red, "red"}}};
  for (size_t i = 0; i < colours.size(); ++i) {
    const auto& [colour, name] = colours[i];
    // The enum's values must be 0 to 3 in this order. The preview's ANSI digit table and the
    // "wgyr" lookup below index by these values.
    EXPECT_EQ(static_cast<int>(colour), static_cast<int>(i)) << name;
    const RgbColour rgb = TextColourRgb(colour);
    EXPECT_EQ((Rgb{rgb.r, rgb.g, rgb.b}), kTextColours.at(name)) << name;
  }
  EXPECT_EQ(kTextColourCount, 4);
}

// Past an em of 2048 pixels a line is left out rather than rendered in one piece.
TEST(ScreenPicturePngLimits, ALineTooLargeToRenderIsLeftOut) {
  // At scale 1e6 the em is 1e6 * 720 / 18 = 40,000,000 pixels, far beyond 2048. Writing still
  // succeeds, but nothing is drawn.
  const std::string path = TempPath("giant.png");
  ASSERT_EQ(WritePng(path, {{"", {{"\xe2\x96\x88", 1e6f, 0, -0.5f, -0.5f}}}}), "");
  const std::optional<Picture> picture = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_TRUE(picture.has_value());
  const Rect screen = ScreenOf(0);
  // Nothing is drawn, so the screen's most common colour is its only one.
  const Rgb background = MostCommon(*picture, screen);
  EXPECT_FALSE(BoundsOf(*picture, screen, [&](Rgb c) { return c != background; }).has_value());
}

TEST_F(ScreenPicturePng, CaptionsStayInTheirStripAndGuttersStayClear) {
  // The strip's colour is the most common colour in the rows above the first screen.
  const Rgb strip = MostCommon(picture(), {0, 0, ScreenOf(0).right, ScreenOf(0).top});
  // If the strip had the screen's colour, marks in it could not be told from the screen behind
  // them.
  ASSERT_NE(strip, Background(1)) << "the caption strip must stand apart from the screen";
  for (size_t f = 0; f < frameCount_; ++f) {
    const Rect screen = ScreenOf(f);
    // The 24 rows directly above each screen; only the caption frame may have marks there.
    const Rect captionArea{screen.left, screen.top - 24, screen.right, screen.top};
    const auto marks = BoundsOf(picture(), captionArea, [&](Rgb c) { return c != strip; });
    if (f == kCaptionFrame) {
      ASSERT_TRUE(marks.has_value()) << "frame " << f << ": expected the caption, got an empty strip";
      // The bounds are in the strip's own coordinates: the caption starts within 12 pixels of the
      // screen's left edge.
      EXPECT_LE(marks->left, 12) << "frame " << f << ": caption " << Show(marks);
      // The 300-letter caption is cut at the strip's end; it does not wrap and does not spill into
      // the gutter.
      EXPECT_EQ(marks->right, kScreenWidth)
          << "frame " << f << ": a long caption runs to the strip's end, got " << Show(marks);
    } else {
      EXPECT_FALSE(marks.has_value()) << "frame " << f << ": expected an empty strip, got marks at " << Show(marks);
    }
  }
  // Between the columns, and in the row's empty place when the frames end in the left column.
  for (int y = 0; y < picture().height; ++y) {
    // The gutter columns lie between the left column's right edge and the right column's left
    // edge. They must be the strip's colour in every row, from the captions to the bottom of the
    // picture.
    for (int x = ScreenOf(0).right; x < ScreenOf(1).left; ++x) {
      ASSERT_EQ(picture().At(x, y), strip) << "gutter pixel (" << x << ", " << y << "): expected " << Show(strip)
                                           << ", got " << Show(picture().At(x, y));
    }
  }
}

// WritePng reports each failure as a message. The test looks for a fixed part of each message and
// checks that a refused set of frames leaves no file behind.
TEST(ScreenPicturePngErrors, SaysWhatCannotBeWritten) {
  const std::string directory = TempPath("a_directory");
  std::filesystem::create_directories(directory);
  const std::vector<ScreenFrame> one{{"one", {{"Text", 1.0f, 0, 0.1f, 0.1f}}}};
  // 65 frames, one more than the 64 the message names.
  const std::vector<ScreenFrame> tooMany(65, ScreenFrame{"many", {}});
  struct Case {
    std::string name, path;
    const std::vector<ScreenFrame>* frames;
    std::string expected;  // a part of the error
  };
  const std::vector<ScreenFrame> none;
  // Each case gives the part of the error message it expects, not the whole message.
  const std::vector<Case> cases{
      {"missing folder", TempPath("no_such_folder") + "/picture.png", &one, "cannot write"},
      {"path is a folder", directory, &one, "cannot write"},
      {"no frames", TempPath("none.png"), &none, "no screens"},
      {"too many frames", TempPath("many.png"), &tooMany, "at most 64"},
  };
  for (const Case& c : cases) {
    const std::string error = WritePng(c.path, *c.frames);
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << c.name << ": expected an error with \"" << c.expected << "\", got \"" << error << "\"";
    // The two cases with one valid frame are skipped here: in one of them the path does exist, as
    // the folder itself.
    if (c.frames != &one) {
      EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name << ": expected no file at " << c.path;
    }
  }
  // The folder at the target path must survive the failed write.
  EXPECT_TRUE(std::filesystem::is_directory(directory)) << "a folder in the way must be left alone";
  std::filesystem::remove(directory);
}

// ---------------------------------------------------------------------------------------------
// The terminal preview, read back.

struct PreviewFrame {
  std::string caption;
  std::vector<std::string> cells;  // 18 rows of 64: ' ' or '#', or with colour the ANSI code's digit
  // One entry per legend line, with its continuation lines already joined.
  std::vector<std::string> legend;
};

// Reads WritePreview's output; "" when it is not the frame layout.
std::string ParsePreview(const std::string& text, std::vector<PreviewFrame>& frames) {
  // Each frame is its caption, a top border, 18 rows of 64 cells between '|' signs, a bottom
  // border, and then legend lines up to a blank line. The first problem found is returned as text.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // A '+', 64 dashes and a '+': the grid's width plus its two corners.
  const std::string border = "+" + std::string(64, '-') + "+";
  size_t i = 0;
  while (i < lines.size()) {
    PreviewFrame frame;
    // 20 = the caption + the two borders + the 18 rows; anything shorter cannot be a whole frame.
    if (i + 20 > lines.size()) return "frame at line " + std::to_string(i) + " cut short";
    frame.caption = lines[i++];
    if (lines[i++] != border) return "no top border at line " + std::to_string(i - 1);
    for (int row = 0; row < 18; ++row, ++i) {
      const std::string& l = lines[i];
      std::string cells;
      char colour = ' ';
      for (size_t k = 0; k < l.size(); ++k) {
        // Only ESC '[' code 'm' is accepted, where the code is "0" to reset or "4" and a digit for
        // a background colour. The colour set here applies to the spaces that follow it.
        if (l[k] == '\x1b') {
          const size_t end = l.find('m', k);
          if (l.compare(k, 2, "\x1b[") != 0 || end == std::string::npos)
            return "bad escape on line " + std::to_string(i);
          const std::string code = l.substr(k + 2, end - k - 2);
          if (code == "0") {
            colour = ' ';
          } else if (code.size() == 2 && code[0] == '4') {
            // The background code's second digit names the colour: "42" gives '2'.
            colour = code[1];
          } else {
            return "unexpected escape code " + code + " on line " + std::to_string(i);
          }
          // Moves k to the 'm'; the loop's ++k then steps past it.
          k = end;
        } else if (l[k] == ' ') {
          // A space under a background colour is a coloured cell and is recorded as the colour's
          // digit; without a colour it stays a blank cell.
          cells += colour;
        } else {
          // With colour on, a cell is shown only by its background, so a printed character on a
          // coloured cell breaks the layout.
          if (colour != ' ') return "a mark on a coloured cell on line " + std::to_string(i);
          cells += l[k];
        }
      }
      // 66 = the two '|' borders + the 64 cells; escape codes take up no cells.
      if (cells.size() != 66 || cells.front() != '|' || cells.back() != '|') {
        return "row " + std::to_string(row) + " is not 64 cells in a border: [" + l + "]";
      }
      // Every row must reset its colour before the line ends, or the colour would carry into the
      // border and the next line.
      if (colour != ' ') return "row " + std::to_string(row) + " ends without a reset";
      frame.cells.push_back(cells.substr(1, 64));
    }
    if (lines[i++] != border) return "no bottom border at line " + std::to_string(i - 1);
    // A legend line too long for the console goes on in lines of six spaces' indent.
    for (; i < lines.size() && !lines[i].empty(); ++i) {
      // 79 characters is the widest line a console of 80 columns shows without wrapping.
      if (lines[i].size() > 79) return "line " + std::to_string(i) + " is wider than a console";
      // A line that starts with six spaces continues the entry before it and is joined to it with
      // one space. The first legend line of a frame is never a continuation.
      if (lines[i].rfind("      ", 0) == 0 && !frame.legend.empty())
        frame.legend.back() += " " + lines[i].substr(6);
      else
        frame.legend.push_back(lines[i]);
    }
    // Skips the blank line that ends the legend; the last frame may have none.
    if (i < lines.size()) ++i;  // the blank line between frames
    frames.push_back(frame);
  }
  // The empty string means every line was read as frames.
  return "";
}

// Summarises a grid for failure messages: for each row with marks, its first and last marked
// columns, plus "(gaps)" when anything other than mark lies between them. Blank grids give "
// none".
std::string CellList(const PreviewFrame& frame, char mark) {
  std::string out;
  for (int r = 0; r < 18; ++r) {
    const auto first = frame.cells[r].find_first_not_of(' '), last = frame.cells[r].find_last_not_of(' ');
    if (first == std::string::npos) continue;
    out += " row " + std::to_string(r) + ": " + std::to_string(first) + ".." + std::to_string(last);
    if (frame.cells[r].substr(first, last - first + 1).find_first_not_of(mark) != std::string::npos) out += "(gaps)";
  }
  return out.empty() ? " none" : out;
}

// Writes the frames, parses them back and checks that there is one parsed frame per frame.
std::vector<PreviewFrame> Preview(const std::vector<ScreenFrame>& frames, bool colour) {
  std::ostringstream out;
  WritePreview(out, frames, colour);
  std::vector<PreviewFrame> parsed;
  const std::string problem = ParsePreview(out.str(), parsed);
  EXPECT_EQ(problem, "") << out.str();
  EXPECT_EQ(parsed.size(), frames.size()) << out.str();
  // After a failed parse, the result is padded with blank frames so callers can still index every
  // case and report each one.
  parsed.resize(frames.size(), PreviewFrame{"", std::vector<std::string>(18, std::string(64, ' ')), {}});
  return parsed;
}

TEST(ScreenPreview, CellsFollowTheBoxes) {
  struct Case {
    ScreenLine line;
    int firstRow, lastRow;  // what the line's height gives; -1 when no cell shows
  };
  // The rows are worked out by hand from the box's height, which is scale / 18 of the screen. For
  // "Big": top 0.25 * 18 = 4.5 gives row 4, and the bottom (0.25 + 4/18) * 18 = 8.5 gives row
  // ceil(8.5) - 1 = 8.
  const std::vector<Case> cases{
      {{"~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f}, 0, 0},
      {{"~g~Brakes held ~r~ON", 0.5f, 1, 0.5f, 0.94f}, 16, 17},
      {{"Big", 4.0f, 0, 0.3f, 0.25f}, 4, 8},
      {{"Off the right edge", 1.0f, 0, 0.8f, 0.2f}, 3, 4},
      {{"Negative", 2.0f, 0, -0.1f, -0.02f}, 0, 1},
      {{"Tiny", 1e-4f, 0, 0.5f, 0.5f}, 9, 9},  // narrower than a cell: one cell still marks it
      {{"Gone", 1.0f, 0, 1.2f, 0.5f}, -1, -1},
      {{"Not a number", 1.0f, 0, kNaN, 0.5f}, -1, -1},
      {{"~g~", 1.0f, 0, 0.5f, 0.5f}, -1, -1},  // nothing to see
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<std::string> expected(18, std::string(64, ' '));
    if (c.firstRow >= 0) {
      const ScreenBox box = *LineBox(c.line);
      // Columns are floor(left * 64) to ceil(right * 64) - 1, at least one, and cut to 0..63. This
      // is how "Tiny", narrower than a cell, still marks one.
      const int firstColumn = std::max(0, static_cast<int>(std::floor(box.left * 64)));
      const int lastColumn = std::min(63, std::max(static_cast<int>(std::ceil(box.right * 64)) - 1, firstColumn));
      for (int r = c.firstRow; r <= c.lastRow; ++r) {
        for (int col = firstColumn; col <= lastColumn; ++col) expected[r][col] = '#';
      }
    }
    // Wrapped in a frame only so CellList can summarise the expected grid.
    PreviewFrame want{"", expected, {}};
    EXPECT_EQ(parsed[i].cells, expected) << "case " << i << ": " << Describe(c.line) << "\n  expected"
                                         << CellList(want, '#') << "\n  got" << CellList(parsed[i], '#');
  }
}

TEST(ScreenPreview, LegendSaysWhereALineIsAndWhyItIsNotSeen) {
  struct Case {
    ScreenLine line;
    std::string expected;
  };
  // Percentages are the place times 100. "Gone" is centred at 120 % and is 9 % wide, so it covers
  // 120 - 4.5 to 120 + 4.5. Its height at scale 1 is 100 / 18 = 5.6 %. A line whose text is only
  // colour codes shows as "".
  const std::vector<Case> cases{
      {{"~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f},
       "  # \"Game Clock: 07:05\" at 89 % across, 1 % down (top-left corner), scale 0.3: "
       "covers 89 to 98.9 % across, 1 to 2.7 % down"},
      {{"Off the right edge", 1.0f, 0, 0.8f, 0.2f},
       "  # \"Off the right edge\" at 80 % across, 20 % down (top-left corner), scale 1: "
       "covers 80 to 111.8 % across, 20 to 25.6 % down, partly off the screen"},
      {{"Gone", 1.0f, 1, 1.2f, 0.5f},
       "  - \"Gone\" at 120 % across, 50 % down (top centre), scale 1: "
       "covers 115.5 to 124.5 % across, 50 to 55.6 % down, off the screen, not seen"},
      {{"Not a number", 1.0f, 0, kNaN, 0.5f},
       "  - \"Not a number\" at nan % across, 50 % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {{"Far below", 1.0f, 0, 0.5f, -kInf},
       "  - \"Far below\" at 50 % across, -inf % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {{"No size", 0.0f, 0, 0.5f, 0.5f},
       "  - \"No size\" at 50 % across, 50 % down (top-left corner), scale 0: "
       "not a size above 0, the game's drawing of it is undefined, left out"},
      {{"~r~", 1.0f, 0, 0.5f, 0.5f},
       "  - \"\" at 50 % across, 50 % down (top-left corner), scale 1: no text, nothing to see"},
      {{"Say \"hi\" \xc3\xbc\x01", 1.0f, 0, 0.1f, 0.1f},
       "  # \"Say \\\"hi\\\" ??\" at 10 % across, 10 % down (top-left corner), scale 1: "
       "covers 10 to 29.1 % across, 10 to 15.6 % down"},
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(parsed[i].legend.size(), 1u) << "case " << i << ": " << Describe(cases[i].line);
    EXPECT_EQ(parsed[i].legend[0], cases[i].expected) << "case " << i << ": " << Describe(cases[i].line);
  }
  // A frame with no lines still gets one legend line, saying nothing was drawn.
  const std::vector<PreviewFrame> empty = Preview({{"Nothing", {}}}, false);
  EXPECT_EQ(empty[0].legend, std::vector<std::string>{"  (nothing drawn)"});
}

TEST(ScreenPreview, ColouredCellsTakeTheRunUnderTheirCentre) {
  // Two runs of equal width: the box's left half green, its right half red.
  const ScreenLine line{"~g~HHHH~r~HHHH", 2.0f, 0, 0.107f, 0.52f};
  const std::vector<PreviewFrame> parsed = Preview({{"colours", {line}}}, true);
  const ScreenBox box = *LineBox(line);
  // The point where the runs meet, in cells: the box's middle times 64.
  const double middle = (box.left + box.right) / 2 * 64;
  // Only a cell whose left part is green and centre red tells its centre from its edge.
  ASSERT_GT(middle - std::floor(middle), 0.05) << "the runs meet at " << middle << ", move the line";
  ASSERT_LT(middle - std::floor(middle), 0.45) << "the runs meet at " << middle << ", move the line";
  std::vector<std::string> expected(18, std::string(64, ' '));
  // Rows 9 to 11: at y = 0.52 and scale 2, the top is 0.52 * 18 = 9.36 and the bottom is (0.52 +
  // 2/18) * 18 = 11.36.
  for (int r = 9; r <= 11; ++r) {
    for (int c = static_cast<int>(std::floor(box.left * 64)); c < std::ceil(box.right * 64); ++c) {
      // The cell's centre, c + 0.5, decides its colour.
      expected[r][c] = c + 0.5 < middle ? '2' : '1';  // the ANSI digits of green and red
    }
  }
  PreviewFrame want{"", expected, {}};
  EXPECT_EQ(parsed[0].cells, expected) << "expected" << CellList(want, '2') << "\n  got" << CellList(parsed[0], '2')
                                       << "\n  rows: " << parsed[0].cells[9] << "|\n        " << expected[9] << "|";
}

TEST(ScreenPreview, OutputIsAsciiAndEscapesOnlyWithColour) {
  const std::vector<ScreenFrame> frames{
      {"Uhr \xe2\x80\x93 Spielzeit \xc3\xbc", {{"~g~Zeit: ~y~07:05 \xe2\x80\x93 \xc3\xbc", 1.0f, 0, 0.2f, 0.2f}}},
      {"Bad bytes \xff\xfe", {{"\xc3(\xed\xa0\x80~r~\x1b[31m", 1.0f, 1, 0.5f, 0.5f}}},
  };
  for (bool colour : {false, true}) {
    std::ostringstream out;
    WritePreview(out, frames, colour);
    const std::string text = out.str();
    // Anything from 0x80 up, and any control byte other than newline and ESC, counts as not ASCII.
    // The text's own UTF-8, invalid bytes and ESC must all be replaced.
    const auto nonAscii = std::find_if(text.begin(), text.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || (u < 0x20 && c != '\n' && c != '\x1b');
    });
    EXPECT_EQ(nonAscii, text.end()) << "colour " << colour << ": byte "
                                    << static_cast<int>(static_cast<unsigned char>(*nonAscii)) << " at "
                                    << (nonAscii - text.begin()) << " in\n"
                                    << text;
    const size_t escapes = std::count(text.begin(), text.end(), '\x1b');
    if (colour) {
      EXPECT_GT(escapes, 0u) << "expected colour escapes in\n" << text;
    } else {
      // Without colour, no ESC may appear at all, including the one inside the second line's own
      // text.
      EXPECT_EQ(escapes, 0u) << "expected no escapes, the text's own included, in\n" << text;
    }
    std::vector<PreviewFrame> parsed;
    // Both outputs must also have the frame layout ParsePreview reads.
    EXPECT_EQ(ParsePreview(text, parsed), "") << text;
  }
}

TEST(ScreenPreview, CellsAreScreenCellsAt64By18) {
  const std::vector<ScreenFrame> frames{
      {"two lines",
       {{"~g~Game Clock: ~y~07:05", 1.0f, 0, 0.05f, 0.1f}, {"HaltGlimmer Mod ~r~OFF", 1.5f, 1, 0.5f, 0.8f}}},
      {"over each other", {{"~r~HHHHHH", 2.0f, 0, 0.2f, 0.4f}, {"~y~HH", 2.0f, 0, 0.25f, 0.45f}}},
  };
  const std::vector<PreviewFrame> parsed = Preview(frames, true);
  // Indexed by the TextColour value from the grid: 0 white, 1 green, 2 yellow, 3 red.
  const std::string ansiDigit = "7231";  // the ANSI background digits of white, green, yellow, red
  for (size_t f = 0; f < frames.size(); ++f) {
    // The preview's cells must be exactly ScreenCells at 64 by 18, including where the second line
    // lies over the first.
    const CellGrid grid = ScreenCells(frames[f].lines, 64, 18);
    ASSERT_EQ(grid.columns, 64);
    ASSERT_EQ(grid.rows, 18);
    std::vector<std::string> expected(18, std::string(64, ' '));
    for (int r = 0; r < 18; ++r) {
      for (int c = 0; c < 64; ++c) {
        if (grid.At(c, r) != CellGrid::kNoText) expected[r][c] = ansiDigit.at(static_cast<size_t>(grid.At(c, r)));
      }
    }
    EXPECT_EQ(parsed[f].cells, expected) << "frame " << f;
  }
}

// ---------------------------------------------------------------------------------------------
// One screen alone, for the emulator's live views.

// The two plug-ins' lines as they draw them: the clock where it starts, HaltGlimmer's ON message.
const ScreenLine kClockLine{"~g~Game Clock: ~y~07:05", kClockScale, kClockCentred, 0.89f, 0.01f};
const ScreenLine kOnLine{kOnText, kNotificationScale, kNotificationCentred, kNotificationX, kNotificationY};

// Wraps a rendered image so BoundsOf and At can read it like a picture read from a PNG.
Picture AsPicture(const ScreenImage& image) { return {image.width, image.height, image.rgb}; }

Rgb AsRgb(RgbColour c) { return {c.r, c.g, c.b}; }

// The pixels a box's ink may reach: the box, and the edge and anti-aliasing around it.
Rect InkArea(const ScreenBox& box, int width, int height) {
  // Widens the box by kEdgeAndRounding on each side, with floor and ceil rounding outward, so a
  // partly covered pixel counts as inside.
  return {static_cast<int>(std::floor(box.left * width - kEdgeAndRounding)),
          static_cast<int>(std::floor(box.top * height - kEdgeAndRounding)),
          static_cast<int>(std::ceil(box.right * width + kEdgeAndRounding)),
          static_cast<int>(std::ceil(box.bottom * height + kEdgeAndRounding))};
}

// Half-open, like Rect's bounds: right and bottom are the first pixels outside.
bool Inside(Rect area, int x, int y) { return x >= area.left && x < area.right && y >= area.top && y < area.bottom; }

// Each case is rendered at two sizes. Every pixel outside the ink area must be the background, and
// the text colours must appear inside it in the runs' order.
TEST(RenderScreen, InkLiesInTheBoxesInTheTextsColoursOnTheBackground) {
  struct Case {
    ScreenLine line;
    std::vector<TextColour> runs;  // the line's colours, left to right
  };
  const std::vector<Case> cases{
      {kClockLine, {TextColour::Green, TextColour::Yellow}},
      {kOnLine, {TextColour::White, TextColour::Green}},
      {{"~r~Real Clock: ~y~21:47", 1.0f, 0, 0.3f, 0.45f}, {TextColour::Red, TextColour::Yellow}},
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
      // The scan stops at the first pixel outside the area that is not the background; one such
      // pixel is enough to fail.
      for (int y = 0; y < height && !stray; ++y) {
        for (int x = 0; x < width && !stray; ++x) {
          if (!Inside(area, x, y) && picture.At(x, y) != background) stray = Rect{x, y, x + 1, y + 1};
        }
      }
      EXPECT_FALSE(stray.has_value()) << what << "\n  ink outside " << Show(std::optional<Rect>(area)) << ": first at "
                                      << Show(stray);
      // Inside: the runs' colours, in their order along the line, and no other text colour.
      std::vector<TextColour> found;
      // Columns are scanned left to right, so colours are found in the order they lie along the
      // line. A colour seen again next to itself is recorded once.
      for (int x = std::max(area.left, 0); x < std::min(area.right, width); ++x) {
        for (int y = std::max(area.top, 0); y < std::min(area.bottom, height); ++y) {
          for (int k = 0; k < kTextColourCount; ++k) {
            const auto colour = static_cast<TextColour>(k);
            // Only solid fill, within 8 of a text colour, counts; edges and blends count for none.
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
      {{"Gone right", 1.0f, 0, 1.2f, 0.5f}, {"Gone above", 1.0f, 0, 0.2f, -0.2f}, {"Gone left", 1.0f, 1, -0.3f, 0.5f}},
      {{"Not a number", 1.0f, 0, kNaN, 0.5f}, {"No size", 0.0f, 0, 0.5f, 0.5f}, {"~g~", 1.0f, 0, 0.5f, 0.5f}},
      {{"\xe2\x96\x88", 1e6f, 0, -0.5f, -0.5f}},  // an em too large to render
  };
  // Each screen holds only lines that are off it, without a usable box, without text, or too large
  // to render, so the image must be pure background.
  for (size_t i = 0; i < screens.size(); ++i) {
    const ScreenImage image = RenderScreen(screens[i], 960, 540);
    const auto ink = BoundsOf(AsPicture(image), {0, 0, 960, 540}, [&](Rgb c) { return c != background; });
    EXPECT_FALSE(ink.has_value()) << "screen " << i << ": expected the background alone, ink at " << Show(ink);
  }
}

TEST(RenderScreen, LinesAreCutAtTheBorderAndLaterLinesLieOverEarlierOnes) {
  const ScreenLine offRight{"Off the right edge", 1.0f, 0, 0.8f, 0.2f};
  const ScreenImage cut = RenderScreen({offRight}, 960, 540);
  const Rgb background = AsRgb(ScreenBackgroundRgb());
  const auto ink = BoundsOf(AsPicture(cut), {0, 0, 960, 540}, [&](Rgb c) { return c != background; });
  ASSERT_TRUE(ink.has_value());
  // Ink bounds are exclusive, so ink cut at the right border ends exactly at the width.
  EXPECT_EQ(ink->right, 960) << "the line runs to the right border: " << Show(ink);

  // A red block under a green one in the same place: only green shows where both lie.
  const ScreenLine red{"~r~\xe2\x96\x88\xe2\x96\x88", 3.0f, 0, 0.4f, 0.4f};
  // Drawn after the red block in the same place, so green must show where the two overlap.
  const ScreenLine green{"~g~\xe2\x96\x88\xe2\x96\x88", 3.0f, 0, 0.4f, 0.4f};
  const Picture both = AsPicture(RenderScreen({red, green}, 960, 540));
  const ScreenBox box = *LineBox(red);
  // The pixel at the box's middle, well inside both blocks.
  const int x = static_cast<int>((box.left + box.right) / 2 * 960),
            y = static_cast<int>((box.top + box.bottom) / 2 * 540);
  EXPECT_EQ(both.At(x, y), AsRgb(TextColourRgb(TextColour::Green))) << "middle of the blocks: " << Show(both.At(x, y));
}

// A view keeps one image and redraws it every frame: the same pixels as a fresh one, in the same
// buffer while the size stays.
TEST(RenderScreen, RedrawingIntoOneImageGivesAFreshOnesPixelsInTheSameBuffer) {
  // A single image kept across renders, the way a view redraws each frame.
  ScreenImage kept;
  RenderScreen({kClockLine, kOnLine}, 960, 540, kept);
  // The buffer of the first 960x540 render. The later renders, including the smaller 640x360 one,
  // must reuse it.
  const unsigned char* buffer = kept.rgb.data();
  const std::vector<std::tuple<std::vector<ScreenLine>, int, int>> frames{
      {{kClockLine}, 960, 540}, {{}, 960, 540}, {{kOnLine, kColourLine}, 960, 540}, {{kClockLine}, 640, 360}};
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& [lines, width, height] = frames[i];
    // The kept image must end up with the same pixels as a fresh render, even after a render with
    // more lines or at a larger size.
    RenderScreen(lines, width, height, kept);
    const ScreenImage fresh = RenderScreen(lines, width, height);
    EXPECT_EQ(kept.width, fresh.width) << "frame " << i;
    EXPECT_EQ(kept.height, fresh.height) << "frame " << i;
    EXPECT_TRUE(kept.rgb == fresh.rgb) << "frame " << i << ": the kept image's pixels differ from a fresh one's";
    EXPECT_EQ(kept.rgb.data(), buffer) << "frame " << i << ": the buffer was replaced";
  }
  // A side above kMaxImageSide throws, and the kept image still holds the last frame, which was
  // 640 wide.
  EXPECT_THROW(RenderScreen({kClockLine}, kMaxImageSide + 1, 540, kept), std::invalid_argument);
  EXPECT_EQ(kept.width, 640) << "a size out of range leaves the image alone";
  // A size of zero empties the kept image instead of throwing.
  RenderScreen({kClockLine}, 0, 0, kept);
  EXPECT_EQ(kept.width, 0);
  EXPECT_TRUE(kept.rgb.empty());
}

TEST(RenderScreen, SizesOutsideItsRange) {
  // A side of zero or below gives an empty image and does not throw; only sides above
  // kMaxImageSide throw.
  for (const auto& [width, height] : {std::pair{0, 540}, std::pair{960, 0}, std::pair{-1, -1}}) {
    const ScreenImage image = RenderScreen({kClockLine}, width, height);
    EXPECT_EQ(image.width, 0) << width << "x" << height;
    EXPECT_EQ(image.height, 0) << width << "x" << height;
    EXPECT_TRUE(image.rgb.empty()) << width << "x" << height;
  }
  EXPECT_THROW(RenderScreen({kClockLine}, kMaxImageSide + 1, 540), std::invalid_argument);
  EXPECT_THROW(RenderScreen({kClockLine}, 960, kMaxImageSide + 1), std::invalid_argument);
  // One pixel is 3 bytes: a 1x1 screen is still rendered.
  const ScreenImage tiny = RenderScreen({kClockLine}, 1, 1);
  EXPECT_EQ(tiny.rgb.size(), 3u);
}

// The cells a box covers along one axis: floor(start * count) to ceil(end * count) - 1, at least
// one, cut to the grid; -1, -1 when none.
std::pair<int, int> CoveredCells(double start, double end, int count) {
  // Example: a box from 0.25 to 0.4722 over 18 rows gives 4.5 → 4 and ceil(8.5) - 1 = 8, so rows 4
  // to 8. A box of no width still gets its first cell.
  const double first = std::floor(start * count);
  const double last = std::max(std::ceil(end * count) - 1, first);
  // The box lies wholly before the first cell or starts at or past the last cell's end.
  if (last < 0 || first >= count) return {-1, -1};
  // Cuts the range to the grid, so a box partly off the screen covers only the cells on it.
  return {static_cast<int>(std::max(first, 0.0)), static_cast<int>(std::min<double>(last, count - 1))};
}

TEST(ScreenCells, CoverTheCellsOfTheBoxAtAnySize) {
  const std::vector<ScreenLine> lines{
      kClockLine,
      kOnLine,
      {"Big", 4.0f, 0, 0.3f, 0.25f},
      {"Off the right edge", 1.0f, 0, 0.8f, 0.2f},
      {"Negative", 2.0f, 0, -0.1f, -0.02f},
      {"Tiny", 1e-4f, 0, 0.5f, 0.5f},
  };
  // The sizes include 1x1, where every line on the screen must mark its single cell.
  for (const auto& [columns, rows] : {std::pair{64, 18}, std::pair{80, 24}, std::pair{211, 57}, std::pair{1, 1}}) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string what = std::to_string(columns) + "x" + std::to_string(rows) + ", line " + std::to_string(i) +
                               ": " + Describe(lines[i]);
      const CellGrid grid = ScreenCells({lines[i]}, columns, rows);
      ASSERT_EQ(grid.columns, columns) << what;
      ASSERT_EQ(grid.rows, rows) << what;
      ASSERT_EQ(grid.cells.size(), static_cast<size_t>(columns) * rows) << what;
      const ScreenBox box = *LineBox(lines[i]);
      const auto [c0, c1] = CoveredCells(box.left, box.right, columns);
      const auto [r0, r1] = CoveredCells(box.top, box.bottom, rows);
      // Every line here has part of its box on the screen, so each must cover at least one cell.
      ASSERT_GE(c0, 0) << what;
      ASSERT_GE(r0, 0) << what;
      std::string wrong;
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const bool covered = c >= c0 && c <= c1 && r >= r0 && r <= r1;
          // A cell must hold text exactly when it lies in the covered range, both ways.
          if (covered != (grid.At(c, r) != CellGrid::kNoText)) {
            wrong += " (" + std::to_string(c) + ", " + std::to_string(r) + ")";
          }
        }
      }
      EXPECT_EQ(wrong, "") << what << "\n  expected columns " << c0 << ".." << c1 << ", rows " << r0 << ".." << r1;
    }
  }
  // The clock where it starts, in a console of 80 by 24: the top row's last nine cells, its
  // green label, then its yellow time.
  const CellGrid console = ScreenCells({kClockLine}, 80, 24);
  std::string top;
  // Shows each cell by the first letter of its colour's name, indexed by the TextColour value; '.'
  // is no text.
  for (int c = 0; c < 80; ++c) top += console.At(c, 0) == CellGrid::kNoText ? '.' : "wgyr"[console.At(c, 0)];
  // The clock spans 0.89 * 80 = 71.2 to 0.989 * 80 = 79.12, so cells 71 to 79: six green cells for
  // the label, then three yellow ones for the time.
  EXPECT_EQ(top, std::string(71, '.') + "ggggggyyy");
  for (int r = 1; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) ASSERT_EQ(console.At(c, r), CellGrid::kNoText) << "cell (" << c << ", " << r << ")";
  }
}

TEST(ScreenCells, ALineOffTheScreenGivesNoCells) {
  const std::vector<ScreenLine> lines{
      {"Gone right", 1.0f, 0, 1.2f, 0.5f}, {"Gone above", 1.0f, 0, 0.2f, -0.2f},  {"Gone left", 1.0f, 1, -0.3f, 0.5f},
      {"Gone below", 1.0f, 0, 0.2f, 1.0f}, {"Not a number", 1.0f, 0, kNaN, 0.5f}, {"Endless", 1.0f, 0, 0.5f, kInf},
      {"No size", 0.0f, 0, 0.5f, 0.5f},    {"~g~", 1.0f, 0, 0.5f, 0.5f},
  };
  for (const auto& [columns, rows] : {std::pair{64, 18}, std::pair{80, 24}}) {
    for (const ScreenLine& line : lines) {
      const CellGrid grid = ScreenCells({line}, columns, rows);
      // Every cell must be kNoText, at every size.
      EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), CellGrid::kNoText), columns * rows)
          << columns << "x" << rows << ": " << Describe(line);
      EXPECT_FALSE(LineShows(line)) << Describe(line);
    }
  }
}

// LineShows is whether a line covers cells, whatever the grid, on the screen's borders too.
TEST(ScreenCells, ALineShowsJustWhenItCoversCells) {
  // A line of this mark has a box of no width, which tests the grid's border cases.
  const std::string acute = "\xcc\x81";  // a combining mark: no advance, so a box of no width
  // At x = 0 the box's right edge is 0.0, so the box is empty.
  ASSERT_EQ(LineBox({acute, 1.0f, 0, 0.0f, 0.5f})->right, 0.0) << "expected a box of no width";
  const std::vector<ScreenLine> lines{
      {acute, 1.0f, 0, 0.0f, 0.5f},  // no width, on the left border
      {acute, 1.0f, 0, 1.0f, 0.5f},  // no width, on the right border
      {acute, 1.0f, 0, -0.0f, 0.0f},
      {"Right border", 1.0f, 0, 1.0f, 0.5f},
      {"Bottom border", 1.0f, 0, 0.5f, 1.0f},
      {"Just in", 1.0f, 0, 0.99999994f, 0.99999994f},
      {"Just above", 1.0f, 0, 0.5f, -1.0f / 18},
      {"Just left", 1.0f, 1, -0.1f, 0.5f},
      kClockLine,
      kOnLine,
  };
  // LineShows takes no grid, so it must agree with ScreenCells at every size, from 1x1 up.
  for (const auto& [columns, rows] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 18}, std::pair{333, 101}}) {
    for (const ScreenLine& line : lines) {
      const CellGrid grid = ScreenCells({line}, columns, rows);
      const bool covers =
          std::any_of(grid.cells.begin(), grid.cells.end(), [](int c) { return c != CellGrid::kNoText; });
      EXPECT_EQ(covers, LineShows(line)) << columns << "x" << rows << ": " << Describe(line);
    }
  }
  // At the left border, floor(0) = 0 and max(ceil(0) - 1, 0) = 0, so the box of no width still
  // covers cell 0.
  EXPECT_TRUE(LineShows(lines[0]));
  // At the right border the first cell is floor(1.0 * columns) = columns, past the last cell, so
  // nothing is covered.
  EXPECT_FALSE(LineShows(lines[1]));
  EXPECT_FALSE(LineShows(lines[3]));
  EXPECT_FALSE(LineShows(lines[4]));
  EXPECT_TRUE(LineShows(lines[5]));
}

TEST(ScreenCells, LaterLinesCoverEarlierOnesAndSizesOutsideItsRange) {
  const ScreenLine red{"~r~HHHHHH", 2.0f, 0, 0.2f, 0.4f};
  const ScreenLine yellow{"~y~HH", 2.0f, 0, 0.25f, 0.45f};
  const CellGrid grid = ScreenCells({red, yellow}, 64, 18);
  const ScreenBox box = *LineBox(yellow);
  // The yellow line was given second, so its middle cell is yellow although the red line lies
  // under it.
  EXPECT_EQ(
      grid.At(static_cast<int>((box.left + box.right) / 2 * 64), static_cast<int>((box.top + box.bottom) / 2 * 18)),
      static_cast<int>(TextColour::Yellow));
  const ScreenBox under = *LineBox(red);
  // Red's top-left cell lies outside the yellow box, which starts at 0.25 across and 0.45 down, so
  // it stays red.
  EXPECT_EQ(grid.At(static_cast<int>(under.left * 64), static_cast<int>(under.top * 18)),
            static_cast<int>(TextColour::Red));

  // A side of zero or below gives an empty grid and does not throw.
  for (const auto& [columns, rows] : {std::pair{0, 18}, std::pair{64, 0}, std::pair{-3, -3}}) {
    const CellGrid empty = ScreenCells({kClockLine}, columns, rows);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_EQ(empty.rows, 0);
    EXPECT_TRUE(empty.cells.empty());
  }
  // Only a side above kMaxGridSide throws.
  EXPECT_THROW(ScreenCells({kClockLine}, kMaxGridSide + 1, 18), std::invalid_argument);
  EXPECT_THROW(ScreenCells({kClockLine}, 64, kMaxGridSide + 1), std::invalid_argument);
}

// The legend of one line is the preview's, without its "# " or "- ".
TEST(ScreenLegend, LegendTextIsThePreviewsLineAndSaysWhyALineDoesNotShow) {
  struct Case {
    ScreenLine line;
    bool shows;
    std::string expected;
  };
  // Each expected text is the preview's legend line without its two-space indent and its "# " or
  // "- ".
  const std::vector<Case> cases{
      {kClockLine, true,
       "\"Game Clock: 07:05\" at 89 % across, 1 % down (top-left corner), scale 0.3: "
       "covers 89 to 98.9 % across, 1 to 2.7 % down"},
      {{"Gone", 1.0f, 1, 1.2f, 0.5f},
       false,
       "\"Gone\" at 120 % across, 50 % down (top centre), scale 1: "
       "covers 115.5 to 124.5 % across, 50 to 55.6 % down, off the screen, not seen"},
      {{"Not a number", 1.0f, 0, kNaN, 0.5f},
       false,
       "\"Not a number\" at nan % across, 50 % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {{"~r~", 1.0f, 0, 0.5f, 0.5f},
       false,
       "\"\" at 50 % across, 50 % down (top-left corner), scale 1: no text, nothing to see"},
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(LegendText(c.line), c.expected) << "case " << i;
    EXPECT_EQ(LineShows(c.line), c.shows) << "case " << i;
    ASSERT_EQ(parsed[i].legend.size(), 1u) << "case " << i;
    // A line that shows is marked "# " in the preview, and one that does not show is marked "- ".
    EXPECT_EQ(parsed[i].legend[0], (c.shows ? "  # " : "  - ") + c.expected) << "case " << i;
  }
}

}  // namespace
}  // namespace tarquel::screen
