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

Problem TextComposer::SetScale(float x, float y) {
  pending_.scaleX = x;
  pending_.scaleY = y;
  styled_ = true;
  blank_ = false;
  return std::nullopt;
}

Problem TextComposer::SetCentre(int32_t centred) {
  pending_.centred = centred;
  blank_ = false;
  if (centred != 0 && centred != 1) return "text centring must be 0 or 1";
  return std::nullopt;
}

Problem TextComposer::SetEdge(std::span<const int32_t> edge) {
  pending_.edge.assign(edge.begin(), edge.end());
  blank_ = false;
  return std::nullopt;
}

Problem TextComposer::Begin(const std::string& kind) {
  if (begun_) return "a text command was begun while another was still open";
  begun_ = true;
  blank_ = false;
  pending_.text.clear();
  if (kind != "STRING") return "a text command must begin with \"STRING\"";
  return std::nullopt;
}

Problem TextComposer::AddString(const std::string& text) {
  if (!begun_) return "a string was added with no text command begun";
  pending_.text += text;
  return std::nullopt;
}

Problem TextComposer::Draw(float x, float y, std::optional<ScreenLine>& drawn) {
  if (!begun_) {
    drawn.reset();
    return "text was drawn with no text command begun";
  }
  pending_.x = x;
  pending_.y = y;
  Problem unstyled = styled_ ? Problem() : Problem("text was drawn without a scale");
  drawn = pending_;
  // Style settings apply to one text command only.
  Forget();
  return unstyled;
}

void TextComposer::EndFrame() {
  if (!blank_) Forget();
}

void TextComposer::Forget() {
  // Copied from a blank line, which keeps the storage of the text and the edge; a move would not.
  pending_ = kBlankLine;
  styled_ = false;
  begun_ = false;
  blank_ = true;
}

}  // namespace tarquel::emu
