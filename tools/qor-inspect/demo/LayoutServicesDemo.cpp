#include "LayoutServicesDemo.h"

#include "InspectFailure.h"
#include "Library.h"
#include "ModuleInspection.h"
#include "QORBaseUnknown_var.h"
#include "QORDocument.h"
#include "QORDocumentDescription.h"
#include "QORLayoutScene.h"
#include "QORLayoutServiceCall.h"
#include "QORStandardOutputCapture.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

constexpr char kServicesClass[] = "QOR2DLLoadServices";

constexpr char kNullArgument[] = "nullptr";
constexpr char kNotInScene[] = "(not in the scene)";

// Each service by the name that its declaration in the module's header
// gives it: the module is loaded at run time, never linked, so that the tool
// stays a host for any module. Should a declaration change, the names stop
// matching and the demo says that the module lacks the service.
template <class Function>
Function FindService(const LoadedModule& module, const char* service,
                     const std::vector<std::string>& parameters) {
  void* const address =
      OwnFunction(module.handle, StaticMemberSymbol(kServicesClass, service, parameters));
  if (!address)
    throw InspectFailure(ExitCode::NoLayoutServices, module.file +
                                                         " does not export the layout service "
                                                         "QOR2DLLoadServices::" +
                                                         service);
  return reinterpret_cast<Function>(address);
}

QORLayoutServices FindServices(const LoadedModule& module) {
  using Services = QORLayoutServices;
  return {
      FindService<decltype(Services::compoundLookup)>(module, "Get2DLAppliContFromCompound",
                                                      {"QORIContainer*", "QORIContainer**"}),
      FindService<decltype(Services::contextLookup)>(module, "Get2DLContFromApplicativeContext",
                                                     {"QORBaseUnknown*", "QORIContainer**"}),
      FindService<decltype(Services::loadState)>(module, "Is2DLContLoaded", {"QORBaseUnknown*"})};
}

// A sample document built from its description, whose names the report
// and the call plans use.
class SampleDocument {
public:
  QORDocument document;  // made before the constructor builds in it

  explicit SampleDocument(QORDocumentDescription description)
      : description_(std::move(description)), built_(document.Build(description_)) {}

  // The component named `name`; null for kNullArgument.
  QORBaseUnknown* Named(const std::string& name) const {
    if (name == kNullArgument) return nullptr;
    const int index = description_.IndexOf(name);
    if (index == QORDocumentDescription::kNone)
      throw std::logic_error("no component '" + name + "' in the sample document");
    return built_[static_cast<std::size_t>(index)];
  }

  std::string NameOf(const QORBaseUnknown* component) const {
    for (std::size_t index = 0; index < built_.size(); ++index)
      if (built_[index] == component) return description_.Components()[index].name;
    return kNotInScene;
  }

private:
  QORDocumentDescription description_;
  std::vector<QORBaseUnknown*> built_;  // in the description's order
};

using Component = QORDocumentDescription::Component;

// The drawing, its component at `index` changed by `change`.
QORDocumentDescription DrawingWith(QORLayoutScene::Index index, void (*change)(Component&)) {
  QORDocumentDescription drawing = QORLayoutSceneDescription();
  change(drawing[index]);
  return drawing;
}

// The drawing, and after its components a component named "object".
QORDocumentDescription DrawingWithObject() {
  QORDocumentDescription drawing = QORLayoutSceneDescription();
  const int object = drawing.NewObject();
  drawing[object].name = "object";
  return drawing;
}

// compound (QORCompoundCont) whose members are `holder`, of class
// `holderClass`, which holds feature, and after it, when `withLayout`,
// layout (QOR2DLCont).
QORDocumentDescription FeatureInCompound(const char* holder, const char* holderClass,
                                         bool withLayout) {
  QORDocumentDescription scene;
  const int compound = scene.NewContainer("QORCompoundCont");
  scene[compound].name = "compound";
  const int owner = scene.NewMember(compound, holderClass);
  scene[owner].name = holder;
  if (withLayout) {
    const int layout = scene.NewMember(compound, "QOR2DLCont");
    scene[layout].name = "layout";
  }
  const int feature = scene.NewFeature(owner);
  scene[feature].name = "feature";
  return scene;
}

struct CallPlan {
  QORLayoutServiceCall call;
  const char* argument;  // a component's name, or kNullArgument
};

struct ScenePlan {
  const char* name;
  const char* description;
  QORDocumentDescription document;
  std::vector<CallPlan> calls;
};

const CallPlan kCompoundOfScene{kCompoundLookup, "compound"};
const CallPlan kContextOfFeature{kContextLookup, "feature"};
const CallPlan kLoadStateOfFeature{kLoadStateQuery, "feature"};

