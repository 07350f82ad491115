// The game screen as the text natives build it.
#include "emulator/core/screen_text.h"

#include <utility>

#include "emulator/core/native_catalog.h"
#include "shared/screen_renderer/colour_tokens.h"

namespace tarquel::emu {

namespace {

const ScreenLine kBlankLine;

}  // namespace

std::string DescribeDrawnText(const ScreenLine& text) {
  std::string out;
  for (const screen::ColouredRun& run : screen::ColourRuns(text.text))
    out += "[" + std::string(screen::ColourName(run.colour)) + "]" + run.text;
  std::string place = " at (" + FloatText(text.x) + ", " + FloatText(text.y) + ") scale " + FloatText(text.scaleX);
  if (text.scaleY != text.scaleX) place += " x " + FloatText(text.scaleY);
  place += text.centred != 0 ? " centred" : " left";
  return out + place;
}

Problem TextComposer::SetEdge(std::span<const int32_t> edge) {
  pending_.edge.assign(edge.begin(), edge.end());
  blank_ = false;
  return std::nullopt;
}

Problem TextComposer::Begin(std::string_view kind) {
  if (begun_) return "a text command was begun while another was still open";
  begun_ = true;
  blank_ = false;
  pending_.text.clear();
  if (kind != "STRING") return "a text command must begin with \"STRING\"";
  return std::nullopt;
}

Problem TextComposer::AddString(std::string_view text) {
  if (!begun_) return "a string was added with no text command begun";
  pending_.text += text;
  return std::nullopt;
}

TextComposer::Drawn TextComposer::Draw(float x, float y, ScreenLine& line, Problem& problem) {
  if (!begun_) {
    problem = "text was drawn with no text command begun";
    return Drawn::Nothing;
  }
  if (!styled_) problem = "text was drawn without a scale";
  const bool asItWas = line.x == x && line.y == y && line.scaleX == pending_.scaleX && line.scaleY == pending_.scaleY &&
                       line.centred == pending_.centred && line.text == pending_.text && line.edge == pending_.edge;
  if (!asItWas) {
    std::swap(line.text, pending_.text);
    std::swap(line.edge, pending_.edge);
    line.scaleX = pending_.scaleX;
    line.scaleY = pending_.scaleY;
    line.centred = pending_.centred;
    line.x = x;
    line.y = y;
  }
  // Style settings apply to one text command only.
  Forget();
  return asItWas ? Drawn::AsItWas : Drawn::Anew;
}

void TextComposer::Forget() {
  // The style a blank line has; the text and the edge emptied in place, keeping the storage that
  // the next command fills. The place is the drawing's own, never the pending line's.
  pending_.text.clear();
  pending_.edge.clear();
  pending_.scaleX = kBlankLine.scaleX;
  pending_.scaleY = kBlankLine.scaleY;
  pending_.centred = kBlankLine.centred;
  styled_ = false;
  begun_ = false;
  blank_ = true;
}

}  // namespace tarquel::emu
