// Pictures of the game screen as the draw natives would fill it, for the checker and the views.
//
// Pictures of the game screen as the draw natives would fill it: where each line of text lands on
// a 16:9 screen and in which colours. One renderer for the settings checker (a PNG of several
// screens, a preview in the terminal) and for the host emulator's live views (an RGB image of one
// screen for a window, a grid of coloured cells for a terminal, redrawn every frame).
//
// The game's own font is not ours to ship, so the pictures use DejaVu Sans Bold, compiled into
// the program, at the size the scale asks for: at scale 1.0 a line is one eighteenth of the
// screen's height (the font's em). Placement follows the draw natives' arguments: x and y are
// fractions of the screen's width and height; (x, y) is the top-left corner of the line, or,
// for a centred line, the middle of its top edge. Text is drawn with a one-pixel black edge, as
// the edge native's arguments (1, 0, 0, 0, 255) ask. Nothing is clamped to the screen: a line
// that lies partly or wholly off it is cut or missing, as in the game.
//
// Every function may be called from any thread; none keeps state between calls but the font,
// read once.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shared/screen_renderer/colour_tokens.h"
#include "shared/screen_renderer/screen_line.h"
#include "shared/text/problem.h"

namespace tarquel::screen {

struct RgbColour {
  unsigned char r = 0, g = 0, b = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// The colour the pictures fill a text's glyphs with, before anti-aliasing mixes in the edge:
// white (240, 240, 240), green (114, 204, 114), yellow (240, 200, 80), red (224, 50, 50).
RgbColour TextColourRgb(TextColour colour);

// The colour of the screen behind the text, (40, 48, 60): what RenderScreen fills every pixel
// with that no line's glyphs or edge touch.
RgbColour ScreenBackgroundRgb();

// One frame: a caption for the reader ("Game Clock mode") and what is drawn in it.
struct ScreenFrame {
  std::string caption;
  std::vector<ScreenLine> lines;
};

// Where a line's text lies on the screen, in fractions of the screen's width and height; the
// box of the em (top of the line to top plus one em) by the advance widths of its characters,
// kerned as the picture draws them.
struct ScreenBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The box of one line; nothing when x, y or scale is not a finite number, or scale <= 0: the
// game's placement of such a line is undefined, and the pictures leave it out.
std::optional<ScreenBox> LineBox(const ScreenLine& line);

// Whether any of a line shows: it has a box, some text once its tokens are taken out, and its
// box reaches onto the screen (left < 1 and right > 0, top < 1 and bottom > 0; a box of no width
// at the screen's left edge counts as on it). Such a line covers at least one cell of
// every CellGrid, whatever its size, and a line that does not show covers none. (RenderScreen
// follows the glyphs' outlines and their edge, which may reach a pixel or two past the box.)
bool LineShows(const ScreenLine& line);

// What a line reads and where it lands, for a reader: one line of printable ASCII (other
// characters, and control characters, read as '?'; quotes and backslashes in the text are
// escaped), saying what the line reads, where it is placed in percent of the screen, the part of
// the screen its box covers, and when it does not show, why: off the screen, not a finite place,
// not a size above 0, or no text. For example:
//   "Game Clock: 07:05" at 89 % across, 1 % down (top-left corner), scale 0.3: covers 89 to
//   98.9 % across, 1 to 2.7 % down
// (one line, here wrapped). The checker's preview prints it under each screen, after "# " for a
// line that shows and "- " for one that does not; players read it and transcripts hold it, so its
// wording stays stable. Beside the words, the same as data: the box and whether the line shows.
struct LineLegend {
  std::string reads;             // "\"Game Clock: 07:05\"": what it reads, quoted
  std::string place;             // "at 89 % across, ... down": where it lands, and why not when it does not
  std::optional<ScreenBox> box;  // its box, when it has a place and a size
  bool shows = false;            // LineShows
  std::string Text() const { return reads + " " + place; }
};
LineLegend LegendOf(const ScreenLine& line);

// ---------------------------------------------------------------------------------------------
// One screen as an RGB image, for a window.

// Pixels top row first, each row left to right, 3 bytes a pixel (red, green, blue), rows packed
// with no padding: rgb.size() == width * height * 3.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The largest width or height RenderScreen draws.
inline constexpr int kMaxImageSide = 16384;

// One screen of `width` by `height` pixels, exactly as a screen of the PNG shows it (the PNG's
// screens are RenderScreen(lines, 1280, 720)): the background, then the lines in order, later ones
// over earlier ones, each in its runs' colours, anti-aliased, with a one-pixel black edge, cut at
// the screen's border. A line without a box (LineBox) draws nothing, and neither does one whose em
// would be more than 2048 pixels high, which is not rendered at all. x is taken across `width`, y
// and the text's size down `height`, so a line keeps its shape at any size; only at 16:9 does the
// ink end where LineBox's right edge says. A width or height below 1 gives an empty image (0 by 0);
// one above kMaxImageSide throws std::invalid_argument.
ScreenImage RenderScreen(const std::vector<ScreenLine>& lines, int width, int height);

// The same, drawn into `image`, whose buffer is kept and reused: a view that redraws every frame
// into one ScreenImage allocates only when the size grows. A size out of range throws before
// `image` is touched.
void RenderScreen(const std::vector<ScreenLine>& lines, int width, int height, ScreenImage& image);

// ---------------------------------------------------------------------------------------------
// One screen as a grid of character cells, for a terminal.

// Cells top row first, each row left to right: kNoText, or the TextColour (as an int) of the
// text there.
struct CellGrid {
  static constexpr int kNoText = -1;
  int columns = 0, rows = 0;
  std::vector<int> cells;  // columns * rows of them

