// The game screen as the text natives build it.
#include "emulator/core/screen_text.h"

#include <algorithm>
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
  // Copied over the values the last edge left in place when there are as many: no allocation, and
  // no call to copy five numbers.
  if (pending_.edge.size() == edge.size())
    std::copy(edge.begin(), edge.end(), pending_.edge.begin());
  else
    pending_.edge.assign(edge.begin(), edge.end());
  edged_ = true;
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
  if (!edged_) pending_.edge.clear();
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
  // The style a blank line has; the text emptied in place, keeping the storage that the next
  // command fills, and the edge left to be set over or emptied when drawn. The place is the
  // drawing's own, never the pending line's.
  pending_.text.clear();
  edged_ = false;
  pending_.scaleX = kBlankLine.scaleX;
  pending_.scaleY = kBlankLine.scaleY;
  pending_.centred = kBlankLine.centred;
  styled_ = false;
  begun_ = false;
  blank_ = true;
}

}  // namespace tarquel::emu
