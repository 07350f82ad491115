// The screen as a console shows it: preview, cells and legend.
//
// The screen as a console shows it: the checker's preview read back, grids of cells of any size
// that mark where the lines' boxes lie, and the legend under each screen.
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

// ---------------------------------------------------------------------------------------------
// The terminal preview, read back.

struct PreviewFrame {
  std::string caption;
  // The two '|' border columns are stripped, so index 0 is the screen's leftmost cell and index 63
  // its rightmost.
  std::vector<std::string> cells;  // 18 rows of 64: ' ' or '#', or with colour the ANSI code's digit
  // One entry per legend item; a console-wrapped item's continuation lines are joined back onto it
  // with a single space.
  std::vector<std::string> legend;
};

// Reads WritePreview's output; "" when it is not the frame layout.
std::string ParsePreview(const std::string& text, std::vector<PreviewFrame>& frames) {
  // getline drops each '\n', so a text ending in a newline gives no extra empty line at the end.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // 66 characters wide: '+', 64 dashes, '+'.
  const std::string border = "+" + std::string(64, '-') + "+";
  size_t i = 0;
  while (i < lines.size()) {
    PreviewFrame frame;
    // A frame needs at least 20 lines: its caption, the top border, 18 rows and the bottom border.
    // Checking this first keeps every lines[i] read through the bottom border in range; the legend
    // and the blank line after it are optional.
    if (i + 20 > lines.size()) return "frame at line " + std::to_string(i) + " cut short";
    frame.caption = lines[i++];
    if (lines[i++] != border) return "no top border at line " + std::to_string(i - 1);
    // Each printed row is rebuilt with one character per printed column. Escapes take no column, a
    // space becomes the current colour digit, and any other character is kept as it is.
    for (int row = 0; row < 18; ++row, ++i) {
      const std::string& l = lines[i];
      std::string cells;
      char colour = ' ';
      for (size_t k = 0; k < l.size(); ++k) {
        // Only a sequence of the form ESC [ code m is accepted; the search for 'm' starts at the
        // ESC itself.
        if (l[k] == '\x1b') {
          const size_t end = l.find('m', k);
          if (l.compare(k, 2, "\x1b[") != 0 || end == std::string::npos)
            return "bad escape on line " + std::to_string(i);
          const std::string code = l.substr(k + 2, end - k - 2);
          // "0" resets to plain. A background code "4x" sets the colour to x, so ESC[42m gives
          // '2'. Anything else is rejected, a foreground code such as "31" included.
          if (code == "0") {
            colour = ' ';
          } else if (code.size() == 2 && code[0] == '4') {
            colour = code[1];
          } else {
            return "unexpected escape code " + code + " on line " + std::to_string(i);
          }
          // k lands on the 'm', and the loop's ++k resumes right after the sequence.
          k = end;
        } else if (l[k] == ' ') {
          cells += colour;
        } else {
          // A visible character on a coloured background is refused, so coloured cells are always
          // spaces. This also means the closing '|' must come after a reset.
          if (colour != ' ') return "a mark on a coloured cell on line " + std::to_string(i);
          cells += l[k];
        }
      }
      // 64 cells plus the two border bars make 66.
      if (cells.size() != 66 || cells.front() != '|' || cells.back() != '|') {
        return "row " + std::to_string(row) + " is not 64 cells in a border: [" + l + "]";
      }
      // A colour still set at the row's end means an escape was left open past the border.
      if (colour != ' ') return "row " + std::to_string(row) + " ends without a reset";
      frame.cells.push_back(cells.substr(1, 64));
    }
    if (lines[i++] != border) return "no bottom border at line " + std::to_string(i - 1);
    // A legend line too long for the console goes on in lines of six spaces' indent.
    for (; i < lines.size() && !lines[i].empty(); ++i) {
      // At most 79 characters, so nothing wraps on an 80-column console.
      if (lines[i].size() > 79) return "line " + std::to_string(i) + " is wider than a console";
      // A line starting with six spaces continues the previous entry. With no previous entry, it
      // starts an entry of its own, indent kept.
      if (lines[i].rfind("      ", 0) == 0 && !frame.legend.empty())
        frame.legend.back() += " " + lines[i].substr(6);
      else
        frame.legend.push_back(lines[i]);
    }
    // The legend ends at an empty line or at the text's end; that empty line is skipped so the
    // next frame starts at its caption.
    if (i < lines.size()) ++i;  // the blank line between frames
    frames.push_back(frame);
  }
  // An empty string means every frame parsed.
  return "";
}

