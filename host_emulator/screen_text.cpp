/*
 * Collects one plug-in's text natives into drawn texts: style calls and added strings build up a
 * pending DrawnText, and Draw positions it, copies it out and resets style and command, so a style
 * applies to one command only. Each native's call returns an error text for an order the game
 * would not draw, yet still takes effect where it can.
 */
#include "host_emulator/screen_text.h"

#include <utility>

#include "host_emulator/native_catalog.h"

namespace tarquel::emu {

std::string DescribeDrawnText(const DrawnText& text) {
  std::string out;
  for (const ColouredRun& run : ColourRuns(text.text)) out += "[" + run.colour + "]" + run.text;
  std::string place = " at (" + FloatText(text.x) + ", " + FloatText(text.y) + ") scale " + FloatText(text.scaleX);
  // Equal scales print once ("scale 0.3"); scales of 0.3 and 0.5 print "scale 0.3 x 0.5".
  if (text.scaleY != text.scaleX) place += " x " + FloatText(text.scaleY);
  place += text.centred != 0 ? " centred" : " left";
  return out + place;
}

std::string TextComposer::SetScale(float x, float y) {
  pending_.scaleX = x;
  pending_.scaleY = y;
  styled_ = true;
  return {};
}

std::string TextComposer::SetCentre(int32_t centred) {
  pending_.centred = centred;
  return centred == 0 || centred == 1 ? "" : "text centring must be 0 or 1";
}

std::string TextComposer::SetEdge(std::vector<int32_t> edge) {
  pending_.edge = std::move(edge);
  return {};
}

std::string TextComposer::Begin(const std::string& kind) {
  if (begun_) return "a text command was begun while another was still open";
  begun_ = true;
  pending_.text.clear();
  // The command is open even when the kind is wrong, so its strings and Draw still go through.
  return kind == "STRING" ? "" : "a text command must begin with \"STRING\"";
}

std::string TextComposer::AddString(const std::string& text) {
  if (!begun_) return "a string was added with no text command begun";
  pending_.text += text;
  return {};
}

std::string TextComposer::Draw(float x, float y, std::optional<DrawnText>& drawn) {
  if (!begun_) return "text was drawn with no text command begun";
  pending_.x = x;
  pending_.y = y;
  std::string error = styled_ ? "" : "text was drawn without a scale";
  drawn = pending_;
  // Style settings apply to one text command only.
  pending_ = DrawnText{};
  styled_ = false;
  begun_ = false;
  return error;
}

void TextComposer::EndFrame() {
  pending_ = DrawnText{};
  styled_ = false;
  begun_ = false;
}

}  // namespace tarquel::emu
