/*
 * Watches the platform's calls for tests through a single Control, installed as the observer at
 * start-up. Its Enter counts a call and passes it to the thread's recording; guard calls then only
 * adjust the nesting, while others may be logged and may meet an armed fault. The free functions
 * mostly forward to that Control. The log and the fault table have a mutex each, the counters are
 * atomic, and nesting depth and recording belong to the thread.
 */
#include "QORPlatformTesting.h"

#include "GUID.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace QORTesting {
namespace {

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count_);

struct OperationInfo {
  const char* name;
  bool logged;
};

constexpr bool Logged = true;
constexpr bool Counted = false;

// Rows stand in the order of QOR_PLATFORM_OPERATIONS and are indexed by enumerator value, so the
// two orders must agree.
constexpr std::array<OperationInfo, kOperationCount> kOperations{{
#define QOR_PLATFORM_OPERATION_INFO(enumerator, text, record) {text, record},
    QOR_PLATFORM_OPERATIONS(QOR_PLATFORM_OPERATION_INFO)
#undef QOR_PLATFORM_OPERATION_INFO
}};

std::size_t IndexOf(Operation operation) { return static_cast<std::size_t>(operation); }

// The detail of a logged call: its arguments as text, one blank apart.
std::string Detail(const QORObservedArgument* arguments, int count) {
  std::string detail;
  for (int i = 0; i < count; ++i) {
    if (i > 0) detail += ' ';
    const QORObservedArgument& argument = arguments[i];
    switch (argument.kind) {
      case QORObservedArgument::Text:
        detail += argument.text ? argument.text : "(null)";
        break;
      case QORObservedArgument::Identifier:
        if (argument.identifier) {
          char text[QORGUIDTextLength + 1];
          QORFormatGUID(*argument.identifier, text);
          detail += text;
        } else {
          detail += "(null)";
        }
        break;
      case QORObservedArgument::Number:
        detail += std::to_string(argument.number);
        break;
    }
  }
  return detail;
}

struct Fault {
  long remaining = 0;  // calls to go until the fault; 0 when none is armed
  FaultKind kind = FaultKind::Raise;
};

thread_local int guardDepth = 0;                      // this thread's nesting of om_guard
thread_local std::vector<Call>* recording = nullptr;  // this thread's CallRecording, if any

// The observer that the platform reports to while the control is on.
class Control final : public QORPlatformObserver {
public:
  Outcome Enter(Operation operation, const void* subject, const QORObservedArgument* arguments,
                int argumentCount) override {
    const std::size_t index = IndexOf(operation);
    callCounts_[index].fetch_add(1, std::memory_order_relaxed);
    if (recording) recording->push_back({operation, subject, Detail(arguments, argumentCount)});
    if (operation == Operation::GuardEnter) {
      // Only the outermost guard changes the holder count: going from depth 1 to 2 leaves it
      // alone. Returning here keeps guard calls out of the log and away from faults, so om_guard's
      // destructor never meets an injected exception.
      if (guardDepth++ == 0) guardHolders_.fetch_add(1);
      return Outcome::Proceed;
    }
    if (operation == Operation::GuardLeave) {
      if (--guardDepth == 0) guardHolders_.fetch_sub(1);
      return Outcome::Proceed;
    }
    if (kOperations[index].logged) {
      // The text is built before the lock is taken, which keeps other threads' wait short. Logging
      // comes before the fault check, so a call that is made to fail still appears in the log.
      Event event{operation, Detail(arguments, argumentCount), subject, guardDepth > 0};
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.push_back(std::move(event));
    }
    if (armedFaults_.load(std::memory_order_acquire) == 0) return Outcome::Proceed;

    FaultKind kind;
    {
      std::lock_guard<std::mutex> lock(faultMutex_);
      Fault& fault = faults_[index];
      // Armed with 3, the next two calls leave 2 and 1 and proceed; the third reaches 0 and fires.
      // The entry is then disarmed, so a fault fires once.
      if (fault.remaining == 0 || --fault.remaining != 0) return Outcome::Proceed;
      armedFaults_.fetch_sub(1);
      kind = fault.kind;
    }
    // Thrown after the block above has released faultMutex_.
    if (kind == FaultKind::Raise) throw InjectedFault(operation);
    return Outcome::Fail;
  }

  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
  }

  void ClearEvents() {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.clear();
  }

  long CallCount(Operation operation) const {
    return callCounts_[IndexOf(operation)].load(std::memory_order_relaxed);
  }

  void InjectFault(Operation operation, long nth, FaultKind kind) {
    std::lock_guard<std::mutex> lock(faultMutex_);
    Fault& fault = faults_[IndexOf(operation)];
    // Arming an operation that is already armed replaces its countdown without counting it again,
    // so armedFaults_ stays the number of entries whose remaining is not 0.
    if (fault.remaining == 0) armedFaults_.fetch_add(1);
    fault.remaining = nth;
    fault.kind = kind;
  }

  void ClearFaults() {
    std::lock_guard<std::mutex> lock(faultMutex_);
    for (Fault& fault : faults_) fault = Fault{};
    armedFaults_.store(0);
  }

  bool GuardIsFree() const { return guardHolders_.load() == 0; }

