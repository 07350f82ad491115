// The Windows plug-ins' DLL entry, in place of the C runtime's start-up code.
//
// That start-up code brought critical sections, a heap, thread-local storage with a callback on
// every thread the game starts, and a dozen imports, all for a DLL that needs none of them: the
// plug-ins allocate nothing, start no thread and have no static destructor. This entry does
// the one thing of it they rely on, running their static initialisers (which read the settings
// read at load) before DllMain, and then hands every call on to DllMain.
#include "common/plugin_entry.h"

namespace {

using StaticInitialiser = void (*)();

}  // namespace

// GNU ld's script for Windows targets lays out every object's static initialiser entries between
// this symbol and a null entry: first a word of all ones (where old runtimes kept a count), then
// the plain entries in link order, then those with a priority, the most urgent last.
extern "C" StaticInitialiser __CTOR_LIST__[];  // NOLINT(bugprone-reserved-identifier): the linker's name

namespace {

// Walks the list from its end, as GCC's runtime does: the most urgent first, and within one source
// file there is one entry that initialises its statics in declaration order.
void RunStaticInitialisers() {
  size_t count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  for (size_t i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

}  // namespace

// Named as the entry at link time. The system calls it once with process attach when it maps the
// plug-in, which is when the statics are initialised, and for each thread start and end and the
// detach after that. A static with a destructor would need the C runtime's atexit, which the link
// does not offer, so there is nothing to tear down at detach.
extern "C" BOOL WINAPI PluginDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) RunStaticInitialisers();
  return DllMain(module, reason, reserved);
}
