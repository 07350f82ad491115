// What live play shows beside the game screen, the same in the terminal and in the window.
//
// What live play shows beside the game screen, the same in the terminal and in the window: the
// world, the keys that steer it, the plug-ins' hot keys as their settings give them, and the keys
// the plug-ins were given last.
#pragma once

#include <string>
#include <vector>

#include "emulator/live/live_play.h"

namespace tarquel::emu {

// One line of the panel: a heading, or a row of a label and its value ("player", "in vehicle
// 15106"), or text on its own (an empty label).
struct PanelLine {
  bool heading = false;
  std::string label;
  std::string value;
};

std::vector<PanelLine> WorldPanel(const LiveView& view);

}  // namespace tarquel::emu
