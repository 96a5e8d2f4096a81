#include "QOR2DLLoadServices.h"

#include "QORAssertionReport.h"
#include "QORBaseUnknown.h"
#include "QORBaseUnknown_var.h"
#include "QORDictionary.h"
#include "QORIAscendant.h"
#include "QORIContainer.h"
#include "QORIPersistStorage.h"
#include "QORISpecObject.h"
#include "QORMetaClass.h"
#include "QORSequenceOfBaseUnknown.h"
#include "QORSpecIsClipSource.h"

namespace {

// Each report line carries a fixed line number per check, whatever line of
// this file the check sits on: callers and log readers match the numbers,
// so they stay as they are when the code moves.
constexpr int kLineLoadStateNullContext = 46;
constexpr int kLineLoadStateNotSpecObject = 50;
constexpr int kLineLoadStateNotInPartContainer = 54;
constexpr int kLineContextNotSpecObject = 92;
constexpr int kLineContextNoOwningContainer = 94;
constexpr int kLineContextNotAscendant = 98;
constexpr int kLineContextNoCompound = 101;
constexpr int kLineCompoundNull = 128;
constexpr int kLineCompoundNullOut = 129;

constexpr char kOnPointer[] = "ON POINTER ";
constexpr char kNullHandler[] = "NULL handler";
constexpr char kNotInPartContainer[] = "context is not in QORPrtCont";

constexpr char kLayoutClassName[] = "QOR2DLCont";
constexpr char kPartClassName[] = "QORPrtCont";

void Report(const char* kind, int line, const char* message) {
  Brenmod::ReportAssertionFailure(kind, __FILE__, line, message);
}

bool IsNull(const QORBaseUnknown* pointer) {
  return QORBaseUnknown_var::equal_to(pointer, nullptr) != 0;
}

// Gives back the references of the member list's entries that the walk has
// not released yet, when an exception leaves it; on the normal path the walk
// has released them all and this does nothing.
class UnreleasedMembers {
public:
  UnreleasedMembers(const _SEQUENCE_QORBaseUnknown_ptr& members, int count)
      : members_(members), count_(count) {}
  UnreleasedMembers(const UnreleasedMembers&) = delete;
  UnreleasedMembers& operator=(const UnreleasedMembers&) = delete;
  ~UnreleasedMembers() {
    for (int index = next_; index < count_; ++index)
      if (QORBaseUnknown* entry = members_[index]) entry->Release();
  }

  // The entries before `index` are no longer this guard's to give back.
  void DoneUpTo(int index) { next_ = index; }

private:
  const _SEQUENCE_QORBaseUnknown_ptr& members_;
  int count_;
  int next_ = 0;
};

// Releases a pointer that carries a reference when the scope ends, the
// normal way or by an exception.
class ReleaseAtExit {
public:
  explicit ReleaseAtExit(QORIContainer*& pointer) : pointer_(pointer) {}
  ReleaseAtExit(const ReleaseAtExit&) = delete;
  ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;
  ~ReleaseAtExit() {
    if (pointer_) pointer_->Release();
  }

private:
  QORIContainer*& pointer_;
};

}  // namespace

QOR2DLLoadServices& QOR2DLLoadServices::operator=(const QOR2DLLoadServices&) = default;
QOR2DLLoadServices& QOR2DLLoadServices::operator=(QOR2DLLoadServices&&) = default;

