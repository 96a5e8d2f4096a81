#include "LoadServicesCases.h"

#include "LoadServicesReports.h"
#include "QOR2DLLoadServices.h"

#include <algorithm>

Situation::Situation() : scene(QORBuildLayoutScene(document)), expected(scene.layout) {}

QORIContainer* Sentinel() {
  static char mark;
  return reinterpret_cast<QORIContainer*>(&mark);
}

HRESULT CallService(Service service, QORBaseUnknown* argument, QORIContainer** out) {
  auto* compound = dynamic_cast<QORIContainer*>(argument);
  switch (service) {
    case Service::Compound:
      return QOR2DLLoadServices::Get2DLAppliContFromCompound(compound, out);
    case Service::CompoundWithoutOut:
      return QOR2DLLoadServices::Get2DLAppliContFromCompound(compound, nullptr);
    case Service::Context:
      return QOR2DLLoadServices::Get2DLContFromApplicativeContext(argument, out);
    case Service::ContextWithoutOut:
      return QOR2DLLoadServices::Get2DLContFromApplicativeContext(argument, nullptr);
    case Service::LoadState:
      return QOR2DLLoadServices::Is2DLContLoaded(argument);
  }
  return E_NOTIMPL;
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
    QORIContainer* out = Sentinel();
    const HRESULT result = CallService(p.c->service, p.argument, &out);
    QORIContainer* const wanted = p.c->out == Out::Expected ? p.expected
                                  : p.c->out == Out::Null   ? nullptr
                                                            : Sentinel();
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
      {"CompoundNull", Service::Compound, [](S&) -> QORBaseUnknown* { return nullptr; },
       E_UNEXPECTED, kReportCompoundNull, Out::Untouched},
      {"CompoundOutNull", Service::CompoundWithoutOut,
       [](S& s) -> QORBaseUnknown* { return s.scene.compound; }, E_UNEXPECTED,
       kReportCompoundNullOut, Out::Untouched},
      {"CompoundNullAndOutNull", Service::CompoundWithoutOut,
       [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED, kReportCompoundNull,
       Out::Untouched},
      {"CompoundClipSource", Service::Compound,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.compound;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"CompoundNoMembers", Service::Compound,
       [](S& s) -> QORBaseUnknown* { return s.document.NewContainer("QORCompoundCont"); }, E_FAIL,
       nullptr, Out::Null},
      {"CompoundNoneQualifying", Service::Compound,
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
      {"CompoundFound", Service::Compound, [](S& s) -> QORBaseUnknown* { return s.scene.compound; },
       S_OK, nullptr, Out::Expected},
      {"CompoundTwoQualifyingLastWins", Service::Compound,
       [](S& s) -> QORBaseUnknown* {
         s.expected = s.document.NewMember(*s.scene.compound, "QOR2DLCont");
         s.document.NewMember(*s.scene.compound, "QORSketchCont");
         return s.scene.compound;
       },
       S_OK, nullptr, Out::Expected},
      {"CompoundNullEntries", Service::Compound,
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
      {"CompoundOnlyNullEntries", Service::Compound,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* compound = s.document.NewContainer("QORCompoundCont");
         compound->AddMember(nullptr);
         compound->AddMember(nullptr);
         return compound;
       },
       E_FAIL, nullptr, Out::Null},

      // Get2DLContFromApplicativeContext
      {"ContextNull", Service::Context, [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},
      {"ContextNotSpecObject", Service::Context,
       [](S& s) -> QORBaseUnknown* { return s.document.NewObject(); }, E_UNEXPECTED,
       kReportContextNotSpecObject, Out::Untouched},
      {"ContextNoOwningContainer", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.feature->SetOwner(nullptr);
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerNotContainer", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.feature->SetOwner(s.document.NewObject());
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoOwner, Out::Untouched},
      {"ContextOwnerClipSource", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerClipSourceNotAscendant", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* owner = s.document.NewMember(*s.scene.compound, "QORPrtCont",
                                                         QORModelContainer::AnswersPersistStorage);
         owner->SetClipSource(true);
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"ContextOwnerNotAscendant", Service::Context,
       [](S& s) { return FeatureIn(s, "QORPrtCont", QORModelContainer::AnswersPersistStorage); },
       E_UNEXPECTED, kReportContextNotAscendant, Out::Untouched},
      {"ContextParentMissing", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(nullptr);
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextParentNotContainer", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(s.document.NewObject());
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"ContextCompoundClipSource", Service::Context,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.feature;
       },
       S_FALSE, nullptr, Out::Null},
      {"ContextNoneQualifying", Service::Context, [](S& s) { return FeatureBeside(s, 0); }, S_FALSE,
       nullptr, Out::Null},
      {"ContextFound", Service::Context, [](S& s) -> QORBaseUnknown* { return s.scene.feature; },
       S_OK, nullptr, Out::Expected},
      {"ContextTwoQualifyingLastWins", Service::Context, [](S& s) { return FeatureBeside(s, 2); },
       S_OK, nullptr, Out::Expected},
      {"ContextFoundWithoutOut", Service::ContextWithoutOut,
       [](S& s) -> QORBaseUnknown* { return s.scene.feature; }, S_OK, nullptr, Out::Untouched},
      {"ContextNoneQualifyingWithoutOut", Service::ContextWithoutOut,
       [](S& s) { return FeatureBeside(s, 0); }, S_FALSE, nullptr, Out::Untouched},
      {"ContextNullWithoutOut", Service::ContextWithoutOut,
       [](S&) -> QORBaseUnknown* { return nullptr; }, E_UNEXPECTED, kReportContextNotSpecObject,
       Out::Untouched},

      // Is2DLContLoaded
      {"LoadStateContextNull", Service::LoadState, [](S&) -> QORBaseUnknown* { return nullptr; },
       E_UNEXPECTED, kReportLoadStateNull, Out::Untouched},
      {"LoadStateNotSpecObject", Service::LoadState,
       [](S& s) -> QORBaseUnknown* { return s.document.NewObject(); }, E_UNEXPECTED,
       kReportLoadStateNotSpecObject, Out::Untouched},
      {"LoadStateOwnerClipSource", Service::LoadState,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerClipSourceNotPartContainer", Service::LoadState,
       [](S& s) -> QORBaseUnknown* {
         QORModelContainer* owner = s.document.NewMember(*s.scene.compound, "QORSketchCont");
         owner->SetClipSource(true);
         return s.document.NewFeature(owner);
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateOwnerNotPartContainer", Service::LoadState,
       [](S& s) { return FeatureIn(s, "QORSketchCont"); }, S_OK, kReportLoadStateNotInPart,
       Out::Untouched},
      {"LoadStateNoneQualifying", Service::LoadState, [](S& s) { return FeatureBeside(s, 0); },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateCompoundClipSource", Service::LoadState,
       [](S& s) -> QORBaseUnknown* {
         s.scene.compound->SetClipSource(true);
         return s.scene.feature;
       },
       E_FAIL, nullptr, Out::Untouched},
      {"LoadStateContextLookupFails", Service::LoadState,
       [](S& s) -> QORBaseUnknown* {
         s.scene.part->SetParent(nullptr);
         return s.scene.feature;
       },
       E_UNEXPECTED, kReportContextNoCompound, Out::Untouched},
      {"LoadStateNoPersistentStorage", Service::LoadState,
       [](S& s) { return FeatureBeside(s, 1, QORModelContainer::AnswersAscendant); }, E_UNEXPECTED,
       nullptr, Out::Untouched},
      {"LoadStateLoaded", Service::LoadState, [](S& s) { return Loaded(s, S_OK); }, S_OK, nullptr,
       Out::Untouched},
      {"LoadStateNotLoaded", Service::LoadState, [](S& s) { return Loaded(s, S_FALSE); }, S_FALSE,
       nullptr, Out::Untouched},
      {"LoadStateOtherNonNegativeCode", Service::LoadState, [](S& s) { return Loaded(s, 7); }, 7,
       nullptr, Out::Untouched},
      {"LoadStateNegativeCode", Service::LoadState, [](S& s) { return Loaded(s, E_FAIL); },
       E_UNEXPECTED, nullptr, Out::Untouched},
      {"LoadStateLastQualifyingDecides", Service::LoadState,
       [](S& s) -> QORBaseUnknown* {
         s.document.NewMember(*s.scene.compound, "QOR2DLCont")->SetLoadState(S_FALSE);
         return s.scene.feature;
       },
       S_FALSE, nullptr, Out::Untouched},
  };
  return cases;
}
