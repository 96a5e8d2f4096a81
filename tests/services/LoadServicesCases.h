#ifndef LoadServicesCases_h
#define LoadServicesCases_h

// The situations that the tests of QOR2DLLoadServices run, as one table:
// what each one sets up, which service it calls, and what must come out.

#include "QORDocument.h"
#include "QORDocumentDescription.h"
#include "QORIContainer.h"
#include "QORLayoutScene.h"
#include "QORLayoutServiceCall.h"
#include "QORPlatformTesting.h"
#include "QORResult.h"

#include <deque>
#include <ostream>
#include <string>
#include <vector>

// An index that stands for a null pointer.
inline constexpr int kNone = QORDocumentDescription::kNone;

// The document that a case calls on, described: the layout scene (compound
// container with a part container and the 2D-layout container as members, a
// feature in the part container), which each case changes or adds to.
struct Situation {
  QORDocumentDescription document = QORLayoutSceneDescription();
  // The container that an S_OK hands out: the scene's 2D-layout container
  // unless the case says otherwise.
  int expected = QORLayoutScene::Layout;
};

// What the out-parameter holds afterwards.
enum class Out {
  Untouched,  // QORUnsetContainer(), the caller's value (also: no out-parameter given)
  Null,
  Expected,  // the situation's expected container, with one reference for the caller
};

struct Case {
  const char* name;
  QORLayoutServiceCall call;
  // Describes the situation and gives the service's first argument: the
  // index of a component, or kNone.
  int (*arrange)(Situation&);
  HRESULT result;
  const char* report;  // the exact report line, or null for none
  Out out;
};

const std::vector<Case>& LoadServicesCases();

// The platform operations on the services' paths, where faults are injected.
inline constexpr QORTesting::Operation kServiceOperations[] = {
    QORTesting::Operation::ListMembers,
    QORTesting::Operation::ContainerClassName,
    QORTesting::Operation::GetOwningContainer,
    QORTesting::Operation::GetParent,
    QORTesting::Operation::IsLoaded,
    QORTesting::Operation::IsClipSource,
    QORTesting::Operation::QueryInterface,
    QORTesting::Operation::AddRef,
    QORTesting::Operation::GetImpl,
    QORTesting::Operation::GetMetaObject,
    QORTesting::Operation::QueryMetaObject,
};

// Names the case in test output, with its document and argument.
void PrintTo(const Case& c, std::ostream* stream);

// Makes `call` to the linked module on `argument`, with `out` as
// out-parameter where the call passes one.
HRESULT CallService(QORLayoutServiceCall call, QORBaseUnknown* argument, QORIContainer** out);

// Gives back the reference that a container in `out` carries, whatever the
// case expected, so that a wrong answer fails the checks rather than the
// process; leaves null and QORUnsetContainer() alone.
void ReleaseOut(QORIContainer* out);

// A platform call as the tests and the reference model write it: the
// operation's name, the component it concerns ("#3", or "-" for none) and
// its arguments.
std::string CallLine(QORTesting::Operation operation, int component, const std::string& detail);

// The platform calls that a service call made, a line each, in the shape of
// the reference model's (CallLine): each object is named as the component of
// `components` that it is or extends. The report routine's one reading of
// the development stage, at the process's first report whichever call makes
// it, is no step of the services and is left out.
std::vector<std::string> ServiceCallLines(const std::vector<QORBaseUnknown*>& components,
                                          const std::vector<QORTesting::Call>& calls);

// A case's situation, described and then built into a document of its own.
struct ArrangedCase {
  explicit ArrangedCase(const Case& c);
  ArrangedCase(const ArrangedCase&) = delete;
  ArrangedCase& operator=(const ArrangedCase&) = delete;

  const Case& c;
  Situation situation;
  int argumentIndex;  // as the case gives it
  QORDocument document;
  QORBaseUnknown* argument;  // null for kNone
  QORIContainer* expected;   // the situation's expected container, built
};

// Every case arranged in a situation of its own, for calls from several
// threads at once: arranged on one thread, then only called.
class PreparedCases {
public:
  PreparedCases();
  PreparedCases(const PreparedCases&) = delete;
  PreparedCases& operator=(const PreparedCases&) = delete;

  // Calls every case once, in table order; gives the number of calls whose
  // result or out-parameter was not the case's. The caller's reference on a
  // container handed out is given back.
  int CallEach() const;
  // The reference counts of every situation's components.
  std::vector<std::vector<ULONG>> RefCounts() const;
  // The report lines that one CallEach writes, in order.
  const std::vector<const char*>& Reports() const { return reports_; }
  // The lines of `text`, which must each be one of Reports(), whole with its
  // newline; any other line is given in `strays`.
  std::size_t CountReportLines(const std::string& text, std::vector<std::string>& strays) const;

private:
  std::deque<ArrangedCase> arranged_;  // a deque, since a document does not move
  std::vector<const char*> reports_;
};

#endif
