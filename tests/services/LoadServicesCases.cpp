/*
 * Supplies the table of layout-service situations and the code that builds, calls and checks them.
 * A case's arrange function edits a description and returns the index of the argument;
 * ArrangedCase then builds the description and turns indexes into pointers. PreparedCases keeps
 * one built situation per case and compares each answer with the table. ServiceCallLines goes the
 * other way, from recorded object addresses back to indexes, so that calls can be compared as
 * text. Arranging must be complete before the build, since the components are made from the
 * description as it stands then.
 */
#include "LoadServicesCases.h"

#include "LoadServicesReports.h"
#include "QORIAscendant.h"
#include "QORIPersistStorage.h"

#include <algorithm>
#include <map>

void PrintTo(const Case& c, std::ostream* stream) {
  // A case stores only a function, so the situation is arranged afresh here; the indexes printed
  // are those a run of the case uses.
  Situation s;
  const int argument = c.arrange(s);
  *stream << c.name << ", argument "
          << (argument == kNone ? std::string("null") : "#" + std::to_string(argument)) << ", in\n"
          << s.document.Text("  ");
}

HRESULT CallService(QORLayoutServiceCall call, QORBaseUnknown* argument, QORIContainer** out) {
  return QORCallLayoutService(QORLinkedLayoutServices(), call, argument, out);
}

void ReleaseOut(QORIContainer* out) {
  // The unset container is only a marker to compare with and carries no reference for the caller.
  if (out && out != QORUnsetContainer()) out->Release();
}

std::string CallLine(QORTesting::Operation operation, int component, const std::string& detail) {
  std::string line = QORTesting::OperationName(operation);
  // Component 3 with detail "x" gives the operation's name followed by " #3 x"; kNone gives " -",
  // and an empty detail adds no trailing blank.
  line += component == kNone ? " -" : " #" + std::to_string(component);
  if (!detail.empty()) line += " " + detail;
  return line;
}

std::vector<std::string> ServiceCallLines(const std::vector<QORBaseUnknown*>& components,
                                          const std::vector<QORTesting::Call>& calls) {
  std::map<const void*, int> index;
  for (std::size_t i = 0; i < components.size(); ++i) {
    index[components[i]] = static_cast<int>(i);
    // A call may be recorded on an extension's address instead of the component's own. Both
    // addresses therefore lead to the same index; an interface that the component does not answer
    // adds no entry.
    for (const GUID* iid : {&IID_QORIAscendant, &IID_QORIPersistStorage}) {
      void* extension = nullptr;
      if (components[i]->QueryInterface(*iid, &extension) != S_OK) continue;
      index[extension] = static_cast<int>(i);
      // Gives back the reference from QueryInterface, so that naming the calls leaves the counts
      // as they were. The address stays in the map only as a key.
      static_cast<QORBaseUnknown*>(extension)->Release();
    }
  }
  std::vector<std::string> lines;
  for (const QORTesting::Call& call : calls) {
    if (call.operation == QORTesting::Operation::GetEnv) continue;
    const auto found = index.find(call.subject);
    // The null test comes first because a call without a subject is valid and is written with "-".
    // An address outside the map also gets "-", but its detail is replaced, so that the line
    // stands out in a comparison.
    if (!call.subject || found != index.end())
      lines.push_back(CallLine(call.operation, call.subject ? found->second : kNone, call.detail));
    else
      lines.push_back(CallLine(call.operation, kNone, "on no component"));
  }
  return lines;
}

// The member order matters: situation is declared before argumentIndex, so it exists when arrange
// changes it during initialization.
ArrangedCase::ArrangedCase(const Case& c) : c(c), argumentIndex(c.arrange(situation)) {
  const std::vector<QORBaseUnknown*> made = document.Build(situation.document);
  // kNone stands for a null pointer and is no position in the list, so it is tested before at(),
  // which throws on an index out of range.
  argument = argumentIndex == kNone ? nullptr : made.at(argumentIndex);
  expected = dynamic_cast<QORModelContainer*>(made.at(situation.expected));
}

PreparedCases::PreparedCases() {
  for (const Case& c : LoadServicesCases()) {
    arranged_.emplace_back(c);
    // Reports stay in table order and repeat where cases share a line: CompoundNull and
    // CompoundNullAndOutNull each add the same one.
    if (c.report) reports_.push_back(c.report);
  }
}

