// The script context off Windows: Boost.Context's switch, on a stack of its own behind a guard page.
//
// The switch is Boost.Context's fcontext, which saves and restores the registers a call must keep
// and nothing else: no signal mask, so no system call, where swapcontext made one at every switch.
// Its fiber class is not used, since dropping one unwinds the script's stack by running it once
// more, while a script context must be dropped wherever it stands (its plug-in may be unloaded).
#include <boost/context/detail/fcontext.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>
#include <boost/context/stack_traits.hpp>
#include <cstddef>
#include <new>

#include "emulator/platform/emulator_error.h"
#include "emulator/platform/host_bindings.h"

// Debian's Boost.Context is not built to tell the sanitizers of its switches itself, so each
// jump below is announced to them: AddressSanitizer must know which stack it is on,
// ThreadSanitizer must not take the two stacks for one.
#if defined(__SANITIZE_ADDRESS__)
#define TARQUEL_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARQUEL_ASAN_FIBERS 1
#endif
#endif

#if defined(TARQUEL_ASAN_FIBERS)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#if defined(__SANITIZE_THREAD__)
#define TARQUEL_TSAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARQUEL_TSAN_FIBERS 1
#endif
#endif

#if defined(TARQUEL_TSAN_FIBERS)
#include <sanitizer/tsan_interface.h>
#endif

namespace tarquel::emu {

namespace {

namespace context = boost::context;
using context::detail::fcontext_t;
using context::detail::transfer_t;

constexpr size_t kStackSize = size_t{512} * 1024;

class FcontextScriptContext final : public ScriptContext {
 public:
  explicit FcontextScriptContext(Entry entry) : ScriptContext(entry) {
    try {
      stack_ = stacks_.allocate();
    } catch (const std::bad_alloc&) {
      throw EmulatorError("no memory for a script stack");
    }
    // The stack grows down from sp; its lowest page is the guard.
    stackSize_ = stack_.size - context::stack_traits::page_size();
    stackBottom_ = static_cast<char*>(stack_.sp) - stackSize_;
    script_ = context::detail::make_fcontext(stack_.sp, stackSize_, &Start);
#if defined(TARQUEL_ASAN_FIBERS)
    // The pages may be those of an earlier script's stack, poisoned by frames that never returned:
    // swapcontext's interceptor cleared them at each switch, a plain jump does not.
    __asan_unpoison_memory_region(stackBottom_, stackSize_);
#endif
#if defined(TARQUEL_TSAN_FIBERS)
    tsanScript_ = __tsan_create_fiber(0);
#endif
  }

  ~FcontextScriptContext() override {
#if defined(TARQUEL_TSAN_FIBERS)
    __tsan_destroy_fiber(tsanScript_);
#endif
#if defined(TARQUEL_ASAN_FIBERS)
    // Dropped wherever the script stands: its frames' poison must not outlive the pages.
    __asan_unpoison_memory_region(stackBottom_, stackSize_);
#endif
    stacks_.deallocate(stack_);
  }
  FcontextScriptContext(const FcontextScriptContext&) = delete;
  FcontextScriptContext& operator=(const FcontextScriptContext&) = delete;

  void Resume() override {
    running_ = true;
#if defined(TARQUEL_TSAN_FIBERS)
    tsanHost_ = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(tsanScript_, 0);
#endif
#if defined(TARQUEL_ASAN_FIBERS)
    void* hostFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&hostFakeStack, stackBottom_, stackSize_);
#endif
    script_ = context::detail::jump_fcontext(script_, this).fctx;
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(hostFakeStack, nullptr, nullptr);
#endif
    running_ = false;
  }

  void Suspend() override {
    running_ = false;
#if defined(TARQUEL_TSAN_FIBERS)
    __tsan_switch_to_fiber(tsanHost_, 0);
#endif
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_start_switch_fiber(&fakeStack_, hostStackBottom_, hostStackSize_);
#endif
    host_ = context::detail::jump_fcontext(host_, nullptr).fctx;
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(fakeStack_, &hostStackBottom_, &hostStackSize_);
#endif
    running_ = true;
  }

 private:
  // The context's first code, on its own stack: the jump that got here carries the context and
  // where the host stands.
  static void Start(transfer_t from) {
    auto* self = static_cast<FcontextScriptContext*>(from.data);
    self->host_ = from.fctx;
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(nullptr, &self->hostStackBottom_, &self->hostStackSize_);
#endif
    self->RunEntry();
  }

  context::protected_fixedsize_stack stacks_{kStackSize};
  context::stack_context stack_{};
  char* stackBottom_ = nullptr;
  size_t stackSize_ = 0;
  fcontext_t script_ = nullptr;  // where the script stands while the host runs
  fcontext_t host_ = nullptr;    // where the host stands while the script runs
#if defined(TARQUEL_TSAN_FIBERS)
  void* tsanHost_ = nullptr;
  void* tsanScript_ = nullptr;
#endif
#if defined(TARQUEL_ASAN_FIBERS)
  void* fakeStack_ = nullptr;
  const void* hostStackBottom_ = nullptr;
  size_t hostStackSize_ = 0;
#endif
};

}  // namespace

std::unique_ptr<ScriptContext> NewScriptContextHere(ScriptContext::Entry entry) {
  return std::make_unique<FcontextScriptContext>(entry);
}

}  // namespace tarquel::emu
