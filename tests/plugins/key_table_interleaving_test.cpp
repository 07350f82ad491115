// The key table's protocol one atomic step at a time, in every order.
//
// The key table's protocol one atomic step at a time: one keyboard message (KeyboardCallback)
// against one ConsumeKeyRelease, in every order their steps on the table can take. The key table
// is compiled for this test against a stand-in for <atomic> (tests/plugins/key_table_steps/atomic) whose
// every operation waits for the scheduler here; the plug-ins' own build of it is untouched.
//
// The message and the call overlap, so the outcome must be that of the call before the message,
// or of the message before the call; or, when the call met the message, a false result that left
// the message as written (its release is then the next pass's to count). And whatever the order:
// - a false result changes nothing in the table;
// - a call that read nothing the message wrote judged the old record alone: the message came
//   after it and must stand as written. A release the loop never read is never erased.
// Outcomes are compared by what later calls can see: whether a release is pending, and its tick.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugins/key_table_steps/atomic_steps.h"
#include "tests/plugins/key_table_steps/stepped_key_table.h"

namespace {
// Far from 0 and from the wrap. The message arrives at the moment of the call, and both read it.
constexpr uint32_t kNow = 5'000'000;
}  // namespace

// The stepped key table's clock.
extern "C" uint32_t GetTickCount() { return kNow; }

namespace tarquel::steps {
namespace {

constexpr uint32_t kKey = 33;
constexpr uint32_t kFreshMs = 100;

enum class Actor { Callback, Loop };

struct Step {
  Actor actor;
  StepOp op;
  const volatile void* field;
  uint32_t found;
  bool wrote;
  uint32_t written;
  bool foundTheCallbacksWrite;  // the loop read a value that the message had written
};

// Lets two threads take their steps one at a time, in the order the test chooses.
class Scheduler {
 public:
  // On an actor's thread: waits at the step until it is granted.
  void BeforeStep(Actor actor) {
    std::unique_lock lock(mutex_);
    state_[Index(actor)] = State::AtStep;
    changed_.notify_all();
    changed_.wait(lock, [&] { return granted_ == actor; });
    granted_.reset();
    state_[Index(actor)] = State::Stepping;
  }

  void AfterStep(Actor actor, const volatile void* field, StepOp op, uint32_t found, bool wrote, uint32_t written) {
    std::lock_guard lock(mutex_);
    const auto writer = lastWriter_.find(field);
    const bool reads = op != StepOp::Store;
    trace_.push_back(
        {actor, op, field, found, wrote, written,
         actor == Actor::Loop && reads && writer != lastWriter_.end() && writer->second == Actor::Callback});
    if (wrote) lastWriter_[field] = actor;
  }

  void Finished(Actor actor) {
    std::lock_guard lock(mutex_);
    state_[Index(actor)] = State::Done;
    changed_.notify_all();
  }

  // On the test's thread: the actors waiting at a step, once neither is on its way to one.
  std::vector<Actor> WaitingActors() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      if (granted_) return false;
      for (State state : state_)
        if (state == State::Starting || state == State::Stepping) return false;
      return true;
    });
    std::vector<Actor> waiting;
    for (Actor actor : {Actor::Callback, Actor::Loop})
      if (state_[Index(actor)] == State::AtStep) waiting.push_back(actor);
    return waiting;
  }

  void Grant(Actor actor) {
    std::lock_guard lock(mutex_);
    granted_ = actor;
    changed_.notify_all();
  }

  std::vector<Step> Trace() const {
    std::lock_guard lock(mutex_);
    return trace_;
  }

 private:
  enum class State { Starting, AtStep, Stepping, Done };
  static size_t Index(Actor actor) { return actor == Actor::Callback ? 0 : 1; }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_[2] = {State::Starting, State::Starting};
  std::optional<Actor> granted_;
  std::vector<Step> trace_;
  std::map<const volatile void*, Actor> lastWriter_;
};

Scheduler* scheduler = nullptr;
thread_local std::optional<Actor> drivenActor;

}  // namespace

void BeforeStep(const volatile void*) {
  if (scheduler != nullptr && drivenActor) scheduler->BeforeStep(*drivenActor);
}

