#ifndef QORTrace_h
#define QORTrace_h

// Inside the platform: how operations report themselves to the test control.

#include "QORPlatformTesting.h"

#include "GUID.h"

#include <string>

class QORMetaClass;

namespace QORTrace {

enum class Outcome { Proceed, Fail };

// Counts a call of `operation`, logs it when the operation is a logged one,
// and applies a pending injected fault: raises InjectedFault, or returns
// Outcome::Fail for a FaultKind::Fail fault.
Outcome Enter(QORTesting::Operation operation, const void* subject = nullptr,
              std::string detail = std::string());

// Whether the calling thread holds om_guard.
bool ThisThreadHoldsGuard();

// Tells the module loader of a Register call, so that it can say which
// registration entry bound which interface.
void NoteRegistration(const GUID& iid, QORMetaClass* metaClass);

}  // namespace QORTrace

#endif
