// The script context on Windows: a fiber of its own, as the real host runs each script.
#include <windows.h>

#include "emulator/platform/emulator_error.h"
#include "emulator/platform/host_bindings.h"

namespace tarquel::emu {

namespace {

constexpr SIZE_T kStackSize = SIZE_T{512} * 1024;

class FiberScriptContext final : public ScriptContext {
 public:
  explicit FiberScriptContext(Entry entry) : ScriptContext(entry) {
    script_ = CreateFiber(kStackSize, &Start, this);
    if (script_ == nullptr) throw EmulatorError("cannot make a script fiber");
  }
  ~FiberScriptContext() override { DeleteFiber(script_); }
  FiberScriptContext(const FiberScriptContext&) = delete;
  FiberScriptContext& operator=(const FiberScriptContext&) = delete;

// GCC takes the segment read inside GetCurrentFiber for an out-of-bounds array access.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  void Resume() override {
    // The host's own thread becomes a fiber the first time it switches, and stays one.
    host_ = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
    running_ = true;
    SwitchToFiber(script_);
    running_ = false;
  }
#pragma GCC diagnostic pop

  void Suspend() override {
    running_ = false;
    SwitchToFiber(host_);
    running_ = true;
  }

 private:
  static void WINAPI Start(void* self) { static_cast<FiberScriptContext*>(self)->RunEntry(); }

  void* host_ = nullptr;
  void* script_ = nullptr;
};

}  // namespace

std::unique_ptr<ScriptContext> NewScriptContextHere(ScriptContext::Entry entry) {
  return std::make_unique<FiberScriptContext>(entry);
}

}  // namespace tarquel::emu
