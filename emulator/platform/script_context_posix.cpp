// The script context off Windows: a ucontext on a stack of its own, behind a guard page.
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "emulator/platform/emulator_error.h"
#include "emulator/platform/host_bindings.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARQUEL_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARQUEL_ASAN_FIBERS 1
#endif
#endif

#if defined(TARQUEL_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#endif

// ThreadSanitizer must be told of each switch, or it takes the two stacks for one.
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

constexpr size_t kStackSize = size_t{512} * 1024;

class UcontextScriptContext final : public ScriptContext {
 public:
  explicit UcontextScriptContext(Entry entry) : ScriptContext(entry) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mappingSize_ = kStackSize + page;
    mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) throw EmulatorError("no memory for a script stack");
    mprotect(mapping_, page, PROT_NONE);
    stackBase_ = static_cast<char*>(mapping_) + page;
    getcontext(&script_);
    script_.uc_stack.ss_sp = stackBase_;
    script_.uc_stack.ss_size = kStackSize;
    script_.uc_link = nullptr;
    const auto self = reinterpret_cast<uintptr_t>(this);
    makecontext(&script_, reinterpret_cast<void (*)()>(&Trampoline), 2, static_cast<unsigned int>(self >> 32),
                static_cast<unsigned int>(self & 0xFFFFFFFFu));
#if defined(TARQUEL_TSAN_FIBERS)
    tsanScript_ = __tsan_create_fiber(0);
#endif
  }

  ~UcontextScriptContext() override {
#if defined(TARQUEL_TSAN_FIBERS)
    __tsan_destroy_fiber(tsanScript_);
#endif
    munmap(mapping_, mappingSize_);
  }
  UcontextScriptContext(const UcontextScriptContext&) = delete;
  UcontextScriptContext& operator=(const UcontextScriptContext&) = delete;

  void Resume() override {
    running_ = true;
#if defined(TARQUEL_TSAN_FIBERS)
    tsanHost_ = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(tsanScript_, 0);
#endif
#if defined(TARQUEL_ASAN_FIBERS)
    void* hostFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&hostFakeStack, stackBase_, kStackSize);
#endif
    swapcontext(&host_, &script_);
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
    swapcontext(&script_, &host_);
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(fakeStack_, &hostStackBottom_, &hostStackSize_);
#endif
    running_ = true;
  }

 private:
  // makecontext passes int arguments only, so the context's address comes in two halves.
  static void Trampoline(unsigned int high, unsigned int low) {
    auto* self = reinterpret_cast<UcontextScriptContext*>((static_cast<uintptr_t>(high) << 32) | low);
#if defined(TARQUEL_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(nullptr, &self->hostStackBottom_, &self->hostStackSize_);
#endif
    self->RunEntry();
  }

  ucontext_t host_{};
  ucontext_t script_{};
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  char* stackBase_ = nullptr;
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
  return std::make_unique<UcontextScriptContext>(entry);
}

}  // namespace tarquel::emu