// Summarises a frame as " row r: first..last" for each row with any non-space cell. "(gaps)" is
// appended when that span holds anything but mark; for example, a row "  ## #" with mark '#' gives
// " row 0: 2..5(gaps)".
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

// Renders the frames, parses them back and checks that the parse succeeded with one frame per
// input. Tests index the result by input frame, so it always has exactly frames.size() entries.
std::vector<PreviewFrame> Preview(const std::vector<ScreenFrame>& frames, bool colour) {
  std::ostringstream out;
  WritePreview(out, frames, colour);
  std::vector<PreviewFrame> parsed;
  const std::string problem = ParsePreview(out.str(), parsed);
  EXPECT_EQ(problem, "") << out.str();
  EXPECT_EQ(parsed.size(), frames.size()) << out.str();
  // resize both drops extra parsed frames and pads missing ones with blank 64x18 frames, so a
  // failed parse shows up as cell mismatches rather than an out-of-range read.
  parsed.resize(frames.size(), PreviewFrame{"", std::vector<std::string>(18, std::string(64, ' ')), {}});
  return parsed;
}

// Each case is drawn alone in its own frame. The expected columns come from LineBox here, while
// the rows are given by hand per case.
TEST(ScreenPreview, CellsFollowTheBoxes) {
  struct Case {
    ScreenLine line;
    // Rows in the 18-row grid; for the clock, 1 to 2.7 % down gives 0.18 and 0.486 rows, so row 0
    // only.
    int firstRow, lastRow;  // what the line's height gives; -1 when no cell shows
  };
  const std::vector<Case> cases{
      {Line("~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f), 0, 0},
      {Line("~g~Brakes held ~r~ON", 0.5f, 1, 0.5f, 0.94f), 16, 17},
      {Line("Big", 4.0f, 0, 0.3f, 0.25f), 4, 8},
      {Line("Off the right edge", 1.0f, 0, 0.8f, 0.2f), 3, 4},
      {Line("Negative", 2.0f, 0, -0.1f, -0.02f), 0, 1},
      {Line("Tiny", 1e-4f, 0, 0.5f, 0.5f), 9, 9},  // narrower than a cell: one cell still marks it
      {Line("Gone", 1.0f, 0, 1.2f, 0.5f), -1, -1},
      {Line("Not a number", 1.0f, 0, kNaN, 0.5f), -1, -1},
      {Line("~g~", 1.0f, 0, 0.5f, 0.5f), -1, -1},  // nothing to see
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<std::string> expected(18, std::string(64, ' '));
    if (c.firstRow >= 0) {
      // Dereferencing the optional is only reached for cases with rows, all of which are on the
      // screen.
      const ScreenBox box = *LineBox(c.line);
      // Columns run from floor(left*64) to ceil(right*64)-1, at least one column, clamped to
      // 0..63. For "Off the right edge", 80 % gives 51.2, so column 51, and 111.8 % gives 71.55,
      // so 71, clamped to 63.
      const int firstColumn = std::max(0, static_cast<int>(std::floor(box.left * 64)));
      const int lastColumn = std::min(63, std::max(static_cast<int>(std::ceil(box.right * 64)) - 1, firstColumn));
      for (int r = c.firstRow; r <= c.lastRow; ++r) {
        for (int col = firstColumn; col <= lastColumn; ++col) expected[r][col] = '#';
      }
    }
    PreviewFrame want{"", expected, {}};
    // On a mismatch, both grids are shown as per-row spans rather than as 18 raw strings.
    EXPECT_EQ(parsed[i].cells, expected) << "case " << i << ": " << Describe(c.line) << "\n  expected"
                                         << CellList(want, '#') << "\n  got" << CellList(parsed[i], '#');
  }
}

// A shown line's legend starts with "  # " and an unseen one's with "  - ", followed by where the
// line is and why it is not seen.
TEST(ScreenPreview, LegendSaysWhereALineIsAndWhyItIsNotSeen) {
  struct Case {
    ScreenLine line;
    std::string expected;
  };
  // The last case has a quote, non-ASCII bytes and a control byte: the quotes come out
  // backslash-escaped and the other bytes as question marks, keeping the legend ASCII.
  const std::vector<Case> cases{
      {Line("~g~Game Clock: ~y~07:05", 0.3f, 0, 0.89f, 0.01f),
       "  # \"Game Clock: 07:05\" at 89 % across, 1 % down (top-left corner), scale 0.3: "
       "covers 89 to 98.9 % across, 1 to 2.7 % down"},
      {Line("Off the right edge", 1.0f, 0, 0.8f, 0.2f),
       "  # \"Off the right edge\" at 80 % across, 20 % down (top-left corner), scale 1: "
       "covers 80 to 111.8 % across, 20 to 25.6 % down, partly off the screen"},
      {Line("Gone", 1.0f, 1, 1.2f, 0.5f),
       "  - \"Gone\" at 120 % across, 50 % down (top centre), scale 1: "
       "covers 115.5 to 124.5 % across, 50 to 55.6 % down, off the screen, not seen"},
      {Line("Not a number", 1.0f, 0, kNaN, 0.5f),
       "  - \"Not a number\" at nan % across, 50 % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {Line("Far below", 1.0f, 0, 0.5f, -kInf),
       "  - \"Far below\" at 50 % across, -inf % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {Line("No size", 0.0f, 0, 0.5f, 0.5f),
       "  - \"No size\" at 50 % across, 50 % down (top-left corner), scale 0: "
       "not a size above 0, the game's drawing of it is undefined, left out"},
      {Line("~r~", 1.0f, 0, 0.5f, 0.5f),
       "  - \"\" at 50 % across, 50 % down (top-left corner), scale 1: no text, nothing to see"},
      {Line("Say \"hi\" \xc3\xbc\x01", 1.0f, 0, 0.1f, 0.1f),
       "  # \"Say \\\"hi\\\" ??\" at 10 % across, 10 % down (top-left corner), scale 1: "
       "covers 10 to 29.1 % across, 10 to 15.6 % down"},
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    // ASSERT rather than EXPECT, so legend[0] is never read from an empty legend.
    ASSERT_EQ(parsed[i].legend.size(), 1u) << "case " << i << ": " << Describe(cases[i].line);
    EXPECT_EQ(parsed[i].legend[0], cases[i].expected) << "case " << i << ": " << Describe(cases[i].line);
  }
  // A frame with no lines still gets one legend entry saying so.
  const std::vector<PreviewFrame> empty = Preview({{"Nothing", {}}}, false);
  EXPECT_EQ(empty[0].legend, std::vector<std::string>{"  (nothing drawn)"});
}

TEST(ScreenPreview, ColouredCellsTakeTheRunUnderTheirCentre) {
  // Two runs of equal width: the box's left half green, its right half red.
  const ScreenLine line = Line("~g~HHHH~r~HHHH", 2.0f, 0, 0.107f, 0.52f);
  const std::vector<PreviewFrame> parsed = Preview({{"colours", {line}}}, true);
  const ScreenBox box = *LineBox(line);
  // The point where the green and red runs meet, in cell units. For a value like 20.3, cell 20's
  // centre at 20.5 lies past it, so the cell is red although its left third is green.
  const double middle = (box.left + box.right) / 2 * 64;
  // Only a cell whose left part is green and centre red tells its centre from its edge.
  ASSERT_GT(middle - std::floor(middle), 0.05) << "the runs meet at " << middle << ", move the line";
  // Together with the check above, the meet point's fraction must lie between 0.05 and 0.45. The
  // straddling cell then has a clearly green left part and a red centre, so a renderer that
  // coloured by the cell's left edge would fail.
  ASSERT_LT(middle - std::floor(middle), 0.45) << "the runs meet at " << middle << ", move the line";
  std::vector<std::string> expected(18, std::string(64, ' '));
  // Rows 9 to 11 follow from the line at 52 % down and scale 2: 0.52*18 = 9.36 starts at row 9.
  for (int r = 9; r <= 11; ++r) {
    for (int c = static_cast<int>(std::floor(box.left * 64)); c < std::ceil(box.right * 64); ++c) {
      // Each cell is coloured by its centre, c + 0.5, compared with the meet point.
      expected[r][c] = c + 0.5 < middle ? '2' : '1';  // the ANSI digits of green and red
    }
  }
  PreviewFrame want{"", expected, {}};
  // Row 9 is also printed raw, each followed by '|' so trailing spaces are visible.
  EXPECT_EQ(parsed[0].cells, expected) << "expected" << CellList(want, '2') << "\n  got" << CellList(parsed[0], '2')
                                       << "\n  rows: " << parsed[0].cells[9] << "|\n        " << expected[9] << "|";
}

TEST(ScreenPreview, OutputIsAsciiAndEscapesOnlyWithColour) {
  // The captions and text carry non-ASCII bytes, and the second line's text holds an ESC [31m
  // sequence of its own, which must not reach the output raw.
  const std::vector<ScreenFrame> frames{
      {"Uhr \xe2\x80\x93 Spielzeit \xc3\xbc", {Line("~g~Zeit: ~y~07:05 \xe2\x80\x93 \xc3\xbc", 1.0f, 0, 0.2f, 0.2f)}},
      {"Bad bytes \xff\xfe", {Line("\xc3(\xed\xa0\x80~r~\x1b[31m", 1.0f, 1, 0.5f, 0.5f)}},
  };
  for (bool colour : {false, true}) {
    std::ostringstream out;
    WritePreview(out, frames, colour);
    const std::string text = out.str();
    // Finds the first byte that is neither printable ASCII, a newline nor ESC.
    const auto nonAscii = std::find_if(text.begin(), text.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || (u < 0x20 && c != '\n' && c != '\x1b');
    });
    EXPECT_EQ(nonAscii, text.end()) << "colour " << colour << ": byte "
                                    << static_cast<int>(static_cast<unsigned char>(*nonAscii)) << " at "
                                    << (nonAscii - text.begin()) << " in\n"
                                    << text;
    // Without colour, any ESC counts as a failure, one carried over from the text included. With
    // colour, the count alone cannot tell the text's ESC from the renderer's own.
    const size_t escapes = std::count(text.begin(), text.end(), '\x1b');
    if (colour) {
      EXPECT_GT(escapes, 0u) << "expected colour escapes in\n" << text;
    } else {
      EXPECT_EQ(escapes, 0u) << "expected no escapes, the text's own included, in\n" << text;
    }
    std::vector<PreviewFrame> parsed;
    // The parse rejects every escape code but "0" and "4x", so the text's own ESC[31m leaking
    // through fails here even with colour on.
    EXPECT_EQ(ParsePreview(text, parsed), "") << text;
  }
}

// The preview's cells must be exactly ScreenCells' 64x18 grid for the same lines, colour for
// colour.
TEST(ScreenPreview, CellsAreScreenCellsAt64By18) {
  const std::vector<ScreenFrame> frames{
      {"two lines",
       {Line("~g~Game Clock: ~y~07:05", 1.0f, 0, 0.05f, 0.1f), Line("HaltGlimmer Mod ~r~OFF", 1.5f, 1, 0.5f, 0.8f)}},
      {"over each other", {Line("~r~HHHHHH", 2.0f, 0, 0.2f, 0.4f), Line("~y~HH", 2.0f, 0, 0.25f, 0.45f)}},
  };
  const std::vector<PreviewFrame> parsed = Preview(frames, true);
  // Indexed by the grid's colour value 0 to 3, in the same order as the "wgyr" letters used
  // further down.
  const std::string ansiDigit = "7231";  // the ANSI background digits of white, green, yellow, red
  for (size_t f = 0; f < frames.size(); ++f) {
    const CellGrid grid = ScreenCells(frames[f].lines, 64, 18);
    ASSERT_EQ(grid.columns, 64);
    ASSERT_EQ(grid.rows, 18);
    std::vector<std::string> expected(18, std::string(64, ' '));
    for (int r = 0; r < 18; ++r) {
      for (int c = 0; c < 64; ++c) {
        // at() throws on a colour value past 3 rather than reading beyond the string.
        if (grid.At(c, r) != CellGrid::kNoText) expected[r][c] = ansiDigit.at(static_cast<size_t>(grid.At(c, r)));
      }
    }
    EXPECT_EQ(parsed[f].cells, expected) << "frame " << f;
  }
}

// one, cut to the grid; -1, -1 when none.
std::pair<int, int> CoveredCells(double start, double end, int count) {
  // The first cell is floor(start*count) and the last is ceil(end*count)-1, but never before the
  // first, so a span of no width still covers one cell. For 0.8 to 1.118 over 64, that gives 51
  // and 71, then 51..63 after clipping.
  const double first = std::floor(start * count);
  const double last = std::max(std::ceil(end * count) - 1, first);
  // The span lies wholly before cell 0 or starts at or past the last cell; for example, a start of
  // 1.2 over 64 gives 76, which is at least 64.
  if (last < 0 || first >= count) return {-1, -1};
  return {static_cast<int>(std::max(first, 0.0)), static_cast<int>(std::min<double>(last, count - 1))};
}

// For every grid size, every cell is compared with the covered range worked out from the line's
// box, not just the cells at its edges.
TEST(ScreenCells, CoverTheCellsOfTheBoxAtAnySize) {
  const std::vector<ScreenLine> lines{
      kClockLine,
      kOnLine,
      Line("Big", 4.0f, 0, 0.3f, 0.25f),
      Line("Off the right edge", 1.0f, 0, 0.8f, 0.2f),
      Line("Negative", 2.0f, 0, -0.1f, -0.02f),
      Line("Tiny", 1e-4f, 0, 0.5f, 0.5f),
  };
  // The sizes include 1x1, where any line even partly on the screen fills the single cell.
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
      // Every line here is at least partly on the screen, so -1 would mean the expected range
      // itself is off.
      ASSERT_GE(c0, 0) << what;
      ASSERT_GE(r0, 0) << what;
      // Collects the coordinates of every cell whose coverage disagrees, so one failure lists them
      // all.
      std::string wrong;
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
          const bool covered = c >= c0 && c <= c1 && r >= r0 && r <= r1;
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
  // '.' for an empty cell, otherwise the letter of the colour index: white, green, yellow, red.
  for (int c = 0; c < 80; ++c) top += console.At(c, 0) == CellGrid::kNoText ? '.' : "wgyr"[console.At(c, 0)];
  // The clock covers 89 to 98.9 % across. At 80 columns that is 71.2 to 79.12, so columns 71 to
  // 79: nine cells, six green for the label and three yellow for the time.
  EXPECT_EQ(top, std::string(71, '.') + "ggggggyyy");
  // The box ends at 2.7 % down, which is 0.648 of 24 rows, so only row 0 is covered.
  for (int r = 1; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) ASSERT_EQ(console.At(c, r), CellGrid::kNoText) << "cell (" << c << ", " << r << ")";
  }
}

