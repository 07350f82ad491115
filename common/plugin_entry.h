// The DLL entry shared by both plug-ins: what DllMain binds to the script host, and unbinds.
//
// The Windows DLLs carry no C runtime start-up: their entry point (dll_entry_win32.cpp) runs the
// static initialisers at process attach, then DllMain, for every reason.
#pragma once

#include "common/platform.h"

// Binds ScriptEntry and KeyboardCallback to the script host at process attach and unbinds them at
// detach. It never refuses to load.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// What the host runs on its script context: the plug-in's main loop, which never returns.
void ScriptEntry();

// Defined by each plug-in: its main loop. Waits 2000 ms, then makes one pass per frame; never returns.
void PluginMainLoop();
