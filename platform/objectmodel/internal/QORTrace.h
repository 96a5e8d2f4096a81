#ifndef QORTrace_h
#define QORTrace_h

// Inside the platform: how operations report themselves to the observer
// that a test may install (QORPlatformObserver.h).

#include "GUID.h"
#include "QORPlatformObserver.h"

#include <array>
#include <atomic>
#include <type_traits>

class QORMetaClass;

namespace QORTrace {

// The name that the call sites use.
using Operation = QORPlatformOperation;

using Outcome = QORPlatformObserver::Outcome;

// The installed observer, or null. Written only by QORSetPlatformObserver;
// acquire on load, so that an observer built before it was installed is
// seen whole.
extern std::atomic<QORPlatformObserver*> installedObserver;

inline QORObservedArgument Argument(const char* text) {
  return {QORObservedArgument::Text, text, nullptr, 0};
}
inline QORObservedArgument Argument(const GUID* identifier) {
  return {QORObservedArgument::Identifier, nullptr, identifier, 0};
}
inline QORObservedArgument Argument(const GUID& identifier) { return Argument(&identifier); }
template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
QORObservedArgument Argument(Integer number) {
  return {QORObservedArgument::Number, nullptr, nullptr, static_cast<long long>(number)};
}

// The call out to the observer, kept apart so that Enter stays a load and a
// branch where it is inlined.
template <class... Arguments>
[[gnu::noinline, gnu::cold]] Outcome Notify(QORPlatformObserver* observer,
                                            QORPlatformOperation operation, const void* subject,
                                            const Arguments&... arguments) {
  const std::array<QORObservedArgument, sizeof...(Arguments)> list{{Argument(arguments)...}};
  return observer->Enter(operation, subject, list.data(), static_cast<int>(list.size()));
}

// Reports a call of `operation` about `subject` to the observer, if one is
// installed, with the arguments that describe it (texts, identifiers,
// integers), unformatted. Proceed without an observer; with one, what it
// says, or the exception it raises.
template <class... Arguments>
inline Outcome Enter(QORPlatformOperation operation, const void* subject = nullptr,
                     const Arguments&... arguments) {
  QORPlatformObserver* const observer = installedObserver.load(std::memory_order_acquire);
  if (__builtin_expect(observer == nullptr, 1)) return Outcome::Proceed;
  return Notify(observer, operation, subject, arguments...);
}

// Tells the module loader of a Register call, so that it can say which
// registration entry bound which interface.
void NoteRegistration(const GUID& iid, QORMetaClass* metaClass);

}  // namespace QORTrace

#endif
