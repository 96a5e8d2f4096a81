#include "QORBaseUnknown.h"

#include "QORComponentStorage.h"
#include "QORDictionary.h"
#include "QORMetaClass.h"
#include "QORTrace.h"

#include <cstring>
#include <new>

using QORTrace::Operation;

GUID IID_QORBaseUnknown = {
    0x5A1B7C30, 0x0E2D, 0x4F61, {0x9C, 0x3A, 0x27, 0x41, 0xB8, 0x0D, 0x6E, 0x15}};
#if !defined(_WIN32)
GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
#endif

QORBaseUnknown::QORBaseUnknown() = default;

QORBaseUnknown::QORBaseUnknown(const QORBaseUnknown&) : IDispatch() {}

QORBaseUnknown& QORBaseUnknown::operator=(const QORBaseUnknown&) { return *this; }

QORBaseUnknown::~QORBaseUnknown() {
  if (hasFirst_ && firstOwned_) delete firstObject_;
  if (moreAnswers_)
    for (const Answer& answer : *moreAnswers_)
      if (answer.owned) delete answer.object;
}

HRESULT QORBaseUnknown::QueryInterface(const GUID& iid, void** object) {
  if (!object) return E_FAIL;
  *object = nullptr;
  // A Fail fault makes the component not answer, as if it did not have `iid`.
  if (QORTrace::Enter(Operation::QueryInterface, this, iid) == QORTrace::Outcome::Fail)
    return E_NOINTERFACE;
  if (implementation_) return implementation_->QueryInterface(iid, object);

  QORBaseUnknown* answer = nullptr;
  if (iid == IID_QORBaseUnknown || iid == IID_IUnknown)
    answer = this;
  else
    answer = FindAnswer(iid);
  if (!answer) return E_NOINTERFACE;
  AddRef();
  *object = answer;
  return S_OK;
}

// AddRef and Release are heard where the count is kept: once for a call on
// an extension, as a call on the component that it extends.
ULONG QORBaseUnknown::AddRef() {
  if (implementation_) return implementation_->AddRef();
  QORTrace::Enter(Operation::AddRef, this);
  return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG QORBaseUnknown::Release() {
  if (implementation_) return implementation_->Release();
  QORTrace::Enter(Operation::Release, this);
  // Acquire-release so that the deleting thread sees every other holder's writes.
  const ULONG remaining = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetTypeInfo(unsigned int, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetIDsOfNames(const GUID&, OLECHAR**, unsigned int, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT QORBaseUnknown::Invoke(DISPID, const GUID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                               unsigned int*) {
  return E_NOTIMPL;
}

QORBaseUnknown* QORBaseUnknown::QueryInterface(const char* interfaceName) const {
  const QORMetaClass* metaClass = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
  if (!metaClass || !metaClass->GetClassId()) return nullptr;
  void* answer = nullptr;
  const_cast<QORBaseUnknown*>(this)->QueryInterface(*metaClass->GetClassId(), &answer);
  return static_cast<QORBaseUnknown*>(answer);
}

QORMetaClass* QORBaseUnknown::GetMetaObject() const {
  QORTrace::Enter(Operation::GetMetaObject, this);
  return MetaObject();
}

const char* QORBaseUnknown::IsA() const { return GetMetaObject()->GetName(); }

int QORBaseUnknown::IsAKindOf(const char* className) const {
  return className && GetMetaObject()->IsAKindOf(className);
}

QORBaseUnknown* QORBaseUnknown::GetImpl(int) const {
  QORTrace::Enter(Operation::GetImpl, this);
  return const_cast<QORBaseUnknown*>(implementation_ ? implementation_ : this);
}

int QORBaseUnknown::IsNull() const { return 0; }

int QORBaseUnknown::IsEqual(const QORBaseUnknown* other) const {
  return other && other->GetImpl(0) == GetImpl(0);
}

HRESULT QORBaseUnknown::ChangeComponentState(ComponentState, ComponentState,
                                             const QORSysChangeComponentStateContext*) {
  return S_OK;
}

QORMetaClass* QORBaseUnknown::MetaObject() {
  QORTrace::Enter(Operation::BaseMetaObject);
  // Built once and never destroyed: metaclasses outlive every component.
  static QORMetaClass* const metaClass = [] {
    auto* created = new QORMetaClass(&IID_QORBaseUnknown, "QORBaseUnknown", nullptr, nullptr,
                                     QORTypeOfClassImplementation);
    created->SetFWname("QORPlatform");
    AddDictionary(&IID_QORBaseUnknown, &CLSID_QORMetaClass, "QORBaseUnknown", "MetaObject", nullptr,
                  created, nullptr, nullptr, 1, 0, 2, nullptr);
    QORFillDictionary::Register(IID_QORBaseUnknown, created);
    return created;
  }();
  return metaClass;
}

namespace {
// The base metaclass exists from the platform's own load on, so that its
// binding is never counted as part of some module's registration.
[[maybe_unused]] QORMetaClass* const baseMetaClassAtLoad = QORBaseUnknown::MetaObject();
}  // namespace

void* QORBaseUnknown::operator new(std::size_t size) { return QORComponentStorage::Allocate(size); }

void QORBaseUnknown::operator delete(void* memory) {
  QORTrace::Enter(Operation::ObjectDelete, memory);
  QORComponentStorage::Free(memory);
}

ULONG QORBaseUnknown::GetRefCount() const {
  if (implementation_) return implementation_->GetRefCount();
  return refCount_.load(std::memory_order_relaxed);
}

void QORBaseUnknown::AnswerInterface(const GUID& iid, QORBaseUnknown* answer) {
  AddAnswer(Answer{iid, answer, false, true});
}

void QORBaseUnknown::AddExtension(const GUID& iid, QORBaseUnknown* extension) {
  AddAnswer(Answer{iid, extension, true, true});
  extension->implementation_ = this;
}

// A later answer for an interface already answered replaces the earlier
// one, which, if owned, stays only to be deleted with the component. Added
// before the earlier one goes out of service, so that a failure to add
// leaves the component as it was.
void QORBaseUnknown::AddAnswer(const Answer& answer) {
  const bool replacesFirst = hasFirst_ && firstLive_ && firstIid_ == answer.iid;
  const std::size_t apart = moreAnswers_ ? moreAnswers_->size() : 0;
  std::size_t replaced = apart;
  for (std::size_t i = 0; i < apart; ++i)
    if ((*moreAnswers_)[i].live && (*moreAnswers_)[i].iid == answer.iid) replaced = i;

  if (!hasFirst_) {
    firstIid_ = answer.iid;
    firstObject_ = answer.object;
    firstOwned_ = answer.owned;
    firstLive_ = true;
    hasFirst_ = true;
  } else {
    if (!moreAnswers_) moreAnswers_ = std::make_unique<std::vector<Answer>>();
    moreAnswers_->push_back(answer);
  }
  if (replacesFirst)
    firstLive_ = false;
  else if (replaced < apart)
    (*moreAnswers_)[replaced].live = false;
}

// The live answer for `iid`; there is at most one, so the search stops there.
QORBaseUnknown* QORBaseUnknown::FindAnswer(const GUID& iid) const {
  if (hasFirst_ && firstLive_ && firstIid_ == iid) return firstObject_;
  if (moreAnswers_)
    for (const Answer& answer : *moreAnswers_)
      if (answer.live && answer.iid == iid) return answer.object;
  return nullptr;
}
