// The host's keyboard: callbacks registered and unregistered, and every message delivered to each.
#include <algorithm>
#include <thread>

#include "emulator/core/host.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

namespace {

// Turns the stored address back into a KeyboardHandlerFn and passes the message fields in the
// callback's order. The address must have come from HostTypedHandler.
void CallHostTyped(const void* address, const KeyMessage& m) {
  reinterpret_cast<KeyboardHandlerFn>(const_cast<void*>(address))(m.key, m.repeats, m.scanCode, m.extended, m.altHeld,
                                                                  m.previouslyDown, m.released);
}

}  // namespace

// A null callback keeps its null address and gets no caller. KeyboardRegister then reports it and
// does not store it.
KeyboardHandler HostTypedHandler(KeyboardHandlerFn handler) {
  return {reinterpret_cast<const void*>(handler), handler != nullptr ? CallHostTyped : nullptr};
}

// The Key event is recorded before the callback runs, so in the trace it comes ahead of anything
// the callback asks of the host. handler.first is used as an index into plugins_, so it must be a
// loaded plug-in's id.
void Host::Deliver(const std::pair<PluginId, KeyboardHandler>& handler, const KeyMessage& m) {
  const Plugin* plugin = plugins_[static_cast<size_t>(handler.first)].get();
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::Key, plugin);
    event.keyMessage = m;
    Record(std::move(event));
  }
  CallingAs as(handler.first);
  handler.second.call(handler.second.address, m);
}

// Callbacks run in registration order. The result is false only when no callback was registered,
// that is, when the message went nowhere.
bool Host::SendKey(const KeyMessage& message) {
  // Held while the callbacks run, so that none is unregistered (and unmapped) under a delivery.
  std::lock_guard lock(keyboardMutex_);
  for (const auto& handler : keyboards_) Deliver(handler, message);
  return !keyboards_.empty();
}

// The capture by reference holds because join returns before delivered is read.
bool Host::SendKeyFromOtherThread(const KeyMessage& message) {
  bool delivered = false;
  std::thread sender([&] { delivered = SendKey(message); });
  sender.join();
  return delivered;
}

// Copies under the lock, so the caller gets a snapshot without the plug-in ids.
std::vector<KeyboardHandler> Host::KeyboardHandlers() const {
  std::lock_guard lock(keyboardMutex_);
  std::vector<KeyboardHandler> handlers;
  for (const auto& [plugin, handler] : keyboards_) handlers.push_back(handler);
  return handlers;
}

void Host::KeyboardRegister(KeyboardHandler handler) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "keyboardHandlerRegister outside process attach");
    return;
  }
  // A plug-in marked attachAtFirstRegistration that is still Loading is moved to Attaching here,
  // so this registration counts as made during attach.
  if (plugin->phase == Phase::Loading && plugin->attachAtFirstRegistration) plugin->phase = Phase::Attaching;
  if (plugin->phase != Phase::Attaching) AddViolationOf(plugin, "keyboardHandlerRegister outside process attach");
  if (handler.address == nullptr) AddViolationOf(plugin, "keyboardHandlerRegister was given no callback");
  bool twice = false;
  {
    std::lock_guard lock(keyboardMutex_);
    // A plug-in may hold only one callback. A second registration is refused whatever its address,
    // and the first one stays. Violations are added after the lock is released.
    twice = std::ranges::any_of(keyboards_, [&](const auto& entry) { return entry.first == plugin->id; });
    if (!twice && handler.address != nullptr) keyboards_.emplace_back(plugin->id, handler);
  }
  if (twice) AddViolationOf(plugin, "a keyboard callback was registered twice");
  // The event is recorded even when the registration was refused.
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::KeyboardRegister, plugin);
    event.function = handler.address;
    Record(std::move(event));
  }
}

void Host::KeyboardUnregister(const void* handlerAddress) {
  Plugin* plugin = Caller();
  if (plugin == nullptr) {
    AddViolationOf(nullptr, "keyboardHandlerUnregister outside process detach");
    return;
  }
  // A wrong phase is reported, but the removal still happens.
  if (plugin->phase != Phase::Detaching) AddViolationOf(plugin, "keyboardHandlerUnregister outside process detach");
  size_t removed = 0;
  {
    std::lock_guard lock(keyboardMutex_);
    // An entry is removed only when both the plug-in id and the address match, so no plug-in can
    // remove another plug-in's callback.
    removed = std::erase_if(keyboards_, [&](const auto& entry) {
      return entry.first == plugin->id && entry.second.address == handlerAddress;
    });
  }
  if (handlerAddress == nullptr || removed == 0)
    AddViolationOf(plugin, "keyboardHandlerUnregister of a callback that is not registered");
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::KeyboardUnregister, plugin);
    event.function = handlerAddress;
    Record(std::move(event));
  }
}

}  // namespace tarquel::emu
