// The game's inline colour tokens in a text, as the screen shows them.
#pragma once

#include <string>
#include <vector>

namespace tarquel::screen {

// The colours of text the game's inline tokens select: white until a token, then ~g~ green,
// ~y~ yellow, ~r~ red. The values are stable: a CellGrid holds them as ints, and a terminal may
// index its own palette by them.
enum class TextColour : int { White = 0, Green = 1, Yellow = 2, Red = 3 };
inline constexpr int kTextColourCount = 4;

// "white", "green", "yellow", "red": the colour as transcripts write it.
const char* ColourName(TextColour colour);

// A run of text in one colour, after the host's inline tokens ~g~, ~y~, ~r~ have been applied.
struct ColouredRun {
  TextColour colour = TextColour::White;
  std::string text;
};

// Splits a text into coloured runs the way the game shows it; unknown tokens stay as text.
std::vector<ColouredRun> ColourRuns(const std::string& text);

// The text as the screen shows it: its tokens taken out.
std::string WithoutColourTokens(const std::string& text);

}  // namespace tarquel::screen
