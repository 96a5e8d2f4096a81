#ifndef QORModelContainer_h
#define QORModelContainer_h

#include "QORIContainer.h"
#include "QORPlatformExport.h"
#include "QORResult.h"

#include <atomic>
#include <memory>
#include <vector>

class QORMetaClass;

// A container of the in-memory document model: a compound container, an
// applicative container, a part container; what it is follows from its
// implementation class, registered by name (QORImplementationClass), which
// its GetImpl(0)->GetMetaObject() gives.
//
// It answers QORIContainer with itself, and, unless told otherwise at
// construction, QORIAscendant (its parent) and QORIPersistStorage (its load
// state) through extensions of the same component. It may be marked as a
// clip source (QORSpecIsClipSource).
//
// Links to members and to the parent are borrowed: the container takes no
// reference on them, and whoever made them (a QORDocument) keeps them alive.
// Members and parent are set while the document is built, before it is
// shared between threads; the clip-source mark and the load state may be
// changed at any time from any thread.
class QOR_PLATFORM_API QORModelContainer : public QORIContainer {
public:
  // Which interfaces the container answers besides QORIContainer.
  enum Answers : unsigned {
    AnswersContainerOnly = 0,
    AnswersAscendant = 1u << 0,
    AnswersPersistStorage = 1u << 1,
    AnswersAll = AnswersAscendant | AnswersPersistStorage,
  };

  explicit QORModelContainer(const char* className, unsigned answers = AnswersAll);
  ~QORModelContainer() override;

  // Adds `member` (null allowed: the listing then holds a null entry) after
  // the members added so far: the listing order is the order of these calls.
  void AddMember(QORBaseUnknown* member);
  const std::vector<QORBaseUnknown*>& Members() const { return members_; }

  // What QORIAscendant::GetParent gives; null at first.
  void SetParent(QORBaseUnknown* parent) { parent_ = parent; }
  QORBaseUnknown* Parent() const { return parent_; }

  // Not a clip source at first.
  void SetClipSource(bool clipSource);
  bool IsClipSource() const;

  // What QORIPersistStorage::IsLoaded returns, any code, negative ones
  // included; S_OK (loaded) at first.
  void SetLoadState(HRESULT code);
  HRESULT LoadState() const;

  bool AnswersAscendantInterface() const { return (answers_ & AnswersAscendant) != 0; }
  bool AnswersPersistStorageInterface() const { return (answers_ & AnswersPersistStorage) != 0; }

  // See QORIContainer. Traced as ListMembers; looks the interface up with
  // QueryMetaObject and asks each member with QueryInterface.
  int ListMembersByInterface(const char* interfaceName,
                             _SEQUENCE_QORBaseUnknown_ptr& members) override;
  // The implementation class. Traced as GetMetaObject.
  QORMetaClass* GetMetaObject() const override;

private:
  template <class Extension>
  void Adopt(const GUID& iid, std::unique_ptr<Extension> extension);

  QORMetaClass* class_;
  unsigned answers_;
  std::vector<QORBaseUnknown*> members_;
  QORBaseUnknown* parent_ = nullptr;
  std::atomic<bool> clipSource_{false};
  std::atomic<HRESULT> loadState_{S_OK};
};

#endif