// Lines wholly outside the screen, not at a finite place, of no size or with no text cover no cell
// at either grid size, and LineShows agrees for each.
TEST(ScreenCells, ALineOffTheScreenGivesNoCells) {
  const std::vector<ScreenLine> lines{
      Line("Gone right", 1.0f, 0, 1.2f, 0.5f),   Line("Gone above", 1.0f, 0, 0.2f, -0.2f),
      Line("Gone left", 1.0f, 1, -0.3f, 0.5f),   Line("Gone below", 1.0f, 0, 0.2f, 1.0f),
      Line("Not a number", 1.0f, 0, kNaN, 0.5f), Line("Endless", 1.0f, 0, 0.5f, kInf),
      Line("No size", 0.0f, 0, 0.5f, 0.5f),      Line("~g~", 1.0f, 0, 0.5f, 0.5f),
  };
  for (const auto& [columns, rows] : {std::pair{64, 18}, std::pair{80, 24}}) {
    for (const ScreenLine& line : lines) {
      const CellGrid grid = ScreenCells({line}, columns, rows);
      EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), CellGrid::kNoText), columns * rows)
          << columns << "x" << rows << ": " << Describe(line);
      EXPECT_FALSE(LineShows(line)) << Describe(line);
    }
  }
}

// LineShows is whether a line covers cells, whatever the grid, on the screen's borders too.
TEST(ScreenCells, ALineShowsJustWhenItCoversCells) {
  const std::string acute = "\xcc\x81";  // a combining mark: no advance, so a box of no width
  ASSERT_EQ(LineBox(Line(acute, 1.0f, 0, 0.0f, 0.5f))->right, 0.0) << "expected a box of no width";
  const std::vector<ScreenLine> lines{
      Line(acute, 1.0f, 0, 0.0f, 0.5f),  // no width, on the left border
      Line(acute, 1.0f, 0, 1.0f, 0.5f),  // no width, on the right border
      Line(acute, 1.0f, 0, -0.0f, 0.0f),
      Line("Right border", 1.0f, 0, 1.0f, 0.5f),
      Line("Bottom border", 1.0f, 0, 0.5f, 1.0f),
      Line("Just in", 1.0f, 0, 0.99999994f, 0.99999994f),
      Line("Just above", 1.0f, 0, 0.5f, -1.0f / 18),
      Line("Just left", 1.0f, 1, -0.1f, 0.5f),
      kClockLine,
      kOnLine,
  };
  // LineShows takes no grid size, so its answer must match the covered cells at every size, from
  // 1x1 up.
  for (const auto& [columns, rows] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 18}, std::pair{333, 101}}) {
    for (const ScreenLine& line : lines) {
      const CellGrid grid = ScreenCells({line}, columns, rows);
      const bool covers =
          std::any_of(grid.cells.begin(), grid.cells.end(), [](int c) { return c != CellGrid::kNoText; });
      EXPECT_EQ(covers, LineShows(line)) << columns << "x" << rows << ": " << Describe(line);
    }
  }
  // A no-width box at 0.0 still covers cell 0 by the one-cell rule and so shows. At 1.0, across or
  // down, the first cell equals the count, so no line starting there shows.
  EXPECT_TRUE(LineShows(lines[0]));
  EXPECT_FALSE(LineShows(lines[1]));
  EXPECT_FALSE(LineShows(lines[3]));
  EXPECT_FALSE(LineShows(lines[4]));
  // 0.99999994 is the float just below 1, so the line's first cell is the last one and it shows.
  EXPECT_TRUE(LineShows(lines[5]));
}

