// A plug-in made for testing the host's rules.
//
// A plug-in made for testing the host's rules: the real frame with a main loop that, once its
// start wait is over, calls a native the game does not have in every frame, and draws a line
// like a plug-in that otherwise works.
#include "common/native_call.h"
#include "common/plugin_entry.h"
#include "common/script_host.h"
#include "common/text_overlay.h"

void PluginMainLoop() {
  scriptWait(2000);
  for (;;) {
    nativeInit(0x0123456789ABCDEFull);
    nativeCall();
    DrawTextLine("rules broken", 0.5f, 1, 0.5f, 0.5f);
    scriptWait(0);
  }
}
