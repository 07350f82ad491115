// An execution context of its own for a plug-in's script entry.
//
// The host switches into it to run the script until the script waits, and the script switches
// back. The entry never returns; dropping the context abandons it wherever it stands. Each
// platform makes its own (host_platform.h), and stays where it was made: the running script's
// context holds its address.
#pragma once

namespace tarquel::emu {

class ScriptContext {
 public:
  using Entry = void (*)();

  virtual ~ScriptContext() = default;
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  // From the host: runs the script until it next yields.
  virtual void Resume() = 0;
  // From the script: hands control back to the host.
  virtual void Suspend() = 0;
  // True while the script, not the host, is running on this context.
  bool Running() const { return running_; }
  // The entry came back, which a script entry must never do.
  bool EntryReturned() const { return returned_; }

 protected:
  explicit ScriptContext(Entry entry) : entry_(entry) {}

  // What the context runs first: the entry, and should it ever return, a script parked for good.
  void RunEntry() {
    entry_();
    returned_ = true;
    for (;;) Suspend();
  }

  bool running_ = false;

 private:
  Entry entry_;
  bool returned_ = false;
};

}  // namespace tarquel::emu
