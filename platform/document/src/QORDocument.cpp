#include "QORDocument.h"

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
  auto* component = new Component(arguments...);
  components_.push_back(component);
  return component;
}

QORModelContainer* QORDocument::NewContainer(const char* className, unsigned answers) {
  return Make<QORModelContainer>(className, answers);
}

QORModelContainer* QORDocument::NewMember(QORModelContainer& compound, const char* className,
                                          unsigned answers) {
  QORModelContainer* member = NewContainer(className, answers);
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

std::vector<ULONG> QORDocument::RefCounts() const {
  std::vector<ULONG> counts;
  counts.reserve(components_.size());
  for (const QORBaseUnknown* component : components_) counts.push_back(component->GetRefCount());
  return counts;
}
