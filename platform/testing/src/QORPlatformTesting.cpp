#include "QORPlatformTesting.h"

#include "QORTrace.h"

#include <array>
#include <atomic>
#include <mutex>

namespace QORTesting {
namespace {

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Count_);

struct OperationInfo {
  const char* name;
  bool logged;
};

constexpr std::array<OperationInfo, kOperationCount> kOperations{{
    {"QOROMModule::QOROMModule", true},
    {"QOROMModule::~QOROMModule", true},
    {"registration entry", true},
    {"QORMetaClass::operator new", true},
    {"QORMetaClass::operator delete", true},
    {"QORMetaClass::QORMetaClass", true},
    {"QORMetaClass::SetFWname", true},
    {"QORBaseUnknown::MetaObject", false},
    {"AddDictionary", true},
    {"QORFillDictionary::Register", true},
    {"QueryMetaObject", false},
    {"QORGetEnv", true},
    {"QORSysLogAbend", true},
    {"QueryInterface", false},
    {"AddRef", false},
    {"GetImpl", false},
    {"GetMetaObject", false},
    {"QORBaseUnknown::operator delete", false},
    {"QORIContainer::ListMembersByInterface", false},
    {"QORIContainer::ClassName", false},
    {"QORISpecObject::GetOwningContainer", false},
    {"QORIAscendant::GetParent", false},
    {"QORIPersistStorage::IsLoaded", false},
    {"QORSpecIsClipSource", false},
}};

struct Fault {
  long remaining = 0;  // calls to go until the fault; 0 when none is armed
  FaultKind kind = FaultKind::Raise;
};

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Event>& Log() {
  static std::vector<Event> log;
  return log;
}

std::array<std::atomic<long>, kOperationCount> callCounts{};
std::atomic<int> armedFaults{0};  // lets the common path skip the fault table
std::mutex faultMutex;
std::array<Fault, kOperationCount> faults{};

std::size_t IndexOf(Operation operation) { return static_cast<std::size_t>(operation); }

}  // namespace

const char* OperationName(Operation operation) { return kOperations[IndexOf(operation)].name; }

std::vector<Event> Events() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return Log();
}

std::vector<Event> EventsOf(Operation operation) {
  std::vector<Event> selected;
  for (Event& event : Events())
    if (event.operation == operation) selected.push_back(std::move(event));
  return selected;
}

void ClearEvents() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
}

long CallCount(Operation operation) {
  return callCounts[IndexOf(operation)].load(std::memory_order_relaxed);
}

InjectedFault::InjectedFault(Operation operation)
    : std::runtime_error(std::string("injected fault in ") + OperationName(operation)),
      operation_(operation) {}

void InjectFault(Operation operation, long nth, FaultKind kind) {
  if (nth < 1) return;
  std::lock_guard<std::mutex> lock(faultMutex);
  Fault& fault = faults[IndexOf(operation)];
  if (fault.remaining == 0) armedFaults.fetch_add(1);
  fault.remaining = nth;
  fault.kind = kind;
}

void ClearFaults() {
  std::lock_guard<std::mutex> lock(faultMutex);
  for (Fault& fault : faults) fault = Fault{};
  armedFaults.store(0);
}

bool GuardIsFree();  // defined with om_guard

}  // namespace QORTesting

namespace QORTrace {

using QORTesting::FaultKind;
using QORTesting::Operation;

Outcome Enter(Operation operation, const void* subject, std::string detail) {
  using namespace QORTesting;
  const std::size_t index = IndexOf(operation);
  callCounts[index].fetch_add(1, std::memory_order_relaxed);
  if (kOperations[index].logged) {
    const bool guardHeld = ThisThreadHoldsGuard();
    std::lock_guard<std::mutex> lock(LogMutex());
    Log().push_back(Event{operation, std::move(detail), subject, guardHeld});
  }
  if (armedFaults.load(std::memory_order_acquire) == 0) return Outcome::Proceed;

  FaultKind kind;
  {
    std::lock_guard<std::mutex> lock(faultMutex);
    Fault& fault = faults[index];
    if (fault.remaining == 0 || --fault.remaining != 0) return Outcome::Proceed;
    armedFaults.fetch_sub(1);
    kind = fault.kind;
  }
  if (kind == FaultKind::Raise) throw InjectedFault(operation);
  return Outcome::Fail;
}

}  // namespace QORTrace
