#ifndef QORDocumentDescription_h
#define QORDocumentDescription_h

#include "QORModelContainer.h"
#include "QORPlatformExport.h"
#include "QORResult.h"

#include <string>
#include <vector>

// A document as plain data: its components in the order they are to be
// made, each with what it answers and, by index, what it links to.
// QORDocument::Build makes it. A description can be printed, compared and
// reasoned about without asking a component: tests state their documents
// this way, a fuzzer decodes its input into one, and a reference model reads
// one to work out what a call must give.
//
// The additions mirror QORDocument's, so a document reads the same written
// either way:
//
//   QORDocumentDescription drawing;
//   const int compound = drawing.NewContainer("QORCompoundCont");
//   const int part = drawing.NewMember(compound, "QORPrtCont");
//   drawing.NewMember(compound, "QOR2DLCont");
//   drawing.NewFeature(part);
//
// Links may point forward and may form cycles. The additions check the
// links they are given; Build checks every link, those set directly too.
class QOR_PLATFORM_API QORDocumentDescription {
public:
  // An index that stands for a null pointer.
  static constexpr int kNone = -1;

  struct Component {
    enum class Kind { Container, Feature, Object };

    Kind kind = Kind::Object;
    std::string className;  // the implementation class
    std::string name;       // what reports call it; may be empty
    // Containers only: see QORModelContainer.
    unsigned answers = QORModelContainer::AnswersAll;
    bool clipSource = false;
    HRESULT loadState = S_OK;
    std::vector<int> members;  // in listing order; kNone for a null entry
    int parent = kNone;        // any component
    // Features only: any component.
    int owner = kNone;
  };

  // Each gives the new component's index.
  // A container of class `className`, member of nothing, without parent.
  int NewContainer(std::string className, unsigned answers = QORModelContainer::AnswersAll);
  // A container listed after the members of `compound` so far, with
  // `compound` as its parent.
  int NewMember(int compound, std::string className,
                unsigned answers = QORModelContainer::AnswersAll);
  // A feature held by `owner` (kNone for none) and, when there is one,
  // listed after the owner's members so far.
  int NewFeature(int owner, std::string className = "QORModelFeature");
  // A component that answers nothing but the base interfaces.
  int NewObject(std::string className = "QORModelObject");
  // Lists `member` (kNone for a null entry) after the members of
  // `container` so far, as QORModelContainer::AddMember does.
  void AddMember(int container, int member);

  const std::vector<Component>& Components() const { return components_; }
  // Raise std::out_of_range for an index that names no component, as the
  // additions do for a link.
  Component& operator[](int index);
  const Component& operator[](int index) const;

  // Raises std::out_of_range when a link names no component.
  void CheckLinks() const;

  // The index of the component named `name`; kNone when there is none.
  int IndexOf(const std::string& name) const;

  // The description in words, a line per component, each line starting with
  // `indent`:
  //   #0 compound: container QORCompoundCont members {#1, null} parent null
  //   #1 feature QORModelFeature owner #0
  // A container shows "no-ascendant", "no-persist-storage", "clip-source"
  // and "loadState=<code>" where it differs from the defaults.
  std::string Text(const std::string& indent = "") const;

private:
  void CheckIndex(int index) const;
  void CheckLink(int link) const;  // kNone passes
  int Add(Component component);

  std::vector<Component> components_;
};

#endif
