// On Windows live play shows in a window; the terminal view is the Linux build's.
#include "emulator/live/live_views.h"

namespace tarquel::emu {

int PlayInTerminal(LivePlay&, std::ostream& problems) {
  problems << "tarquel-emulator: this build plays in a window; the terminal view is the Linux build's\n";
  return 2;
}

int PlayInDefaultView(LivePlay& play, std::ostream& problems) { return PlayInWindow(play, problems); }

}  // namespace tarquel::emu
