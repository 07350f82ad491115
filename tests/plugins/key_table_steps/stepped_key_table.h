// The key table as compiled against the stepping stand-in for <atomic>.
//
// The key table as compiled against the stepping stand-in for <atomic>, reached without its own
// header: the test around it builds against the real <atomic>, and must never see the stand-in's
// KeyRecord.
#pragma once

#include <stdint.h>

namespace tarquel::steps {

struct RecordFields {
  uint32_t tickMs = 0;
  int32_t altHeld = 0;
  int32_t previouslyDown = 0;
  int32_t released = 0;
};

// Where each field of KeyTable[key] lies, for naming the steps taken on it.
struct FieldAddresses {
  const volatile void* tickMs;
  const volatile void* altHeld;
  const volatile void* previouslyDown;
  const volatile void* released;
};

RecordFields ReadRecord(uint32_t key);
void WriteRecord(uint32_t key, const RecordFields& fields);
FieldAddresses AddressesOf(uint32_t key);

// KeyboardCallback with one message for `key` (one repeat, no scan code, not extended).
void DeliverMessage(uint32_t key, int32_t altHeld, int32_t previouslyDown, int32_t released);
// ConsumeKeyRelease(key).
bool ConsumeRelease(uint32_t key);

}  // namespace tarquel::steps