// Lines are drawn in order: the yellow line over the red one takes the cells it covers, while the
// red line's top-left cell stays red.
TEST(ScreenCells, LaterLinesCoverEarlierOnesAndSizesOutsideItsRange) {
  const ScreenLine red = Line("~r~HHHHHH", 2.0f, 0, 0.2f, 0.4f);
  const ScreenLine yellow = Line("~y~HH", 2.0f, 0, 0.25f, 0.45f);
  const CellGrid grid = ScreenCells({red, yellow}, 64, 18);
  const ScreenBox box = *LineBox(yellow);
  // The centre of the yellow box, truncated to its cell.
  EXPECT_EQ(
      grid.At(static_cast<int>((box.left + box.right) / 2 * 64), static_cast<int>((box.top + box.bottom) / 2 * 18)),
      static_cast<int>(TextColour::Yellow));
  const ScreenBox under = *LineBox(red);
  EXPECT_EQ(grid.At(static_cast<int>(under.left * 64), static_cast<int>(under.top * 18)),
            static_cast<int>(TextColour::Red));

  // A side of zero or below gives an empty 0x0 grid rather than an error.
  for (const auto& [columns, rows] : {std::pair{0, 18}, std::pair{64, 0}, std::pair{-3, -3}}) {
    const CellGrid empty = ScreenCells({kClockLine}, columns, rows);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_EQ(empty.rows, 0);
    EXPECT_TRUE(empty.cells.empty());
  }
  // A side above kMaxGridSide, of either columns or rows, is refused with std::invalid_argument.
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
  // The expected texts have no "# " or "- " prefix: LegendOf's text is shared with the preview,
  // which adds the prefix according to LineShows.
  const std::vector<Case> cases{
      {kClockLine, true,
       "\"Game Clock: 07:05\" at 89 % across, 1 % down (top-left corner), scale 0.3: "
       "covers 89 to 98.9 % across, 1 to 2.7 % down"},
      {Line("Gone", 1.0f, 1, 1.2f, 0.5f), false,
       "\"Gone\" at 120 % across, 50 % down (top centre), scale 1: "
       "covers 115.5 to 124.5 % across, 50 to 55.6 % down, off the screen, not seen"},
      {Line("Not a number", 1.0f, 0, kNaN, 0.5f), false,
       "\"Not a number\" at nan % across, 50 % down (top-left corner), scale 1: "
       "not a finite place, the game's placement is undefined, left out"},
      {Line("~r~", 1.0f, 0, 0.5f, 0.5f), false,
       "\"\" at 50 % across, 50 % down (top-left corner), scale 1: no text, nothing to see"},
  };
  std::vector<ScreenFrame> frames;
  for (const Case& c : cases) frames.push_back({"case", {c.line}});
  const std::vector<PreviewFrame> parsed = Preview(frames, false);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(LegendOf(c.line).Text(), c.expected) << "case " << i;
    EXPECT_EQ(LineShows(c.line), c.shows) << "case " << i;
    ASSERT_EQ(parsed[i].legend.size(), 1u) << "case " << i;
    // The preview line is the legend text behind a two-space indent and "# " or "- ", chosen by
    // whether the line shows.
    EXPECT_EQ(parsed[i].legend[0], (c.shows ? "  # " : "  - ") + c.expected) << "case " << i;
  }
}

}  // namespace
}  // namespace tarquel::screen
