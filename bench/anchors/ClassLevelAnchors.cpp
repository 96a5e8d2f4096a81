#include "ClassLevelAnchors.h"

#include <atomic>
#include <mutex>

// External linkage, though hidden: the compiler must load the pointer on
// each call rather than fold in what its initialiser gives.
extern const AnchorClass* anchorPlainGlobalInstance;

namespace {

// Kept out of line and opaque to the compiler, so that the objects are made
// at run time, as a metaclass is, and the statics need their guards.
[[gnu::noinline]] AnchorClass* MakeAnchorClass(const char* name) { return new AnchorClass{name}; }

const AnchorClass* LocalStaticInstance() {
  static const AnchorClass* const instance = MakeAnchorClass("AnchorLocalStatic");
  return instance;
}

std::once_flag callOnceFlag;
const AnchorClass* callOnceInstance = nullptr;

const AnchorClass* CallOnceInstance() {
  std::call_once(callOnceFlag, [] { callOnceInstance = MakeAnchorClass("AnchorCallOnce"); });
  return callOnceInstance;
}

std::atomic<long> sharedCounter{0};

}  // namespace

const AnchorClass* anchorPlainGlobalInstance = MakeAnchorClass("AnchorPlainGlobal");

const AnchorClass* AnchorPlainGlobal() { return anchorPlainGlobalInstance; }

const char* AnchorPlainGlobalName() { return anchorPlainGlobalInstance->name; }

const AnchorClass* AnchorLocalStatic() { return LocalStaticInstance(); }

const char* AnchorLocalStaticName() { return LocalStaticInstance()->name; }

const AnchorClass* AnchorCallOnce() { return CallOnceInstance(); }

const char* AnchorCallOnceName() { return CallOnceInstance()->name; }

long AnchorSharedIncrement() { return sharedCounter.fetch_add(1, std::memory_order_relaxed) + 1; }
