#include "QORInterfaceDefinition.h"

#include "QORBaseUnknown.h"
#include "QORDictionary.h"
#include "om_guard.h"

#include <cstddef>
#include <new>

namespace {

// Every interface of the framework is described with the same kind.
constexpr ENUMTypeOfClass kInterfaceKind = QORTypeOfClassInterface;
constexpr char kFrameworkName[] = "Brenframe";

// QORMetaClass's own operator new, which may also yield null without raising.
// A compiler takes an allocation function declared as raising to never return
// null, and drops the caller's test of its result. Called through a volatile
// pointer, the callee is unknown to the optimiser whatever its declaration
// says, so the test stays in every build; one indirect call on a path taken
// once per interface.
void* AllocateMetaClass() {
  void* (*const volatile allocate)(std::size_t) = &QORMetaClass::operator new;
  return allocate(sizeof(QORMetaClass));
}

}  // namespace

namespace Brenmod {

QORMetaClass* QORCreateInterfaceMetaClass(std::atomic<QORMetaClass*>& cache, GUID& iid,
                                          const char* name) {
  om_guard guard;
  // Another thread may have finished the creation while this one waited.
  if (QORMetaClass* existing = cache.load(std::memory_order_acquire)) return existing;

  void* memory = AllocateMetaClass();
  if (!memory) throw std::bad_alloc();
  QORMetaClass* metaClass;
  try {
    QORMetaClass* parent = QORBaseUnknown::MetaObject();
    metaClass = ::new (memory) QORMetaClass(&iid, name, parent, nullptr, kInterfaceKind);
  } catch (...) {
    QORMetaClass::operator delete(memory);
    throw;
  }
  // From here a failure leaves the built metaclass unused rather than
  // deleted: the dictionary may already point at it.
  AddDictionary(&iid, &CLSID_QORMetaClass, name, "MetaObject", nullptr, metaClass, nullptr, nullptr,
                1, 0, 2, nullptr);
  metaClass->SetFWname(kFrameworkName);
  cache.store(metaClass, std::memory_order_release);
  return metaClass;
}

QOROMModule* QORRegisterInterface(const GUID& iid, QORMetaClass* metaClass) {
  QORFillDictionary::Register(iid, metaClass);
  return QORBrenmodModule();
}

}  // namespace Brenmod
