// The game's inline colour tokens in a text, as the screen shows them.
#include "shared/screen_renderer/colour_tokens.h"

#include <optional>
#include <utility>

namespace tarquel::screen {

namespace {

// Splits a text into coloured runs at its three-byte tokens ~g~, ~y~ and ~r~, with TokenColour
// mapping each token's middle letter to a colour; WithoutColourTokens joins those runs' texts
// back, and ColourName gives a colour's transcript name.
std::optional<TextColour> TokenColour(char letter) {
  switch (letter) {
    case 'g': return TextColour::Green;
    case 'y': return TextColour::Yellow;
    case 'r': return TextColour::Red;
    default: return std::nullopt;
  }
}

}  // namespace

const char* ColourName(TextColour colour) {
  switch (colour) {
    case TextColour::Green: return "green";
    case TextColour::Yellow: return "yellow";
    case TextColour::Red: return "red";
    case TextColour::White: break;
  }
  return "white";
}

std::vector<ColouredRun> ColourRuns(const std::string& text) {
  std::vector<ColouredRun> runs;
  TextColour colour = TextColour::White;
  std::string current;
  // Empty runs are skipped, so back-to-back tokens add none; clear() after the move leaves current
  // empty whatever state the move left it in.
  auto flush = [&] {
    if (!current.empty()) runs.push_back({colour, std::move(current)});
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    // For "~g~hi" the token is consumed whole and "hi" becomes one green run; "~x~" is no token,
    // so its bytes stay as text.
    if (text[i] == '~' && i + 2 < text.size() && text[i + 2] == '~') {
      if (const std::optional<TextColour> named = TokenColour(text[i + 1])) {
        flush();
        colour = *named;
        i += 3;
        continue;
      }
    }
    current += text[i++];
  }
  flush();
  return runs;
}

std::string WithoutColourTokens(const std::string& text) {
  std::string visible;
  for (const ColouredRun& run : ColourRuns(text)) visible += run.text;
  return visible;
}

}  // namespace tarquel::screen