  int At(int column, int row) const { return cells[static_cast<size_t>(row) * columns + column]; }
};

// The largest number of columns or rows ScreenCells fills.
inline constexpr int kMaxGridSide = 4096;

// The screen divided into `columns` by `rows` cells, each marked with the colour of the text over
// it. A line that shows covers the cells its box covers, along each axis those from
// floor(start * count) to ceil(end * count) - 1, at least one, cut to the grid; each such cell
// takes the colour of the run under the middle of its column, found along the line by its share
// of the box. Later lines cover earlier ones. A line that does not show (LineShows) covers no
// cell. A count below 1 gives an empty grid (0 by 0); one above kMaxGridSide throws
// std::invalid_argument. The checker's preview is ScreenCells(lines, 64, 18).
CellGrid ScreenCells(const std::vector<ScreenLine>& lines, int columns, int rows);

// ---------------------------------------------------------------------------------------------
// The checker's output: several screens at once.

// The frames as text, one screen after the other, each ScreenCells(lines, 64, 18) inside a
// border, its caption above it and, below it, one legend line per drawn line (LegendText, after
// "# " or "- " as the line shows or not, wrapped to 79 columns). With `colour`, the cells are
// painted in the text's colours with ANSI background escapes; without, they are '#' marks. The
// output is ASCII whatever the texts hold, for any console: other characters, and control
// characters, read as '?'.
void WritePreview(std::ostream& out, const std::vector<ScreenFrame>& frames, bool colour);

// The frames as one PNG: each a 1280x720 screen (RenderScreen's) under a 24-pixel caption strip,
// in a grid two screens wide, at most 64 of them. `path` is opened as the C library opens a
// narrow name (on Windows in the system's code page, as main() receives its arguments). The
// problem, if any: no frames, too many, or the file cannot be written.
Problem WritePng(const std::string& path, const std::vector<ScreenFrame>& frames);

// Where frame `index`'s screen lies in the PNG, in pixels: for tests and for callers that point
// at a part of the picture.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
};
PixelRect ScreenRectInPng(size_t index);

}  // namespace tarquel::screen