int PreparedCases::CallEach() const {
  int wrong = 0;
  for (const ArrangedCase& a : arranged_) {
    // Starting each call from the marker lets an untouched out-parameter be told from one set to
    // null.
    QORIContainer* out = QORUnsetContainer();
    const HRESULT result = CallService(a.c.call, a.argument, &out);
    QORIContainer* const wanted = a.c.out == Out::Expected ? a.expected
                                  : a.c.out == Out::Null   ? nullptr
                                                           : QORUnsetContainer();
    if (result != a.c.result || out != wanted) ++wrong;
    // Released after the comparison and also for a wrong answer, so that one bad call does not
    // upset the reference counts of later rounds.
    ReleaseOut(out);
  }
  return wrong;
}

std::vector<std::vector<ULONG>> PreparedCases::RefCounts() const {
  std::vector<std::vector<ULONG>> counts;
  for (const ArrangedCase& a : arranged_) counts.push_back(a.document.RefCounts());
  return counts;
}

std::size_t PreparedCases::CountReportLines(const std::string& text,
                                            std::vector<std::string>& strays) const {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    // Text that ends without a newline gives npos, which min turns into the last position. For
    // "a\nb" the lines are "a\n" and then "b", and the count is 2. Empty text does not enter the
    // loop, so size() - 1 cannot wrap.
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
    const std::string line = text.substr(at, end + 1 - at);
    bool known = false;
    for (const char* report : reports_) known = known || line == report;
    // Strays are appended to what the caller passed in, and they count as lines too.
    if (!known) strays.push_back(line);
    at = end + 1;
  }
  return lines;
}

