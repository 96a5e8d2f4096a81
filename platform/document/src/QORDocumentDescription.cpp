/*
 * Holds the components in one vector and links them by position. No method removes or reorders
 * components, so an index given by an addition stays good. The additions check their links before
 * they change anything, so a bad index leaves the description as it was, while fields set through
 * operator[] go unchecked until CheckLinks runs.
 */
#include "QORDocumentDescription.h"

#include <stdexcept>
#include <utility>

namespace {

std::string IndexText(int index) {
  // Other negative values are printed as they stand, -2 as "#-2", so Text can also show a
  // description that CheckLinks would refuse.
  return index == QORDocumentDescription::kNone ? "null" : "#" + std::to_string(index);
}

}  // namespace

void QORDocumentDescription::CheckIndex(int index) const {
  // With 3 components, 0 to 2 pass while 3 and -1 raise. kNone is -1, so it fails here and passes
  // only through CheckLink.
  if (index < 0 || static_cast<std::size_t>(index) >= components_.size())
    throw std::out_of_range("no component #" + std::to_string(index) + " in the description");
}

void QORDocumentDescription::CheckLink(int link) const {
  if (link != kNone) CheckIndex(link);
}

// Looks at all three link fields whatever the kind, so a bad owner on a container raises too,
// although Build would not read it.
void QORDocumentDescription::CheckLinks() const {
  for (const Component& component : components_) {
    for (int member : component.members) CheckLink(member);
    CheckLink(component.parent);
    CheckLink(component.owner);
  }
}

// The reference points into components_, so the next addition may move the component and leave it
// dangling; index again after adding.
QORDocumentDescription::Component& QORDocumentDescription::operator[](int index) {
  CheckIndex(index);
  return components_[static_cast<std::size_t>(index)];
}

const QORDocumentDescription::Component& QORDocumentDescription::operator[](int index) const {
  CheckIndex(index);
  return components_[static_cast<std::size_t>(index)];
}

int QORDocumentDescription::Add(Component component) {
  components_.push_back(std::move(component));
  return static_cast<int>(components_.size()) - 1;
}

int QORDocumentDescription::NewContainer(std::string className, unsigned answers) {
  Component container;
  container.kind = Component::Kind::Container;
  container.className = std::move(className);
  container.answers = answers;
  return Add(std::move(container));
}

int QORDocumentDescription::NewMember(int compound, std::string className, unsigned answers) {
  CheckIndex(compound);
  // The append may move the compound's component, which is why it is looked up by index again
  // afterwards instead of being held by reference.
  const int member = NewContainer(std::move(className), answers);
  (*this)[compound].members.push_back(member);
  (*this)[member].parent = compound;
  return member;
}

int QORDocumentDescription::NewFeature(int owner, std::string className) {
  // Runs before the append, so a feature cannot own itself: with two components its own index will
  // be 2, and 2 still raises here.
  CheckLink(owner);
  Component feature;
  feature.kind = Component::Kind::Feature;
  feature.className = std::move(className);
  feature.owner = owner;
  const int index = Add(std::move(feature));
  if (owner != kNone) (*this)[owner].members.push_back(index);
  return index;
}

int QORDocumentDescription::NewObject(std::string className) {
  // The kind keeps its default, Object.
  Component object;
  object.className = std::move(className);
  return Add(std::move(object));
}

// Changes the listing only: the member's parent and owner stay as they are, and a member added
// twice is listed twice.
void QORDocumentDescription::AddMember(int container, int member) {
  CheckLink(member);
  (*this)[container].members.push_back(member);
}

// Names need not be unique; the first match in making order wins.
int QORDocumentDescription::IndexOf(const std::string& name) const {
  for (std::size_t index = 0; index < components_.size(); ++index)
    if (components_[index].name == name) return static_cast<int>(index);
  return kNone;
}

std::string QORDocumentDescription::Text(const std::string& indent) const {
  using Kind = Component::Kind;
  std::string text;
  for (std::size_t index = 0; index < components_.size(); ++index) {
    const Component& component = components_[index];
    text += indent + "#" + std::to_string(index) + " ";
    if (!component.name.empty()) text += component.name + ": ";
    switch (component.kind) {
      case Kind::Container:
        text += "container " + component.className;
        if ((component.answers & QORModelContainer::AnswersAscendant) == 0) text += " no-ascendant";
        if ((component.answers & QORModelContainer::AnswersPersistStorage) == 0)
          text += " no-persist-storage";
        if (component.clipSource) text += " clip-source";
        // The code is written in decimal, so S_FALSE shows as loadState=1.
        if (component.loadState != S_OK)
          text += " loadState=" + std::to_string(component.loadState);
        text += " members {";
        for (std::size_t m = 0; m < component.members.size(); ++m)
          text += (m ? ", " : "") + IndexText(component.members[m]);
        text += "} parent " + IndexText(component.parent);
        break;
      case Kind::Feature:
        text += "feature " + component.className + " owner " + IndexText(component.owner);
        break;
      case Kind::Object:
        text += "object " + component.className;
        break;
    }
    text += "\n";
  }
  return text;
}
