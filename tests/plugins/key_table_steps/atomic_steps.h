// What the stepping stand-in for <atomic> tells the step-by-step test's scheduler.
#pragma once

#include <stdint.h>

namespace tarquel::steps {

enum class StepOp { Load, Store, CompareExchange };

// Before an operation on `field`: returns when the scheduler lets the calling thread take this
// step, and at once on a thread that the scheduler does not drive.
void BeforeStep(const volatile void* field);

// After it: the value the operation found in the field, whether it wrote, and what.
void AfterStep(const volatile void* field, StepOp op, uint32_t found, bool wrote, uint32_t written);

}  // namespace tarquel::steps
