#ifndef QORDocument_h
#define QORDocument_h

#include "QORBaseUnknown.h"
#include "QORModelContainer.h"
#include "QORModelFeature.h"
#include "QORModelObject.h"
#include "QORPlatformExport.h"

#include <vector>

class QORDocumentDescription;

// An in-memory document: it makes the components of the document model and
// owns them. Each component is made with one reference, the document's;
// links between components are borrowed, so the model has no reference
// cycles, and at rest every component's count is 1. Destroying the document
// gives back its reference on each component, the newest first; a component
// that somebody still holds outlives it, with dangling links.
//
//   QORDocument document;
//   QORModelContainer* compound = document.NewContainer("QORCompoundCont");
//   QORModelContainer* part = document.NewMember(*compound, "QORPrtCont");
//   QORModelContainer* layout = document.NewMember(*compound, "QOR2DLCont");
//   QORModelFeature* feature = document.NewFeature(part);
//
// Build on one thread; once built, the document may be used from several.
class QOR_PLATFORM_API QORDocument {
public:
  // Makes sure that the platform's document interfaces (QORIContainer,
  // QORISpecObject, QORIAscendant, QORIPersistStorage) are in the dictionary.
  QORDocument();
  ~QORDocument();
  QORDocument(const QORDocument&) = delete;
  QORDocument& operator=(const QORDocument&) = delete;

  // A container of class `className`, member of nothing, without parent.
  QORModelContainer* NewContainer(const char* className,
                                  unsigned answers = QORModelContainer::AnswersAll);
  // A container of class `className`, listed after the members of
  // `compound` so far, with `compound` as its parent.
  QORModelContainer* NewMember(QORModelContainer& compound, const char* className,
                               unsigned answers = QORModelContainer::AnswersAll);
  // A feature held by `owner` (null for none) and, when there is one, listed
  // after the owner's members so far.
  QORModelFeature* NewFeature(QORModelContainer* owner, const char* className = "QORModelFeature");
  // A component that answers nothing but the base interfaces.
  QORModelObject* NewObject(const char* className = "QORModelObject");

  // Makes the components of `description` in its order, with their links,
  // and gives them in that order. Raises std::out_of_range, having made
  // nothing, when a link names no component of the description.
  std::vector<QORBaseUnknown*> Build(const QORDocumentDescription& description);

  // Every component made, in the order made.
  const std::vector<QORBaseUnknown*>& Components() const { return components_; }
  // The reference count of each component, in the order of Components().
  std::vector<ULONG> RefCounts() const;

private:
  template <class Component, class... Arguments>
  Component* Make(Arguments... arguments);

  std::vector<QORBaseUnknown*> components_;
};

#endif
