// The emulator on the platform it is built for: the one host, bound, and the system's answers.
//
// The emulator on the platform it is built for: the one host, bound to whatever the plug-ins
// call, and what else the programs and the tests ask of the system. One source file per platform
// defines these, beside the rest of that platform's binding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarquel::emu {

class Host;

// The one host, on this platform: the plug-ins' calls reach it, its scripts run on this
// platform's contexts, and their settings reads go to this platform's reader. Bound the first
// time it is asked for.
Host& BoundHost();

// Makes `folder` the directory that relative settings paths resolve against while the game runs,
// and returns what to go back to. Off Windows the reader resolves them against
// Host::CurrentDirectory(), so nothing more is needed; on Windows the system's profile functions
// resolve them against the process's current directory, which this changes.
std::string EnterGameFolder(const std::string& folder);
void LeaveGameFolder(const std::string& previous);

// The running program's own file.
std::filesystem::path ProgramPath();

// Whether the host runs under Wine, for the few results where Wine is known to differ from
// Windows (and from the emulator, which follows Windows).
bool HostIsWine();

// Ends the process at once with `status`, running nothing more of its own or of the plug-ins' (no
// DllMain, no destructor, no handler at exit): for a process whose only game thread a plug-in
// holds and may never give back, nor any lock it took.
[[noreturn]] void EndProcessNow(int status);

// The memory the process has committed, in bytes: for telling whether loading and unloading a
// plug-in again and again leaves anything behind.
uint64_t CommittedMemoryBytes();

}  // namespace tarquel::emu
