/*
 * Terminal play writes "not yet" to problems and returns 2.
 */
#include "host_emulator/live_views.h"
namespace tarquel::emu {
int PlayInTerminal(LivePlay&, std::ostream& problems) { problems << "not yet\n"; return 2; }
}
