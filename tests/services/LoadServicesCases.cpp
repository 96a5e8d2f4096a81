#include "LoadServicesCases.h"

#include "LoadServicesReports.h"

#include <algorithm>

Situation::Situation() : scene(QORBuildLayoutScene(document)), expected(scene.layout) {}

HRESULT CallService(QORLayoutServiceCall call, QORBaseUnknown* argument, QORIContainer** out) {
  return QORCallLayoutService(QORLinkedLayoutServices(), call, argument, out);
}

PreparedCases::PreparedCases() : situations_(LoadServicesCases().size()) {
  for (std::size_t i = 0; i < situations_.size(); ++i) {
    const Case& c = LoadServicesCases()[i];
    prepared_.push_back({&c, c.arrange(situations_[i]), situations_[i].expected});
    if (c.report) reports_.push_back(c.report);
  }
}

int PreparedCases::CallEach() const {
  int wrong = 0;
  for (const Prepared& p : prepared_) {
    QORIContainer* out = QORUnsetContainer();
    const HRESULT result = CallService(p.c->call, p.argument, &out);
    QORIContainer* const wanted = p.c->out == Out::Expected ? p.expected
                                  : p.c->out == Out::Null   ? nullptr
                                                            : QORUnsetContainer();
    if (result != p.c->result || out != wanted) ++wrong;
    if (p.c->out == Out::Expected && out) out->Release();
  }
  return wrong;
}

std::vector<std::vector<ULONG>> PreparedCases::RefCounts() const {
  std::vector<std::vector<ULONG>> counts;
  for (const Situation& s : situations_) counts.push_back(s.document.RefCounts());
  return counts;
}

std::size_t PreparedCases::CountReportLines(const std::string& text,
                                            std::vector<std::string>& strays) const {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
    const std::string line = text.substr(at, end + 1 - at);
    bool known = false;
    for (const char* report : reports_) known = known || line == report;
    if (!known) strays.push_back(line);
    at = end + 1;
  }
  return lines;
}

namespace {

using S = Situation;

// A feature in a new container of class `className`, member and child of
// the scene's compound container.
QORBaseUnknown* FeatureIn(S& s, const char* className,
                          unsigned answers = QORModelContainer::AnswersAll) {
  return s.document.NewFeature(s.document.NewMember(*s.scene.compound, className, answers));
}

// A feature in a part container of a new compound container whose other
// members are `layout` containers (0, 1 or 2) of class "QOR2DLCont".
QORBaseUnknown* FeatureBeside(S& s, int layouts,
                              unsigned layoutAnswers = QORModelContainer::AnswersAll) {
  QORModelContainer* compound = s.document.NewContainer("QORCompoundCont");
  QORModelFeature* feature = s.document.NewFeature(s.document.NewMember(*compound, "QORPrtCont"));
  for (int i = 0; i < layouts; ++i)
    s.expected = s.document.NewMember(*compound, "QOR2DLCont", layoutAnswers);
  return feature;
}

QORBaseUnknown* Loaded(S& s, HRESULT state) {
  s.scene.layout->SetLoadState(state);
  return s.scene.feature;
}

}  // namespace