HRESULT QOR2DLLoadServices::Get2DLAppliContFromCompound(QORIContainer* compound,
                                                        QORIContainer** layout) {
  if (!compound) {
    Report(kOnPointer, kLineCompoundNull, "");
    return E_UNEXPECTED;
  }
  if (!layout) {
    Report(kOnPointer, kLineCompoundNullOut, "");
    return E_UNEXPECTED;
  }
  QORIContainer_var compoundHandle(compound);
  if (QORSpecIsClipSource(compoundHandle)) return E_FAIL;

  // The out-parameter is null from here on, but is written only on the way
  // out, so that an exception leaves the caller's value as it was.
  QORIContainer* found = nullptr;
  QORIContainer_var result;
  _SEQUENCE_QORBaseUnknown_ptr members;

  QORMetaClass* const layoutClass = QueryMetaObject(kLayoutClassName);
  const char* const interfaceName = QORIContainer::ClassName();
  const int count = compoundHandle->ListMembersByInterface(interfaceName, members);

  // Every entry carries a reference from the listing, given back once,
  // qualifying or not; the guard gives back the rest if the walk is left.
  UnreleasedMembers unreleased(members, count);
  HRESULT code = E_FAIL;
  for (int index = 0; index < count; ++index) {
    QORBaseUnknown* const entry = members[index];
    if (!entry) {
      unreleased.DoneUpTo(index + 1);
      continue;
    }
    if (entry->GetImpl(0)->GetMetaObject() == layoutClass) {
      result = entry;  // the cast; a container held from an earlier entry is given back
      code = S_OK;     // the class match alone, whatever the cast gave
    }
    unreleased.DoneUpTo(index + 1);
    entry->Release();
  }

  if (!IsNull(result)) {
    // The caller's reference is taken before the pointer is stored, so that
    // a failing AddRef never leaves a pointer without it.
    result->AddRef();
    found = result;
  }
  *layout = found;
  return code;
}

HRESULT QOR2DLLoadServices::Get2DLContFromApplicativeContext(QORBaseUnknown* context,
                                                             QORIContainer** layout) {
  QORISpecObject_var specObject(context);
  if (IsNull(specObject)) {
    Report(kOnPointer, kLineContextNotSpecObject, kNullHandler);
    return E_UNEXPECTED;
  }
  QORIContainer_var owner = specObject->GetOwningContainer();
  if (IsNull(owner)) {
    Report(kOnPointer, kLineContextNoOwningContainer, kNullHandler);
    return E_UNEXPECTED;
  }
  if (QORSpecIsClipSource(owner)) return E_FAIL;

  QORIAscendant_var ascendant(owner);
  if (IsNull(ascendant)) {
    Report(kOnPointer, kLineContextNotAscendant, kNullHandler);
    return E_UNEXPECTED;
  }
  // The parent handle is a temporary: given back at the end of the statement.
  QORIContainer_var compound(ascendant->GetParent());
  if (IsNull(compound)) {
    Report(kOnPointer, kLineContextNoCompound, kNullHandler);
    return E_UNEXPECTED;
  }

  // Nothing can raise between the compound lookup and the hand-over of its
  // reference, so the local pointer needs no guard.
  QORIContainer* found = nullptr;
  if (Get2DLAppliContFromCompound(compound, &found) == S_OK) {
    if (layout)
      *layout = found;
    else if (found)
      found->Release();
    return S_OK;
  }
  if (layout) *layout = nullptr;
  return S_FALSE;
}

HRESULT QOR2DLLoadServices::Is2DLContLoaded(QORBaseUnknown* context) {
  if (!context) {
    Report(kOnPointer, kLineLoadStateNullContext, "");
    return E_UNEXPECTED;
  }
  QORMetaClass* const partClass = QueryMetaObject(kPartClassName);
  {
    QORISpecObject_var specObject(context);
    if (IsNull(specObject)) {
      Report(kOnPointer, kLineLoadStateNotSpecObject, kNullHandler);
      return E_UNEXPECTED;
    }
    // Not tested for null: a missing owner raises the null-handle error below.
    QORIContainer_var owner = specObject->GetOwningContainer();
    if (QORSpecIsClipSource(owner)) return E_FAIL;
    if (owner->GetImpl(0)->GetMetaObject() != partClass)
      Report(nullptr, kLineLoadStateNotInPartContainer, kNotInPartContainer);
  }  // the owning-container and QORISpecObject handles are given back here

  // Declared first so that it is given back last, after the local container.
  QORIPersistStorage_var storage;
  QORIContainer* found = nullptr;
  const HRESULT lookup = Get2DLContFromApplicativeContext(context, &found);
  // The local container's reference is given back also when the cast or
  // IsLoaded raises.
  ReleaseAtExit releaseFound(found);

  if (lookup == S_FALSE) return E_FAIL;
  if (lookup != S_OK) return E_UNEXPECTED;
  storage = found;
  if (IsNull(storage)) return E_UNEXPECTED;
  const HRESULT state = storage->IsLoaded();
  return state >= 0 ? state : E_UNEXPECTED;
}