namespace {

using S = Situation;
// The layout scene's components.
constexpr int kCompound = QORLayoutScene::Compound;
constexpr int kPart = QORLayoutScene::Part;
constexpr int kLayout = QORLayoutScene::Layout;
constexpr int kFeature = QORLayoutScene::Feature;
constexpr unsigned kAnswersAll = QORModelContainer::AnswersAll;

// A feature in a new container of class `className`, member and child of
// the scene's compound container.
int FeatureIn(S& s, const char* className, unsigned answers = kAnswersAll) {
  // The scene's layout container stays a member of the compound container, so these cases differ
  // from the plain scene only in the feature's owner.
  return s.document.NewFeature(s.document.NewMember(kCompound, className, answers));
}

// A feature in a part container of a new compound container whose other
// members are `layout` containers (0, 1 or 2) of class "QOR2DLCont".
int FeatureBeside(S& s, int layouts, unsigned layoutAnswers = kAnswersAll) {
  // The scene's compound container already has a layout container, so a count of 0 or exactly 1
  // needs a new one.
  const int compound = s.document.NewContainer("QORCompoundCont");
  const int feature = s.document.NewFeature(s.document.NewMember(compound, "QORPrtCont"));
  // Each pass overwrites the expected index, so with two layouts the second is expected. With none
  // it keeps the scene's layout, which the cases using 0 do not compare.
  for (int i = 0; i < layouts; ++i)
    s.expected = s.document.NewMember(compound, "QOR2DLCont", layoutAnswers);
  return feature;
}

int Loaded(S& s, HRESULT state) {
  // The cases show how the state comes back: S_OK, S_FALSE and 7 are returned as they are, while
  // the negative E_FAIL becomes E_UNEXPECTED.
  s.document[kLayout].loadState = state;
  return kFeature;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so an ArrangedCase may
// keep a reference to its row. The lambdas capture nothing, which lets them convert to plain
// function pointers.
const std::vector<Case>& LoadServicesCases() {
  static const std::vector<Case> cases = {
      // Get2DLAppliContFromCompound
      {"CompoundNull", kCompoundLookup, [](S&) { return kNone; }, E_UNEXPECTED, kReportCompoundNull,
       Out::Untouched},
      {"CompoundOutNull", kCompoundLookupWithoutOut, [](S&) { return kCompound; }, E_UNEXPECTED,
       kReportCompoundNullOut, Out::Untouched},
      {"CompoundNullAndOutNull", kCompoundLookupWithoutOut, [](S&) { return kNone; }, E_UNEXPECTED,
       kReportCompoundNull, Out::Untouched},
      {"CompoundClipSource", kCompoundLookup,
       [](S& s) {
         // A clip source is refused before the out-parameter is cleared, hence Untouched here but
         // Null for a compound container without members.
         s.document[kCompound].clipSource = true;
         return kCompound;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"CompoundNoMembers", kCompoundLookup,
       [](S& s) { return s.document.NewContainer("QORCompoundCont"); }, E_FAIL, nullptr, Out::Null},
      {"CompoundNoneQualifying", kCompoundLookup,
       [](S& s) {
         // Containers of other classes, and components of class "QOR2DLCont"
         // that the listing leaves out: not containers.
         const int compound = s.document.NewContainer("QORCompoundCont");
         s.document.NewMember(compound, "QORPrtCont");
         s.document.AddMember(compound, s.document.NewObject("QOR2DLCont"));
         s.document.NewFeature(compound, "QOR2DLCont");
         s.document.NewMember(compound, "QORSketchCont");
         return compound;
       },
       E_FAIL, nullptr, Out::Null},
      {"CompoundFound", kCompoundLookup, [](S&) { return kCompound; }, S_OK, nullptr,
       Out::Expected},
      {"CompoundTwoQualifyingLastWins", kCompoundLookup,
       [](S& s) {
         s.expected = s.document.NewMember(kCompound, "QOR2DLCont");
         // A container of another class follows the expected one, so taking simply the last member
         // would give a wrong answer.
         s.document.NewMember(kCompound, "QORSketchCont");
         return kCompound;
       },
       S_OK, nullptr, Out::Expected},
      {"CompoundNullEntries", kCompoundLookup,
       [](S& s) {
         const int compound = s.document.NewContainer("QORCompoundCont");
         s.document.AddMember(compound, kNone);
         // Null entries stand on both sides, so the search must pass over them before and after
         // the match.
         s.expected = s.document.NewMember(compound, "QOR2DLCont");
         s.document.AddMember(compound, kNone);
         s.document.NewMember(compound, "QORPrtCont");
         s.document.AddMember(compound, kNone);
         return compound;
       },
       S_OK, nullptr, Out::Expected},
      {"CompoundOnlyNullEntries", kCompoundLookup,
       [](S& s) {
         const int compound = s.document.NewContainer("QORCompoundCont");
         s.document.AddMember(compound, kNone);
         s.document.AddMember(compound, kNone);
         return compound;
       },
       E_FAIL, nullptr, Out::Null},

      // Get2DLContFromApplicativeContext
      {"ContextNull", kContextLookup, [](S&) { return kNone; }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},
      {"ContextNotSpecObject", kContextLookup, [](S& s) { return s.document.NewObject(); },
       E_UNEXPECTED, kReportContextNotSpecObject, Out::Untouched},
      {"ContextNoOwningContainer", kContextLookup,
       [](S& s) {
         s.document[kFeature].owner = kNone;
         return kFeature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerNotContainer", kContextLookup,
       [](S& s) {
         const int object = s.document.NewObject();
         s.document[kFeature].owner = object;
         return kFeature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerClipSource", kContextLookup,
       [](S& s) {
         s.document[kPart].clipSource = true;
         return kFeature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerClipSourceNotAscendant", kContextLookup,
       [](S& s) {
         const int owner = s.document.NewMember(kCompound, "QORPrtCont",
                                                QORModelContainer::AnswersPersistStorage);
         // This owner is a clip source and also no ascendant. E_FAIL without a report shows that
         // the clip-source test comes first; the other order would give E_UNEXPECTED and a report.
         s.document[owner].clipSource = true;
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerNotAscendant", kContextLookup,
       [](S& s) { return FeatureIn(s, "QORPrtCont", QORModelContainer::AnswersPersistStorage); },
       E_UNEXPECTED, kReportContextNotAscendant, Out::Untouched},
      {"ContextParentMissing", kContextLookup,
       [](S& s) {
         s.document[kPart].parent = kNone;
         return kFeature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextParentNotContainer", kContextLookup,
       [](S& s) {
         const int object = s.document.NewObject();
         s.document[kPart].parent = object;
         return kFeature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextCompoundClipSource", kContextLookup,
       [](S& s) {
         // The compound lookup itself fails with E_FAIL here, but through the context it counts as
         // nothing found: S_FALSE and a null out-parameter.
         s.document[kCompound].clipSource = true;
         return kFeature;
       },
       S_FALSE, nullptr, Out::Null},
      {"ContextNoneQualifying", kContextLookup, [](S& s) { return FeatureBeside(s, 0); }, S_FALSE,
       nullptr, Out::Null},
      {"ContextFound", kContextLookup, [](S&) { return kFeature; }, S_OK, nullptr, Out::Expected},
      {"ContextTwoQualifyingLastWins", kContextLookup, [](S& s) { return FeatureBeside(s, 2); },
       S_OK, nullptr, Out::Expected},
      {"ContextFoundWithoutOut", kContextLookupWithoutOut, [](S&) { return kFeature; }, S_OK,
       nullptr, Out::Untouched},
      {"ContextNoneQualifyingWithoutOut", kContextLookupWithoutOut,
       [](S& s) { return FeatureBeside(s, 0); }, S_FALSE, nullptr, Out::Untouched},
      {"ContextNullWithoutOut", kContextLookupWithoutOut, [](S&) { return kNone; }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},

      // Is2DLContLoaded
      {"LoadStateContextNull", kLoadStateQuery, [](S&) { return kNone; }, E_UNEXPECTED,
       kReportLoadStateNull, Out::Untouched},
      {"LoadStateNotSpecObject", kLoadStateQuery, [](S& s) { return s.document.NewObject(); },
       E_UNEXPECTED, kReportLoadStateNotSpecObject, Out::Untouched},
      {"LoadStateOwnerClipSource", kLoadStateQuery,
       [](S& s) {
         s.document[kPart].clipSource = true;
         return kFeature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerClipSourceNotPartContainer", kLoadStateQuery,
       [](S& s) {
         const int owner = s.document.NewMember(kCompound, "QORSketchCont");
         // The clip-source test must also precede the class test, which alone would give S_OK with
         // a report.
         s.document[owner].clipSource = true;
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerNotPartContainer", kLoadStateQuery,
       [](S& s) { return FeatureIn(s, "QORSketchCont"); }, S_OK, kReportLoadStateNotInPart,
       Out::Untouched},
      {"LoadStateNoneQualifying", kLoadStateQuery, [](S& s) { return FeatureBeside(s, 0); }, E_FAIL,
       nullptr, Out::Untouched},
      {"LoadStateCompoundClipSource", kLoadStateQuery,
       [](S& s) {
         // The context lookup's S_FALSE has to become E_FAIL, because from this service S_FALSE
         // means found but not loaded.
         s.document[kCompound].clipSource = true;
         return kFeature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateContextLookupFails", kLoadStateQuery,
       [](S& s) {
         // A real failure of the context lookup passes through with its own code and report.
         s.document[kPart].parent = kNone;
         return kFeature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"LoadStateNoPersistentStorage", kLoadStateQuery,
       [](S& s) { return FeatureBeside(s, 1, QORModelContainer::AnswersAscendant); }, E_UNEXPECTED,
       nullptr, Out::Untouched},
      {"LoadStateLoaded", kLoadStateQuery, [](S& s) { return Loaded(s, S_OK); }, S_OK, nullptr,
       Out::Untouched},
      {"LoadStateNotLoaded", kLoadStateQuery, [](S& s) { return Loaded(s, S_FALSE); }, S_FALSE,
       nullptr, Out::Untouched},
      {"LoadStateOtherNonNegativeCode", kLoadStateQuery, [](S& s) { return Loaded(s, 7); }, 7,
       nullptr, Out::Untouched},
      {"LoadStateNegativeCode", kLoadStateQuery, [](S& s) { return Loaded(s, E_FAIL); },
       E_UNEXPECTED, nullptr, Out::Untouched},
      {"LoadStateLastQualifyingDecides", kLoadStateQuery,
       [](S& s) {
         const int layout = s.document.NewMember(kCompound, "QOR2DLCont");
         // Only the later layout container is set to S_FALSE, so the answer shows which of the two
         // was asked.
         s.document[layout].loadState = S_FALSE;
         return kFeature;
       },
       S_FALSE, nullptr, Out::Untouched},
  };
  return cases;
}
