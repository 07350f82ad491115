// The checker's screens as text for a console, each with what its lines read under it.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "shared/screen_renderer/line_layout.h"
#include "shared/screen_renderer/screen_picture.h"
#include "shared/screen_renderer/text_wrap.h"

namespace tarquel::screen {

namespace {

constexpr int kPreviewColumns = 64;
constexpr int kPreviewRows = 18;
// The terminal's background colours for the text colours (the eight basic ones, which every
// console has), in the order of TextColour.
constexpr std::array<const char*, kTextColourCount> kAnsiBackground{"\x1b[47m", "\x1b[42m", "\x1b[43m", "\x1b[41m"};
constexpr const char* kAnsiReset = "\x1b[0m";

}  // namespace

void WritePreview(std::ostream& out, const std::vector<ScreenFrame>& frames, bool colour) {
  for (size_t f = 0; f < frames.size(); ++f) {
    const ScreenFrame& frame = frames[f];
    if (f > 0) out << '\n';
    const CellGrid grid = ScreenCells(frame.lines, kPreviewColumns, kPreviewRows);

    out << layout::PrintableAscii(frame.caption, false) << '\n';
    const std::string border = '+' + std::string(kPreviewColumns, '-') + '+';
    out << border << '\n';
    for (int r = 0; r < grid.rows; ++r) {
      out << '|';
      int current = CellGrid::kNoText;
      for (int c = 0; c < grid.columns; ++c) {
        const int cell = grid.At(c, r);
        if (!colour) {
          out << (cell == CellGrid::kNoText ? ' ' : '#');
          continue;
        }
        if (cell != current)
          out << (cell == CellGrid::kNoText ? kAnsiReset : kAnsiBackground[static_cast<size_t>(cell)]);
        current = cell;
        out << ' ';
      }
      if (current != CellGrid::kNoText) out << kAnsiReset;
      out << "|\n";
    }
    out << border << '\n';
    if (frame.lines.empty()) out << "  (nothing drawn)\n";
    for (const ScreenLine& line : frame.lines) {
      const LineLegend legend = LegendOf(line);
      WriteWrapped(out, legend.Text(), legend.shows ? "  # " : "  - ", "      ");
    }
  }
}

}  // namespace tarquel::screen
