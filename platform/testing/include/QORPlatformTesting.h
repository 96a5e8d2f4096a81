#ifndef QORPlatformTesting_h
#define QORPlatformTesting_h

// Test control of the platform: call counters, an ordered event log and
// fault injection. Production code never includes this header.

#include "QORPlatformExport.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace QORTesting {

// Every platform operation that can be counted, logged or made to fail.
enum class Operation {
  ModuleConstruct,   // logged: QOROMModule constructed
  ModuleDestroy,     // logged: QOROMModule destroyed
  RegistrationCall,  // logged: a registration entry called by the platform
  MetaClassNew,      // logged; injectable: QORMetaClass::operator new (Raise, or Fail: null)
  MetaClassDelete,   // logged: QORMetaClass::operator delete
  MetaClassConstruct,  // logged; injectable
  SetFWname,         // logged; injectable
  BaseMetaObject,    // injectable: QORBaseUnknown::MetaObject()
  AddDictionary,     // logged; injectable
  FillDictionaryRegister,  // logged; injectable (Raise, or Fail: returns false)
  QueryMetaObject,   // injectable
  GetEnv,            // logged; injectable
  SysLogAbend,       // logged
  QueryInterface,    // injectable: QueryInterface by identifier (Raise, or Fail: E_NOINTERFACE)
  AddRef,            // injectable
  GetImpl,           // injectable
  GetMetaObject,     // injectable
  ObjectDelete,      // QORBaseUnknown::operator delete
  ListMembers,       // injectable: QORIContainer::ListMembersByInterface
  ContainerClassName,  // injectable: QORIContainer::ClassName
  GetOwningContainer,  // injectable
  GetParent,         // injectable
  IsLoaded,          // injectable
  IsClipSource,      // injectable: QORSpecIsClipSource
  Count_
};

QOR_PLATFORM_API const char* OperationName(Operation operation);

// One logged call, in the order the calls happened.
struct Event {
  Operation operation;
  std::string detail;    // the arguments that matter, as text
  const void* subject;   // the object or module concerned, if any
  bool guardHeld;        // the calling thread held om_guard
};

QOR_PLATFORM_API std::vector<Event> Events();
QOR_PLATFORM_API std::vector<Event> EventsOf(Operation operation);
QOR_PLATFORM_API void ClearEvents();

// Calls of `operation` since the process started (logged or not).
QOR_PLATFORM_API long CallCount(Operation operation);

enum class FaultKind {
  Raise,  // the call raises InjectedFault
  Fail,   // the call reports failure through its result (where it has one)
};

// The exception that an injected fault raises.
class QOR_PLATFORM_API InjectedFault : public std::runtime_error {
public:
  explicit InjectedFault(Operation operation);
  Operation operation() const { return operation_; }

private:
  Operation operation_;
};

// Makes the `nth` call of `operation` from now on (1 for the next) fail once.
QOR_PLATFORM_API void InjectFault(Operation operation, long nth, FaultKind kind = FaultKind::Raise);
QOR_PLATFORM_API void ClearFaults();

// True when no thread holds om_guard.
QOR_PLATFORM_API bool GuardIsFree();

}  // namespace QORTesting

#endif
