// An execution context of its own for a plug-in's script entry.
//
// An execution context of its own for a plug-in's script entry, as the host gives every script:
// the host switches into it to run the script until the script waits, and the script switches
// back. The entry never returns; dropping the context abandons it wherever it stands. Each
// platform makes its own (host_platform.h).
#pragma once

namespace tarquel::emu {

class ScriptContext {
 public:
  using Entry = void (*)();

  virtual ~ScriptContext() = default;
  // From the host: runs the script until it next yields.
  virtual void Resume() = 0;
  // From the script: hands control back to the host.
  virtual void Suspend() = 0;
  // True while the script, not the host, is running on this context.
  virtual bool Running() const = 0;
  // The entry came back, which a script entry must never do.
  virtual bool EntryReturned() const = 0;
};

}  // namespace tarquel::emu
