// The key table reached from the step-by-step test without its own header.
//
// Built with the stepping stand-in for <atomic> first on the include path, like the key table
// beside it.
#include "tests/plugins/key_table_steps/stepped_key_table.h"

#include "common/key_table.h"

namespace tarquel::steps {

RecordFields ReadRecord(uint32_t key) {
  const KeyRecord& record = KeyTable[key];
  return {record.tickMs.load(), record.altHeld.load(), record.previouslyDown.load(), record.released.load()};
}

void WriteRecord(uint32_t key, const RecordFields& fields) {
  KeyRecord& record = KeyTable[key];
  record.tickMs.store(fields.tickMs);
  record.altHeld.store(fields.altHeld);
  record.previouslyDown.store(fields.previouslyDown);
  record.released.store(fields.released);
}

FieldAddresses AddressesOf(uint32_t key) {
  const KeyRecord& record = KeyTable[key];
  return {&record.tickMs, &record.altHeld, &record.previouslyDown, &record.released};
}

void DeliverMessage(uint32_t key, int32_t altHeld, int32_t previouslyDown, int32_t released) {
  KeyboardCallback(key, 1, 0, 0, altHeld, previouslyDown, released);
}

bool ConsumeRelease(uint32_t key) { return ConsumeKeyRelease(key); }

}  // namespace tarquel::steps
