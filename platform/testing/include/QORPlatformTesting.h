#ifndef QORPlatformTesting_h
#define QORPlatformTesting_h

// Test control of the platform: call counters, an ordered event log and
// fault injection, in a test-only library that observes the platform
// (QORPlatformObserver.h). Linking it turns the control on as the program's
// own static initialisation begins: what the libraries that the program
// links do when loaded comes before, what it loads itself comes after.
// Production code never links it.

#include "QORPlatformObserver.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace QORTesting {

// Every platform operation that can be counted, logged or made to fail,
// as QORPlatformObserver.h lists them. Injectable are all but
// ModuleConstruct, ModuleDestroy, RegistrationCall, MetaClassDelete,
// SysLogAbend, Release, ObjectDelete, GuardEnter and GuardLeave; a FaultKind::Fail
// fault shows in MetaClassNew (operator new yields null), FillDictionaryRegister
// (returns false) and QueryInterface by identifier (E_NOINTERFACE).
using Operation = QORPlatformOperation;

const char* OperationName(Operation operation);

// One logged call, in the order the calls happened.
struct Event {
  Operation operation;
  std::string detail;   // the arguments that matter, as text
  const void* subject;  // the object or module concerned, if any
  bool guardHeld;       // the calling thread held om_guard
};

std::vector<Event> Events();
std::vector<Event> EventsOf(Operation operation);
void ClearEvents();

// Calls of `operation` since the control was turned on (logged or not).
long CallCount(Operation operation);

// One call that a recording heard.
struct Call {
  Operation operation;
  const void* subject;  // the object or module concerned, if any
  std::string detail;   // the arguments that matter, as text
};

// Hears every platform call that this thread makes while it records, of
// every operation, counted ones included, in order: the steps of a call
// under test, and not those of other threads. One at a time per thread.
class CallRecording {
public:
  CallRecording();
  ~CallRecording();
  CallRecording(const CallRecording&) = delete;
  CallRecording& operator=(const CallRecording&) = delete;

  // Stops recording and gives what was heard.
  std::vector<Call> Stop();

private:
  std::vector<Call> calls_;
};

enum class FaultKind {
  Raise,  // the call raises InjectedFault
  Fail,   // the call reports failure through its result (where it has one)
};

// The exception that an injected fault raises.
class InjectedFault : public std::runtime_error {
public:
  explicit InjectedFault(Operation operation);
  Operation operation() const { return operation_; }

private:
  Operation operation_;
};

// Makes the `nth` call of `operation` from now on (1 for the next) fail once.
void InjectFault(Operation operation, long nth, FaultKind kind = FaultKind::Raise);
void ClearFaults();

// True when no thread holds om_guard.
bool GuardIsFree();

}  // namespace QORTesting

#endif