// The scenes go from the usual drawing to what each service declines, so
// that every result code and every kind of report shows once.
const std::vector<ScenePlan>& Scenes() {
  using Scene = QORLayoutScene;
  static const std::vector<ScenePlan> scenes = {
      {"drawing",
       "compound (QORCompoundCont) with the members part (QORPrtCont) and layout (QOR2DLCont, "
       "loaded); feature in part",
       QORLayoutSceneDescription(),
       {kCompoundOfScene,
        kContextOfFeature,
        {kContextLookupWithoutOut, "feature"},
        kLoadStateOfFeature}},
      {"unloaded-layout",
       "the drawing, layout not loaded",
       DrawingWith(Scene::Layout, [](Component& layout) { layout.loadState = S_FALSE; }),
       {kLoadStateOfFeature}},
      {"clip-source-compound",
       "the drawing, compound a clip source",
       DrawingWith(Scene::Compound, [](Component& compound) { compound.clipSource = true; }),
       {kCompoundOfScene, kContextOfFeature, kLoadStateOfFeature}},
      {"clip-source-part",
       "the drawing, part a clip source",
       DrawingWith(Scene::Part, [](Component& part) { part.clipSource = true; }),
       {kCompoundOfScene, kContextOfFeature, kLoadStateOfFeature}},
      {"no-layout",
       "compound (QORCompoundCont) with the one member part (QORPrtCont); feature in part",
       FeatureInCompound("part", "QORPrtCont", false),
       {kCompoundOfScene, kContextOfFeature, kLoadStateOfFeature}},
      {"outside-part",
       "compound (QORCompoundCont) with the members sketch (QORSketchCont) and layout "
       "(QOR2DLCont, loaded); feature in sketch",
       FeatureInCompound("sketch", "QORSketchCont", true),
       {kContextOfFeature, kLoadStateOfFeature}},
      // Only the feature's link is cut: part still lists it.
      {"orphan-feature",
       "the drawing, feature held by no container",
       DrawingWith(Scene::Feature,
                   [](Component& feature) { feature.owner = QORDocumentDescription::kNone; }),
       {kContextOfFeature, kLoadStateOfFeature}},
      {"refused-arguments",
       "the drawing, and object: a component that answers no interface of the model",
       DrawingWithObject(),
       {{kCompoundLookup, kNullArgument},
        {kCompoundLookupWithoutOut, "compound"},
        {kContextLookup, kNullArgument},
        {kContextLookup, "object"},
        {kLoadStateQuery, kNullArgument},
        {kLoadStateQuery, "object"}}},
  };
  return scenes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Names what came back and gives back the reference that a container handed
// out carries. An object that is not the scene's is left alone: the tool
// cannot tell that it is an object at all.
DemoOut TakeOut(QORIContainer* out, const SampleDocument& sample) {
  DemoOut taken;
  if (out == QORUnsetContainer()) return taken;
  if (!out) {
    taken.state = DemoOut::State::Null;
    return taken;
  }
  taken.state = DemoOut::State::Container;
  taken.container = sample.NameOf(out);
  if (taken.container != kNotInScene) out->Release();
  return taken;
}

std::vector<ReferenceChange> Changes(const std::vector<ULONG>& before,
                                     const SampleDocument& sample) {
  const std::vector<QORBaseUnknown*>& components = sample.document.Components();
  const std::vector<ULONG> after = sample.document.RefCounts();
  std::vector<ReferenceChange> changes;
  for (std::size_t index = 0; index < components.size(); ++index)
    if (after[index] != before[index])
      changes.push_back({sample.NameOf(components[index]), before[index], after[index]});
  return changes;
}

DemoCall Run(const QORLayoutServices& services, const CallPlan& plan, SampleDocument& sample) {
  DemoCall call;
  call.service = QORLayoutServiceName(plan.call.service);
  call.argument = plan.argument;
  const bool takesOut = plan.call.service != QORLayoutService::LoadState;
  if (takesOut) call.outArgument = plan.call.passOut ? "&out" : kNullArgument;

  QORBaseUnknown* const argument = sample.Named(plan.argument);
  QORIContainer* out = QORUnsetContainer();
  const std::vector<ULONG> before = sample.document.RefCounts();
  QORStandardOutputCapture capture;
  try {
    call.result = QORCallLayoutService(services, plan.call, argument, &out);
  } catch (const QORNullHandleError& error) {
    call.raised = DemoException{"QORNullHandleError", error.what()};
  } catch (const std::exception& error) {
    call.raised = DemoException{"std::exception", error.what()};
  } catch (...) {
    call.raised = DemoException{"unknown", ""};
  }
  call.report = Lines(capture.Stop());
  if (takesOut && plan.call.passOut) call.out = TakeOut(out, sample);
  call.unbalanced = Changes(before, sample);
  return call;
}

}  // namespace

DemoReport RunLayoutServicesDemo(const std::string& file) {
  const LoadedModule module = LoadModule(file);
  const QORLayoutServices services = FindServices(module);
  DemoReport report;
  report.module = module.name;
  report.file = module.file;
  for (const ScenePlan& plan : Scenes()) {
    DemoScene scene{plan.name, plan.description, {}};
    // A document of its own per scene, given back when the scene is done.
    SampleDocument sample(plan.document);
    for (const CallPlan& call : plan.calls) scene.calls.push_back(Run(services, call, sample));
    report.scenes.push_back(std::move(scene));
  }
  return report;
}