private:
  std::array<std::atomic<long>, kOperationCount> callCounts_{};
  std::mutex logMutex_;
  std::vector<Event> log_;
  std::atomic<int> armedFaults_{0};  // lets the common path skip the fault table
  std::mutex faultMutex_;
  std::array<Fault, kOperationCount> faults_{};
  std::atomic<int> guardHolders_{0};  // threads holding om_guard: 0 or 1
};

// Never destroyed: the platform may report calls until the process ends.
Control& TheControl() {
  // The initialiser runs once even when threads race here, and the observer is installed before
  // any caller gets the reference.
  static Control* const control = [] {
    auto* created = new Control;
    QORSetPlatformObserver(created);
    return created;
  }();
  return *control;
}

// On from the program's own start-up; whatever a library linked to the
// program does when loaded comes before and is not seen.
[[maybe_unused]] Control& controlAtStartUp = TheControl();

}  // namespace

const char* OperationName(Operation operation) { return kOperations[IndexOf(operation)].name; }

std::vector<Event> Events() { return TheControl().Events(); }

std::vector<Event> EventsOf(Operation operation) {
  std::vector<Event> selected;
  // Events() gives a copy, so moving entries out of it leaves the log intact.
  for (Event& event : Events())
    if (event.operation == operation) selected.push_back(std::move(event));
  return selected;
}

void ClearEvents() { TheControl().ClearEvents(); }

long CallCount(Operation operation) { return TheControl().CallCount(operation); }

CallRecording::CallRecording() {
  // Makes sure the observer is installed, even when a recording starts during static
  // initialisation, before controlAtStartUp is set.
  TheControl();
  if (recording) throw std::logic_error("this thread already records its calls");
  recording = &calls_;
}

CallRecording::~CallRecording() {
  // After Stop, another recording may have begun on this thread; the comparison keeps this
  // destructor from detaching it.
  if (recording == &calls_) recording = nullptr;
}

std::vector<Call> CallRecording::Stop() {
  if (recording == &calls_) recording = nullptr;
  // The list is moved out, so a second Stop gives an empty one.
  return std::move(calls_);
}

InjectedFault::InjectedFault(Operation operation)
    : std::runtime_error(std::string("injected fault in ") + OperationName(operation)),
      operation_(operation) {}

void InjectFault(Operation operation, long nth, FaultKind kind) {
  // Counts below 1 are ignored: a remaining of 0 means disarmed, and storing it would leave
  // armedFaults_ one too high.
  if (nth >= 1) TheControl().InjectFault(operation, nth, kind);
}

void ClearFaults() { TheControl().ClearFaults(); }

bool GuardIsFree() { return TheControl().GuardIsFree(); }

}  // namespace QORTesting
