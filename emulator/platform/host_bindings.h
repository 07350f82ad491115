// What each platform's binding supplies to the parts of the platform layer they share.
#pragma once

#include <memory>

#include "emulator/core/host_platform.h"
#include "emulator/core/script_context.h"

namespace tarquel::emu {

// The platform the host runs on here.
const HostPlatform& ThisPlatform();

// Points what the plug-ins call (the host's functions, the settings reads) at the host; once.
void RoutePluginCallsToHost();

// A context of this platform for a script entry: a ucontext with a stack of its own off Windows,
// a fiber on Windows.
std::unique_ptr<ScriptContext> NewScriptContextHere(ScriptContext::Entry entry);

}  // namespace tarquel::emu
