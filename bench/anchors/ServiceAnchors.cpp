/*
 * Finds the layout container among a compound's members, and asks whether the one reached from a
 * context object is loaded. AnchorIs2DLContLoadedByHand climbs from the context to its owning
 * container, then to that container's parent, hands the parent to AnchorCompoundContractByHand and
 * queries the storage interface of what comes back. Classes are looked up by name on each call and
 * compared by pointer, so a member matches only when its metaclass is that very object.
 */
#include "ServiceAnchors.h"

#include "QORBaseUnknown_var.h"
#include "QORDictionary.h"
#include "QORIAscendant.h"
#include "QORIContainer.h"
#include "QORIPersistStorage.h"
#include "QORISpecObject.h"
#include "QORMetaClass.h"
#include "QORModelContainer.h"
#include "QORSequenceOfBaseUnknown.h"
#include "QORSpecIsClipSource.h"

namespace {

// The services test handles for null through the platform, as here.
bool IsNull(const QORBaseUnknown* pointer) {
  return QORBaseUnknown_var::equal_to(pointer, nullptr) != 0;
}

}  // namespace

HRESULT AnchorCompoundContractByHand(QORIContainer* compound, QORIContainer** layout) {
  QORIContainer_var compoundHandle(compound);
  // This exit leaves `*layout` unwritten, so a caller must set its pointer to null beforehand if
  // it reads it after a failure.
  if (QORSpecIsClipSource(compoundHandle)) return E_FAIL;
  QORIContainer_var result;
  _SEQUENCE_QORBaseUnknown_ptr members;
  QORMetaClass* const layoutClass = QueryMetaObject("QOR2DLCont");
  const int count = compoundHandle->ListMembersByInterface(QORIContainer::ClassName(), members);
  HRESULT code = E_FAIL;
  for (int index = 0; index < count; ++index) {
    QORBaseUnknown* const entry = members[index];
    if (!entry) continue;
    // No break after a match: the last one wins, and every non-null entry still reaches its
    // Release. With two layouts at indexes 1 and 3, the one at 3 is returned.
    if (entry->GetImpl(0)->GetMetaObject() == layoutClass) {
      result = entry;
      code = S_OK;
    }
    entry->Release();
  }
  QORIContainer* found = nullptr;
  // The code is set by the class test and the pointer by the cast to QORIContainer, so S_OK can
  // come with a null layout if that cast fails.
  if (!IsNull(result)) {
    result->AddRef();
    found = result;
  }
  *layout = found;
  return code;
}

int AnchorTouchEachMember(const QORModelContainer& compound) {
  const QORMetaClass* const layoutClass = QueryMetaObject("QOR2DLCont");
  // A null member adds 0: null, a layout and a part give 1.
  int matches = 0;
  for (const QORBaseUnknown* member : compound.Members())
    matches += member && member->GetMetaObject() == layoutClass;
  return matches;
}

HRESULT AnchorCompoundHandLoop(QORModelContainer& compound, QORIContainer** layout) {
  QORIContainer_var compoundHandle(&compound);
  if (QORSpecIsClipSource(compoundHandle)) return E_FAIL;
  QORMetaClass* const layoutClass = QueryMetaObject("QOR2DLCont");
  QORIContainer_var result;
  HRESULT code = E_FAIL;
  for (QORBaseUnknown* member : compound.Members()) {
    void* answer = nullptr;
    // A refused cast leaves nothing to release, so skipping the member keeps the references
    // balanced.
    if (!member || member->QueryInterface(IID_QORIContainer, &answer) != S_OK) continue;
    auto* const entry = static_cast<QORBaseUnknown*>(answer);
    if (entry->GetImpl(0)->GetMetaObject() == layoutClass) {
      result = entry;
      code = S_OK;
    }
    entry->Release();
  }
  QORIContainer* found = nullptr;
  if (!IsNull(result)) {
    result->AddRef();
    found = result;
  }
  *layout = found;
  return code;
}

HRESULT AnchorIs2DLContLoadedByHand(QORBaseUnknown* context) {
  QORMetaClass* const partClass = QueryMetaObject("QORPrtCont");
  {
    // This block's handles end with it; the lookup below builds its own again.
    QORISpecObject_var specObject(context);
    if (IsNull(specObject)) return E_UNEXPECTED;
    QORIContainer_var owner = specObject->GetOwningContainer();
    if (QORSpecIsClipSource(owner)) return E_FAIL;
    if (owner->GetImpl(0)->GetMetaObject() != partClass) return E_UNEXPECTED;
  }

  // The context lookup, with the compound lookup inside it.
  QORIContainer* found = nullptr;
  {
    QORISpecObject_var specObject(context);
    if (IsNull(specObject)) return E_UNEXPECTED;
    QORIContainer_var owner = specObject->GetOwningContainer();
    if (IsNull(owner) || QORSpecIsClipSource(owner)) return E_UNEXPECTED;
    QORIAscendant_var ascendant(owner);
    if (IsNull(ascendant)) return E_UNEXPECTED;
    QORIContainer_var compound(ascendant->GetParent());
    if (IsNull(compound)) return E_UNEXPECTED;

    if (AnchorCompoundContractByHand(compound, &found) != S_OK || !found) return E_FAIL;
  }

  // The container's reference is given back before the storage handle's,
  // as the service gives them back.
  QORIPersistStorage_var storage(found);
  HRESULT code = E_UNEXPECTED;
  if (!IsNull(storage)) {
    const HRESULT state = storage->IsLoaded();
    // S_OK (0) and S_FALSE (1) pass through; a negative code becomes E_UNEXPECTED.
    if (state >= 0) code = state;
  }
  found->Release();
  return code;
}
