/*
 * Implements a document container that lists its members by interface and can also report its
 * parent and load state. The container answers QORIContainer itself, while the constructor's bit
 * mask decides which of the two extensions it gets; these refer back to the container and read its
 * state at each call. A listing turns the interface name into an identifier, queries the members
 * in the order they were added and passes the references gained to the caller.
 */
#include "QORModelContainer.h"

#include "QORDictionary.h"
#include "QORIAscendant.h"
#include "QORIPersistStorage.h"
#include "QORImplementationClass.h"
#include "QORMetaClass.h"
#include "QORSequenceOfBaseUnknown.h"
#include "QORTrace.h"

#include <memory>

using QORTrace::Operation;

namespace {

// The container's QORIAscendant: an extension of the same component.
class ContainerAscendant final : public QORIAscendant {
public:
  explicit ContainerAscendant(const QORModelContainer& container) : container_(container) {}

  QORBaseUnknown_var GetParent() override {
    QORTrace::Enter(Operation::GetParent, this);
    return QORBaseUnknown_var(container_.Parent());
  }

private:
  const QORModelContainer& container_;
};

// The container's QORIPersistStorage: an extension of the same component.
class ContainerPersistStorage final : public QORIPersistStorage {
public:
  explicit ContainerPersistStorage(const QORModelContainer& container) : container_(container) {}

  HRESULT IsLoaded() override {
    QORTrace::Enter(Operation::IsLoaded, this);
    return container_.LoadState();
  }

private:
  const QORModelContainer& container_;
};

}  // namespace

QORModelContainer::QORModelContainer(const char* className, unsigned answers)
    : class_(QORImplementationClass(className)), answers_(answers) {
  AnswerInterface(IID_QORIContainer, this);
  if (answers_ & AnswersAscendant)
    Adopt(IID_QORIAscendant, std::make_unique<ContainerAscendant>(*this));
  if (answers_ & AnswersPersistStorage)
    Adopt(IID_QORIPersistStorage, std::make_unique<ContainerPersistStorage>(*this));
}

// The unique_ptr keeps ownership until AddExtension returns, so an exception there still frees the
// extension; release() then prevents a second deletion.
template <class Extension>
void QORModelContainer::Adopt(const GUID& iid, std::unique_ptr<Extension> extension) {
  AddExtension(iid, extension.get());  // deleted with the container from here on
  static_cast<void>(extension.release());
}

QORModelContainer::~QORModelContainer() = default;

// Nothing is filtered: a null stays as a null entry, and a member added twice is listed twice.
void QORModelContainer::AddMember(QORBaseUnknown* member) { members_.push_back(member); }

void QORModelContainer::SetClipSource(bool clipSource) {
  // Relaxed order makes the flag itself atomic but orders no other data, so a reader must not
  // infer from it that other writes are visible.
  clipSource_.store(clipSource, std::memory_order_relaxed);
}

bool QORModelContainer::IsClipSource() const { return clipSource_.load(std::memory_order_relaxed); }

void QORModelContainer::SetLoadState(HRESULT code) {
  loadState_.store(code, std::memory_order_relaxed);
}

HRESULT QORModelContainer::LoadState() const { return loadState_.load(std::memory_order_relaxed); }

int QORModelContainer::ListMembersByInterface(const char* interfaceName,
                                              _SEQUENCE_QORBaseUnknown_ptr& members) {
  QORTrace::Enter(Operation::ListMembers, this, interfaceName ? interfaceName : "");
  const QORMetaClass* metaClass = interfaceName ? QueryMetaObject(interfaceName) : nullptr;
  // A null or unregistered name leaves iid null, and the loop then appends only the null entries.
  const GUID* iid = metaClass ? metaClass->GetClassId() : nullptr;

  // Room first, so that appending cannot fail once references are taken.
  const int first = members.Size();
  // With 2 entries already in the list and members {A, null, B} of which only A answers, this
  // reserves 5, the list ends at 4 and the call returns 2.
  members.Reserve(first + static_cast<int>(members_.size()));
  try {
    for (QORBaseUnknown* member : members_) {
      if (!member) {
        members.Append(nullptr);
        continue;
      }
      void* answer = nullptr;
      if (iid && SUCCEEDED(member->QueryInterface(*iid, &answer)) && answer)
        members.Append(static_cast<QORBaseUnknown*>(answer));
    }
  } catch (...) {
    // Give back what this call took, and leave the list as it came.
    for (int index = first; index < members.Size(); ++index)
      if (QORBaseUnknown* taken = members[index]) taken->Release();
    members.Truncate(first);
    throw;
  }
  return members.Size() - first;
}

QORMetaClass* QORModelContainer::GetMetaObject() const {
  QORTrace::Enter(Operation::GetMetaObject, this);
  return class_;
}
