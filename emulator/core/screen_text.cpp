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