const std::vector<Case>& LoadServicesCases() {
  static const std::vector<Case> cases = {
      // Get2DLAppliContFromCompound
      {"CompoundNull", kCompoundLookup, [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED,
       kReportCompoundNull, Out::Untouched},
      {"CompoundOutNull", kCompoundLookupWithoutOut,
       [](S& s) -> QORBaseUnknown* { return s.scene.compound; }, E_UNEXPECTED,
       kReportCompoundNullOut, Out::Untouched},
      {"CompoundNullAndOutNull", kCompoundLookupWithoutOut,
       [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED, kReportCompoundNull,
       Out::Untouched},
      {"CompoundClipSource", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.compound;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"CompoundNoMembers", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* { return s.document.NewContainer("QORCompoundCont"); }, E_FAIL,
       nullptr, Out::Null},
      {"CompoundNoneQualifying", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* {
         // Containers of other classes, and components of class "QOR2DLCont"
         // that the listing leaves out: not containers.
         QORModelContainer* compound = s.document.NewContainer("QORCompoundCont");
         s.document.NewMember(*compound, "QORPrtCont");
         compound->AddMember(s.document.NewObject("QOR2DLCont"));
         s.document.NewFeature(compound, "QOR2DLCont");
         s.document.NewMember(*compound, "QORSketchCont");
         return compound;
       },
       E_FAIL, nullptr, Out::Null},
      {"CompoundFound", kCompoundLookup, [](S& s) -> QORBaseUnknown* { return s.scene.compound; },
       S_OK, nullptr, Out::Expected},
      {"CompoundTwoQualifyingLastWins", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* {
         s.expected = s.document.NewMember(*s.scene.compound, "QOR2DLCont");
         s.document.NewMember(*s.scene.compound, "QORSketchCont");
         return s.scene.compound;
       },
       S_OK, nullptr, Out::Expected},
      {"CompoundNullEntries", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* compound = s.document.NewContainer("QORCompoundCont");
         compound->AddMember(nullptr);
         s.expected = s.document.NewMember(*compound, "QOR2DLCont");
         compound->AddMember(nullptr);
         s.document.NewMember(*compound, "QORPrtCont");
         compound->AddMember(nullptr);
         return compound;
       },
       S_OK, nullptr, Out::Expected},
      {"CompoundOnlyNullEntries", kCompoundLookup,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* compound = s.document.NewContainer("QORCompoundCont");
         compound->AddMember(nullptr);
         compound->AddMember(nullptr);
         return compound;
       },
       E_FAIL, nullptr, Out::Null},

      // Get2DLContFromApplicativeContext
      {"ContextNull", kContextLookup, [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},
      {"ContextNotSpecObject", kContextLookup,
       [](S& s) -> QORBaseUnknown* { return s.document.NewObject(); }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},
      {"ContextNoOwningContainer", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.feature->SetOwner(nullptr);
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerNotContainer", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.feature->SetOwner(s.document.NewObject());
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerClipSource", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerClipSourceNotAscendant", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* owner = s.document.NewMember(*s.scene.compound, "QORPrtCont",
                                                         QORModelContainer::AnswersPersistStorage);
         owner->SetClipSource(true);
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerNotAscendant", kContextLookup,
       [](S& s) { return FeatureIn(s, "QORPrtCont", QORModelContainer::AnswersPersistStorage); },
       E_UNEXPECTED, kReportContextNotAscendant, Out::Untouched},
      {"ContextParentMissing", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(nullptr);
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextParentNotContainer", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(s.document.NewObject());
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextCompoundClipSource", kContextLookup,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.feature;
       },
       S_FALSE, nullptr, Out::Null},
      {"ContextNoneQualifying", kContextLookup, [](S& s) { return FeatureBeside(s, 0); }, S_FALSE,
       nullptr, Out::Null},
      {"ContextFound", kContextLookup, [](S& s) -> QORBaseUnknown* { return s.scene.feature; },
       S_OK, nullptr, Out::Expected},
      {"ContextTwoQualifyingLastWins", kContextLookup, [](S& s) { return FeatureBeside(s, 2); },
       S_OK, nullptr, Out::Expected},
      {"ContextFoundWithoutOut", kContextLookupWithoutOut,
       [](S& s) -> QORBaseUnknown* { return s.scene.feature; }, S_OK, nullptr, Out::Untouched},
      {"ContextNoneQualifyingWithoutOut", kContextLookupWithoutOut,
       [](S& s) { return FeatureBeside(s, 0); }, S_FALSE, nullptr, Out::Untouched},
      {"ContextNullWithoutOut", kContextLookupWithoutOut,
       [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED, kReportContextNotSpecObject,
       Out::Untouched},

      // Is2DLContLoaded
      {"LoadStateContextNull", kLoadStateQuery, [](S&) -> QORBaseUnknown* { return nullptr; },
       E_UNEXPECTED, kReportLoadStateNull, Out::Untouched},
      {"LoadStateNotSpecObject", kLoadStateQuery,
       [](S& s) -> QORBaseUnknown* { return s.document.NewObject(); }, E_UNEXPECTED,
       kReportLoadStateNotSpecObject, Out::Untouched},
      {"LoadStateOwnerClipSource", kLoadStateQuery,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerClipSourceNotPartContainer", kLoadStateQuery,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* owner = s.document.NewMember(*s.scene.compound, "QORSketchCont");
         owner->SetClipSource(true);
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerNotPartContainer", kLoadStateQuery,
       [](S& s) { return FeatureIn(s, "QORSketchCont"); }, S_OK, kReportLoadStateNotInPart,
       Out::Untouched},
      {"LoadStateNoneQualifying", kLoadStateQuery, [](S& s) { return FeatureBeside(s, 0); }, E_FAIL,
       nullptr, Out::Untouched},
      {"LoadStateCompoundClipSource", kLoadStateQuery,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateContextLookupFails", kLoadStateQuery,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(nullptr);
         return s.scene.feature;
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
       [](S& s) -> QORBaseUnknown* {
         s.document.NewMember(*s.scene.compound, "QOR2DLCont")->SetLoadState(S_FALSE);
         return s.scene.feature;
       },
       S_FALSE, nullptr, Out::Untouched},
  };
  return cases;
}
