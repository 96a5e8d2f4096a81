/*
 * Makes document components and links them. Every component passes through Make, which records it
 * in components_, so the order of creation is also the order of Components() and RefCounts(), and
 * in reverse that of release. The New methods add links on top of Make, and Build turns a
 * description into components in two passes, first making them all, then linking them by index.
 */
#include "QORDocument.h"

#include "QORComponentStorage.h"
#include "QORDocumentDescription.h"
#include "QORDocumentInterfaces.h"

#include <algorithm>

QORDocument::QORDocument() { QOREnsureDocumentInterfaces(); }

QORDocument::~QORDocument() {
  for (auto component = components_.rbegin(); component != components_.rend(); ++component)
    (*component)->Release();
}

template <class Component, class... Arguments>
Component* QORDocument::Make(Arguments... arguments) {
  // Room first, so that adopting cannot fail; grown geometrically, since
  // reserving one more each time would copy the whole list on every call.
  if (components_.size() == components_.capacity())
    components_.reserve(std::max<std::size_t>(16, 2 * components_.capacity()));
  // The document's components lie together, in the order made, and apart
  // from what each allocates for itself: a walk over members reads them in
  // order.
  QORComponentStorage::LayOutNextTogether();
  auto* component = new Component(arguments...);
  // No AddRef here: the list takes over the reference that the component starts with, and the
  // destructor's Release gives it back.
  components_.push_back(component);
  return component;
}

QORModelContainer* QORDocument::NewContainer(const char* className, unsigned answers) {
  return Make<QORModelContainer>(className, answers);
}

QORModelContainer* QORDocument::NewMember(QORModelContainer& compound, const char* className,
                                          unsigned answers) {
  QORModelContainer* member = NewContainer(className, answers);
  // The member is the document's by now, so if AddMember raises while its list grows, the
  // component is still released with the document.
  compound.AddMember(member);
  member->SetParent(&compound);
  return member;
}

QORModelFeature* QORDocument::NewFeature(QORModelContainer* owner, const char* className) {
  auto* feature = Make<QORModelFeature>(static_cast<QORBaseUnknown*>(owner), className);
  if (owner) owner->AddMember(feature);
  return feature;
}

QORModelObject* QORDocument::NewObject(const char* className) {
  return Make<QORModelObject>(className);
}

std::vector<QORBaseUnknown*> QORDocument::Build(const QORDocumentDescription& description) {
  using Kind = QORDocumentDescription::Component::Kind;
  constexpr int kNone = QORDocumentDescription::kNone;
  // Also what allows made[link] below to go without a range check of its own.
  description.CheckLinks();
  const std::vector<QORDocumentDescription::Component>& described = description.Components();

  // All components first, since a link may point forward.
  std::vector<QORBaseUnknown*> made;
  made.reserve(described.size());
  for (const QORDocumentDescription::Component& component : described) {
    const char* const className = component.className.c_str();
    switch (component.kind) {
      case Kind::Container: {
        QORModelContainer* container = NewContainer(className, component.answers);
        container->SetClipSource(component.clipSource);
        container->SetLoadState(component.loadState);
        made.push_back(container);
        break;
      }
      case Kind::Feature:
        // The owner is left for the second pass. Given here, it would make NewFeature list the
        // feature, and the members loop below would then list it again.
        made.push_back(NewFeature(nullptr, className));
        break;
      case Kind::Object:
        made.push_back(NewObject(className));
        break;
    }
  }
  // Links count from the start of the description, not of the document: if the document already
  // holds 3 components, link 0 gives made[0], which is Components()[3].
  auto pointer = [&made](int link) { return link == kNone ? nullptr : made[link]; };
  for (std::size_t index = 0; index < described.size(); ++index) {
    const QORDocumentDescription::Component& component = described[index];
    switch (component.kind) {
      case Kind::Container: {
        // The cast holds because both passes walk the same list and switch on the same kind, so
        // made[index] came from NewContainer.
        auto* container = static_cast<QORModelContainer*>(made[index]);
        // Listings come from members alone: a feature that names this container as owner, but is
        // missing from its members, stays unlisted.
        for (int member : component.members) container->AddMember(pointer(member));
        container->SetParent(pointer(component.parent));
        break;
      }
      case Kind::Feature:
        static_cast<QORModelFeature*>(made[index])->SetOwner(pointer(component.owner));
        break;
      case Kind::Object:
        break;
    }
  }
  return made;
}

std::vector<ULONG> QORDocument::RefCounts() const {
  std::vector<ULONG> counts;
  counts.reserve(components_.size());
  for (const QORBaseUnknown* component : components_) counts.push_back(component->GetRefCount());
  return counts;
}
