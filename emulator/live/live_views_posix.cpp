// Off Windows live play shows in the terminal; the window is the Windows build's.
#include "emulator/live/live_views.h"

namespace tarquel::emu {

int PlayInWindow(LivePlay&, std::ostream& problems) {
  problems << "tarquel-emulator: this build plays in the terminal; the window is the Windows build's "
              "(tarquel-emulator.exe, under Wine on Linux)\n";
  return 2;
}

int PlayInDefaultView(LivePlay& play, std::ostream& problems) { return PlayInTerminal(play, problems); }

}  // namespace tarquel::emu
