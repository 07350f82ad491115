// One screen as a grid of character cells, for a terminal.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shared/screen_renderer/line_layout.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::screen {

using namespace layout;

namespace {

// The cells of a grid a box covers, on the screen: [colBegin, colEnd) x [rowBegin, rowEnd).
struct CellRange {
  int colBegin = 0, colEnd = 0, rowBegin = 0, rowEnd = 0;
};

// Cells from floor(start) to ceil(end) - 1, at least one, cut to [0, count).
std::pair<int, int> CellSpan(double start, double end, int count) {
  const double first = std::floor(start);
  const double last = std::max(std::ceil(end) - 1, first);
  return {ClampToInt(first, 0, count), ClampToInt(last + 1, 0, count)};
}

CellRange CellsOf(const ScreenBox& box, int columns, int rows) {
  const auto [c0, c1] = CellSpan(box.left * columns, box.right * columns, columns);
  const auto [r0, r1] = CellSpan(box.top * rows, box.bottom * rows, rows);
  return {c0, c1, r0, r1};
}

// The colour of the run under a point of the line, `at` in font units from its left edge.
TextColour ColourAt(const LaidOutLine& laid, double at) {
  TextColour colour = laid.glyphs.front().colour;
  for (const PlacedGlyph& g : laid.glyphs) {
    if (g.pen > at) break;
    colour = g.colour;
  }
  return colour;
}

// What a line reads and where it lands, for the reader, and if it does not show, why (LegendText).

}  // namespace

CellGrid ScreenCells(const std::vector<ScreenLine>& lines, int columns, int rows) {
  if (columns > kMaxGridSide || rows > kMaxGridSide) {
    throw std::invalid_argument("a grid of " + std::to_string(columns) + "x" + std::to_string(rows) +
                                " cells, more than " + std::to_string(kMaxGridSide) + " a side");
  }
  if (columns < 1 || rows < 1) return {};
  CellGrid grid{columns, rows, std::vector<int>(static_cast<size_t>(columns) * rows, CellGrid::kNoText)};
  for (const ScreenLine& line : lines) {
    const LaidOutLine laid = LayOut(line.text);
    if (!Usable(line) || laid.glyphs.empty()) continue;
    // A box that does not reach the screen covers no cells (Reaches).
    const ScreenBox box = BoxOf(line, laid);
    const CellRange range = CellsOf(box, columns, rows);
    const double width = box.right - box.left;
    for (int r = range.rowBegin; r < range.rowEnd; ++r) {
      for (int c = range.colBegin; c < range.colEnd; ++c) {
        // The run under the middle of the cell's column, found along the line by its share of the box.
        const double share = width > 0 ? ((c + 0.5) / columns - box.left) / width : 0;
        grid.cells[static_cast<size_t>(r) * columns + c] = static_cast<int>(ColourAt(laid, share * laid.advance));
      }
    }
  }
  return grid;
}

}  // namespace tarquel::screen
