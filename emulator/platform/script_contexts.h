// The script contexts of the platform the emulator is built for.
//
// The script contexts of the platform the emulator is built for: a ucontext with a stack of its
// own off Windows, a fiber on Windows.
#pragma once

#include <memory>

#include "emulator/core/script_context.h"

namespace tarquel::emu {

std::unique_ptr<ScriptContext> NewScriptContextHere(ScriptContext::Entry entry);

}  // namespace tarquel::emu
