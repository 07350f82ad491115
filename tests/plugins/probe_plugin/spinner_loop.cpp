// A plug-in made for testing the host's watch for a script that never waits.
//
// A plug-in made for testing the host's watch for a script that never waits: the real frame with
// a main loop that waits for nothing, not even its start, and counts for ever instead.
#include "common/plugin_entry.h"

namespace {

volatile uint32_t spins = 0;

}  // namespace

void PluginMainLoop() {
  for (;;) spins = spins + 1;
}
