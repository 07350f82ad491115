// The script context on Windows: a fiber of its own, as the real host runs each script.
#include <windows.h>

#include <stdexcept>

#include "emulator/platform/emulator_error.h"
#include "emulator/platform/script_contexts.h"

namespace tarquel::emu {

namespace {

constexpr SIZE_T kStackSize = SIZE_T{512} * 1024;

struct State {
  using Entry = ScriptContext::Entry;
  Entry entry = nullptr;
  void* host = nullptr;
  void* script = nullptr;
  bool running = false;
  bool returned = false;

  static void WINAPI Start(void* parameter) {
    auto* self = static_cast<State*>(parameter);
    self->entry();
    // A script entry never returns; if one does, park it for good.
    self->returned = true;
    for (;;) self->SwitchToHost();
  }

  void SwitchToHost() {
    running = false;
    SwitchToFiber(host);
    running = true;
  }
};

class FiberScriptContext final : public ScriptContext {
 public:
  explicit FiberScriptContext(Entry entry);
  ~FiberScriptContext() override;
  FiberScriptContext(const FiberScriptContext&) = delete;
  FiberScriptContext& operator=(const FiberScriptContext&) = delete;

  void Resume() override;
  void Suspend() override { state_->SwitchToHost(); }
  bool Running() const override { return state_->running; }
  bool EntryReturned() const override { return state_->returned; }

 private:
  std::unique_ptr<State> state_;
};

FiberScriptContext::FiberScriptContext(Entry entry) : state_(std::make_unique<State>()) {
  state_->entry = entry;
  state_->script = CreateFiber(kStackSize, &State::Start, state_.get());
  if (state_->script == nullptr) throw EmulatorError("cannot make a script fiber");
}

FiberScriptContext::~FiberScriptContext() {
  if (state_ && state_->script != nullptr) DeleteFiber(state_->script);
}

// GCC takes the segment read inside GetCurrentFiber for an out-of-bounds array access.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void FiberScriptContext::Resume() {
  State& s = *state_;
  // The host's own thread becomes a fiber the first time it switches, and stays one.
  s.host = IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr);
  s.running = true;
  SwitchToFiber(s.script);
  s.running = false;
}
#pragma GCC diagnostic pop

}  // namespace

std::unique_ptr<ScriptContext> NewScriptContextHere(ScriptContext::Entry entry) {
  return std::make_unique<FiberScriptContext>(entry);
}

}  // namespace tarquel::emu
