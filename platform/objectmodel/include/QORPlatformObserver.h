#ifndef QORPlatformObserver_h
#define QORPlatformObserver_h

// The platform's one test seam: an observer that, once installed, hears of
// every call of the operations below and may make a call fail. Until one is
// installed, an operation pays one load of a pointer that nothing writes,
// and formats nothing. The platform's test control (platform/testing) is
// such an observer; production code installs none.

#include "GUID.h"
#include "QORPlatformExport.h"

// Every operation that the platform reports to its observer, the one place
// where one is declared: X(enumerator, "name as text", Logged or Counted).
// Logged operations are those that the test control keeps in its event log
// besides counting them. A new one goes last: the numbers of the others are
// part of the platform's interface to the observers already built.
#define QOR_PLATFORM_OPERATIONS(X)                                     \
  X(ModuleConstruct, "QOROMModule::QOROMModule", Logged)               \
  X(ModuleDestroy, "QOROMModule::~QOROMModule", Logged)                \
  X(RegistrationCall, "registration entry", Logged)                    \
  X(MetaClassNew, "QORMetaClass::operator new", Logged)                \
  X(MetaClassDelete, "QORMetaClass::operator delete", Logged)          \
  X(MetaClassConstruct, "QORMetaClass::QORMetaClass", Logged)          \
  X(SetFWname, "QORMetaClass::SetFWname", Logged)                      \
  X(BaseMetaObject, "QORBaseUnknown::MetaObject", Counted)             \
  X(AddDictionary, "AddDictionary", Logged)                            \
  X(FillDictionaryRegister, "QORFillDictionary::Register", Logged)     \
  X(QueryMetaObject, "QueryMetaObject", Counted)                       \
  X(GetEnv, "QORGetEnv", Logged)                                       \
  X(SysLogAbend, "QORSysLogAbend", Logged)                             \
  X(QueryInterface, "QueryInterface", Counted)                         \
  X(AddRef, "AddRef", Counted)                                         \
  X(GetImpl, "GetImpl", Counted)                                       \
  X(GetMetaObject, "GetMetaObject", Counted)                           \
  X(ObjectDelete, "QORBaseUnknown::operator delete", Counted)          \
  X(ListMembers, "QORIContainer::ListMembersByInterface", Counted)     \
  X(ContainerClassName, "QORIContainer::ClassName", Counted)           \
  X(GetOwningContainer, "QORISpecObject::GetOwningContainer", Counted) \
  X(GetParent, "QORIAscendant::GetParent", Counted)                    \
  X(IsLoaded, "QORIPersistStorage::IsLoaded", Counted)                 \
  X(IsClipSource, "QORSpecIsClipSource", Counted)                      \
  X(GuardEnter, "om_guard::om_guard", Counted)                         \
  X(GuardLeave, "om_guard::~om_guard", Counted)                        \
  X(Release, "Release", Counted)

enum class QORPlatformOperation {
#define QOR_PLATFORM_OPERATION_ENUMERATOR(enumerator, text, record) enumerator,
  QOR_PLATFORM_OPERATIONS(QOR_PLATFORM_OPERATION_ENUMERATOR)
#undef QOR_PLATFORM_OPERATION_ENUMERATOR
      Count_
};

// One argument of a reported call, passed raw: only an observer formats it.
struct QORObservedArgument {
  enum Kind { Text, Identifier, Number };
  Kind kind;
  const char* text;        // Text; may be null
  const GUID* identifier;  // Identifier; may be null
  long long number;        // Number
};

class QORPlatformObserver {
public:
  enum class Outcome { Proceed, Fail };

  // Hears of a call of `operation` as it begins, on the calling thread.
  // `subject` is the object or module concerned, if any; `arguments` are the
  // call's arguments that matter, valid during this call only. Fail makes
  // the operation report failure through its result, where it has one; an
  // exception raised here leaves the operation before it has done anything.
  // GuardEnter is heard once om_guard is held, GuardLeave while it still is;
  // for those two the result is ignored and nothing may be raised.
  virtual Outcome Enter(QORPlatformOperation operation, const void* subject,
                        const QORObservedArgument* arguments, int argumentCount) = 0;

protected:
  QORPlatformObserver() = default;
  QORPlatformObserver(const QORPlatformObserver&) = default;
  QORPlatformObserver& operator=(const QORPlatformObserver&) = default;
  ~QORPlatformObserver() = default;
};

// Installs `observer`, or none for null, and returns the one it replaces.
// The observer must stay valid as long as any thread may still be calling
// into it: in practice, install one at start-up and never remove it.
QOR_PLATFORM_API QORPlatformObserver* QORSetPlatformObserver(QORPlatformObserver* observer);

#endif
