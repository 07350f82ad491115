// The one host, bound to the platform it runs on the first time it is asked for.
#include "emulator/core/host.h"
#include "emulator/platform/host_bindings.h"
#include "emulator/platform/this_platform.h"

namespace tarquel::emu {

Host& BoundHost() {
  static Host& host = []() -> Host& {
    Host& bound = Host::Instance();
    bound.UsePlatform(ThisPlatform());
    RoutePluginCallsToHost();
    return bound;
  }();
  return host;
}

}  // namespace tarquel::emu
