// The DLL entry shared by both plug-ins.
#include "common/plugin_entry.h"

#include "common/key_table.h"
#include "common/script_host.h"

// DllMain binds at process attach and unbinds at process detach; thread attach and detach do
// nothing, and every reason returns 1, so loading is never refused.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    scriptRegister(module, ScriptEntry);
    keyboardHandlerRegister(KeyboardCallback);
  } else if (reason == DLL_PROCESS_DETACH) {
    scriptUnregister(ScriptEntry);
    keyboardHandlerUnregister(KeyboardCallback);
  }
  return 1;
}

// The entry runs the plug-in's main loop, which never returns.
void ScriptEntry() { PluginMainLoop(); }