void AfterStep(const volatile void* field, StepOp op, uint32_t found, bool wrote, uint32_t written) {
  if (scheduler != nullptr && drivenActor) scheduler->AfterStep(*drivenActor, field, op, found, wrote, written);
}

namespace {

struct Message {
  const char* what;
  int32_t altHeld, previouslyDown, released;
};

struct Interleaving {
  std::vector<Step> trace;
  bool result = false;
  RecordFields after;
  std::vector<int> choices;  // at each point where both could step: 0 the callback, 1 the loop
};

// One interleaving: the choices in `prefix` first, then the callback whenever both can step.
Interleaving RunInterleaving(const RecordFields& old, const Message& message, const std::vector<int>& prefix) {
  WriteRecord(kKey, old);
  Scheduler steps;
  scheduler = &steps;
  Interleaving run;
  std::thread callback([&] {
    drivenActor = Actor::Callback;
    DeliverMessage(kKey, message.altHeld, message.previouslyDown, message.released);
    steps.Finished(Actor::Callback);
  });
  std::thread loop([&] {
    drivenActor = Actor::Loop;
    run.result = ConsumeRelease(kKey);
    steps.Finished(Actor::Loop);
  });
  for (std::vector<Actor> waiting = steps.WaitingActors(); !waiting.empty(); waiting = steps.WaitingActors()) {
    Actor next = waiting.front();
    if (waiting.size() == 2) {
      const int choice = run.choices.size() < prefix.size() ? prefix[run.choices.size()] : 0;
      run.choices.push_back(choice);
      next = choice == 0 ? Actor::Callback : Actor::Loop;
    }
    steps.Grant(next);
  }
  callback.join();
  loop.join();
  scheduler = nullptr;
  run.trace = steps.Trace();
  run.after = ReadRecord(kKey);
  return run;
}

// Every interleaving once, depth first: each run turns the last choice that can still go the
// other way.
std::vector<Interleaving> EveryInterleaving(const RecordFields& old, const Message& message) {
  std::vector<Interleaving> runs;
  std::vector<int> prefix;
  for (;;) {
    runs.push_back(RunInterleaving(old, message, prefix));
    const std::vector<int>& choices = runs.back().choices;
    size_t turn = choices.size();
    while (turn > 0 && choices[turn - 1] == 1) --turn;
    if (turn == 0) return runs;
    prefix.assign(choices.begin(), choices.begin() + static_cast<std::ptrdiff_t>(turn - 1));
    prefix.push_back(1);
  }
}

// --- the contract ---

// What later calls can see of a record: a release pending since a tick, or none.
struct Visible {
  bool pending = false;
  uint32_t tickMs = 0;
  friend bool operator==(const Visible&, const Visible&) = default;
};

struct Outcome {
  bool result = false;
  Visible left;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Visible VisibleIn(const RecordFields& record) {
  return record.released != 0 ? Visible{true, record.tickMs} : Visible{};
}

RecordFields Stamped(const Message& message) {
  return {kNow, message.altHeld, message.previouslyDown, message.released};
}

// ConsumeKeyRelease with nothing else going on: true for a release under 100 ms old, which it
// clears; otherwise false, leaving the record as it was.
Outcome ConsumeAlone(const RecordFields& record) {
  if (kNow - record.tickMs < kFreshMs && record.released != 0) return {true, {}};
  return {false, VisibleIn(record)};
}

std::string Describe(const Outcome& outcome) {
  return std::string(outcome.result ? "true" : "false") + ", leaving " +
         (outcome.left.pending ? "a release stamped " + std::to_string(outcome.left.tickMs) + " pending"
                               : std::string("no release pending"));
}

std::string Describe(const Step& step) {
  const FieldAddresses fields = AddressesOf(kKey);
  const char* field = step.field == fields.tickMs           ? "tickMs"
                      : step.field == fields.altHeld        ? "altHeld"
                      : step.field == fields.previouslyDown ? "previouslyDown"
                      : step.field == fields.released       ? "released"
                                                            : "?";
  const int32_t found = static_cast<int32_t>(step.found), written = static_cast<int32_t>(step.written);
  std::string text = step.actor == Actor::Callback ? "callback " : "loop ";
  switch (step.op) {
    case StepOp::Load: return text + "loads " + field + " = " + std::to_string(found);
    case StepOp::Store: return text + "stores " + field + " = " + std::to_string(written);
    case StepOp::CompareExchange:
      return text + "compare-exchanges " + field + " to " + std::to_string(written) + ", finding " +
             std::to_string(found) + (step.wrote ? "" : ": no exchange");
  }
  return text;
}

std::string Describe(const std::vector<Step>& trace) {
  std::string text;
  for (const Step& step : trace) text += "\n    " + Describe(step);
  return text;
}

// How this interleaving's outcome breaks the contract, or nothing.
std::optional<std::string> BreachOfContract(const Interleaving& run, const RecordFields& old, const Message& message) {
  const Outcome got{run.result, VisibleIn(run.after)};
  const Outcome callFirst{ConsumeAlone(old).result, VisibleIn(Stamped(message))};
  const Outcome messageFirst = ConsumeAlone(Stamped(message));
  if (!run.result) {
    for (const Step& step : run.trace)
      if (step.actor == Actor::Loop && step.wrote) return "returned false, yet changed the table: " + Describe(step);
  }
  bool sawTheMessage = false;
  for (const Step& step : run.trace) sawTheMessage |= step.foundTheCallbacksWrite;
  if (!sawTheMessage) {
    if (got == callFirst) return std::nullopt;
    return "read nothing the message wrote, so the message came after it: expected " + Describe(callFirst) +
           "; it returned " + Describe(got);
  }
  const Outcome deferred{false, VisibleIn(Stamped(message))};
  if (got == callFirst || got == messageFirst || got == deferred) return std::nullopt;
  return "returned " + Describe(got) + "; expected as if the call came first (" + Describe(callFirst) +
         "), as if the message came first (" + Describe(messageFirst) + "), or false with the message left as written";
}

TEST(KeyTableInterleavings, EveryInterleavingOfAMessageAndAReleaseTestKeepsTheContract) {
  const struct {
    const char* what;
    RecordFields record;
  } olds[] = {
      {"a release 30 ms old", {kNow - 30, 0, 1, 1}},
      {"a press 30 ms old", {kNow - 30, 0, 0, 0}},
      // 100 ms old: the first age that no longer counts.
      {"a release 100 ms old", {kNow - 100, 0, 1, 1}},
      {"a press 100 ms old", {kNow - 100, 0, 0, 0}},
  };
  const Message messages[] = {
      {"a press", 0, 0, 0},
      {"a release", 0, 1, 1},
      // Any nonzero flag is a release; one other than the old record's tells the two apart.
      {"a release flagged -1", 1, 1, -1},
  };
  size_t total = 0;
  for (const auto& old : olds) {
    for (const Message& message : messages) {
      const std::vector<Interleaving> runs = EveryInterleaving(old.record, message);
      total += runs.size();
      size_t broken = 0;
      std::string first;
      for (const Interleaving& run : runs) {
        bool bothStepped[2] = {false, false};
        for (const Step& step : run.trace) bothStepped[step.actor == Actor::Callback ? 0 : 1] = true;
        ASSERT_TRUE(bothStepped[0] && bothStepped[1])
            << "a side took no step on the table: the key table was not built against the stepping <atomic>,"
               " and this test would prove nothing";
        if (const std::optional<std::string> breach = BreachOfContract(run, old.record, message)) {
          if (broken++ == 0) first = "  interleaving:" + Describe(run.trace) + "\n  ConsumeKeyRelease " + *breach;
        }
      }
      if (broken > 0) {
        ADD_FAILURE() << "Old record " << old.what << ", then " << message.what << ": " << broken << " of "
                      << runs.size() << " interleavings break the contract; the first:\n"
                      << first;
      }
    }
  }
  std::printf("%zu interleavings of one message and one release test, over %zu cases\n", total,
              std::size(olds) * std::size(messages));
}

}  // namespace
}  // namespace tarquel::steps
