// The layout container services in turn with the same platform calls
// written by hand in a library built like the module
// (anchors/ServiceAnchors.h): the compound lookup over 10 to 1,000,000
// members with its contract's steps by hand and the floors under them, and
// Is2DLContLoaded on the usual document with its sequence of platform calls.

#include "InTurn.h"
#include "QOR2DLLoadServices.h"
#include "QORDocument.h"
#include "QORIContainer.h"
#include "QORLayoutScene.h"
#include "QORSequenceOfBaseUnknown.h"
#include "ServiceAnchors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// True when every component of `document` holds its creator's reference only.
bool AllReferencesGivenBack(const QORDocument& document) {
  const std::vector<ULONG> counts = document.RefCounts();
  return std::all_of(counts.begin(), counts.end(), [](ULONG count) { return count == 1; });
}

// A contender that runs `lookup`, which must give S_OK and may hand out a
// container with one reference through its argument; that reference is
// given back each time. A wrong answer sets `failed`.
template <class Lookup>
Contender LookupContender(const char* name, Lookup lookup, bool& failed) {
  return {name, Timed([lookup, &failed] {
            QORIContainer* layout = nullptr;
            if (lookup(&layout) != S_OK) failed = true;
            if (layout) layout->Release();
          })};
}

// Afterwards the document must hold its own references only, and every
// answer must have been right, or the run did not measure what the
// services do.
void CheckAfterwards(benchmark::State& state, const QORDocument& document, bool failed) {
  if (failed)
    state.SkipWithError("a lookup did not answer S_OK");
  else if (!AllReferencesGivenBack(document))
    state.SkipWithError("a reference was not given back");
}

// A compound container of `count` members: the 2D-layout container halfway
// down the listing, the others applicative containers of another class.
struct CompoundOfMembers {
  explicit CompoundOfMembers(int count) : compound(document.NewContainer("QORCompoundCont")) {
    for (int index = 0; index < count; ++index)
      document.NewMember(*compound, index == count / 2 ? "QOR2DLCont" : "QORSketchCont");
  }

  QORDocument document;
  QORModelContainer* compound;
};

// One compound of each size for the whole run, made on first use: the
// lookup and its hand loop then walk the very same members, laid out alike
// in memory, and the large ones are built once rather than per repetition.
CompoundOfMembers& CompoundOf(int count) {
  static std::map<int, std::unique_ptr<CompoundOfMembers>> compounds;
  std::unique_ptr<CompoundOfMembers>& compound = compounds[count];
  if (!compound) compound = std::make_unique<CompoundOfMembers>(count);
  return *compound;
}

void MemberCounts(benchmark::internal::Benchmark* benchmark) {
  for (int count = 10; count <= 1000000; count *= 10) benchmark->Arg(count);
}

// The lookup, the contract's steps by hand (its anchor), and under them the
// hand loop without a listing, a touch of each member and the listing alone,
// in blocks of about 20,000 members each.
void CompoundInTurn(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers& compound = CompoundOf(count);
  QORModelContainer* const container = compound.compound;
  const char* const interfaceName = QORIContainer::ClassName();
  bool failed = false;
  MeasureInTurn(state,
                {LookupContender(
                     "Lookup",
                     [container](QORIContainer** layout) {
                       return QOR2DLLoadServices::Get2DLAppliContFromCompound(container, layout);
                     },
                     failed),
                 LookupContender(
                     "ContractByHand",
                     [container](QORIContainer** layout) {
                       return AnchorCompoundContractByHand(container, layout);
                     },
                     failed),
                 LookupContender(
                     "HandLoop",
                     [container](QORIContainer** layout) {
                       return AnchorCompoundHandLoop(*container, layout);
                     },
                     failed),
                 {"TouchEachMember", Timed([container, &failed] {
                    if (AnchorTouchEachMember(*container) != 1) failed = true;
                  })},
                 // The platform's listing alone, its references given back: the part
                 // of the lookup's cost per member that the hand loop does not have.
                 {"ListingAlone", Timed([container, interfaceName] {
                    _SEQUENCE_QORBaseUnknown_ptr listed;
                    const int size = container->ListMembersByInterface(interfaceName, listed);
                    for (int index = 0; index < size; ++index)
                      if (QORBaseUnknown* entry = listed[index]) entry->Release();
                  })}},
                std::max(1, 20000 / count));
  CheckAfterwards(state, compound.document, failed);
  state.counters["members"] = count;
}

BENCHMARK(CompoundInTurn)->Name("Compound")->Apply(MemberCounts)->UseManualTime();

// The usual drawing document: a part container and the 2D-layout container
// in a compound container, a feature in the part container.
struct TypicalDocument {
  TypicalDocument() : scene(QORBuildLayoutScene(document)) {}

  QORDocument document;
  QORLayoutScene scene;
};

void TypicalDocumentInTurn(benchmark::State& state) {
  TypicalDocument typical;
  const QORLayoutScene& scene = typical.scene;
  bool failed = false;
  MeasureInTurn(
      state,
      {LookupContender(
           "Is2DLContLoaded",
           [&scene](QORIContainer**) { return QOR2DLLoadServices::Is2DLContLoaded(scene.feature); },
           failed),
       LookupContender(
           "AnchorIs2DLContLoadedByHand",
           [&scene](QORIContainer**) { return AnchorIs2DLContLoadedByHand(scene.feature); },
           failed),
       LookupContender(
           "Get2DLContFromApplicativeContext",
           [&scene](QORIContainer** layout) {
             return QOR2DLLoadServices::Get2DLContFromApplicativeContext(scene.feature, layout);
           },
           failed),
       LookupContender(
           "Get2DLAppliContFromCompound",
           [&scene](QORIContainer** layout) {
             return QOR2DLLoadServices::Get2DLAppliContFromCompound(scene.compound, layout);
           },
           failed)},
      50);
  CheckAfterwards(state, typical.document, failed);
}

BENCHMARK(TypicalDocumentInTurn)->Name("TypicalDocument")->UseManualTime();

}  // namespace
