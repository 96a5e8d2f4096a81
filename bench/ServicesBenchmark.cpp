// The layout container services against the same platform calls written by
// hand in a library built like the module (anchors/ServiceAnchors.h): the
// compound lookup over 10 to 100,000 members against a hand loop over the
// same members, and Is2DLContLoaded on the usual document against its
// sequence of platform calls.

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

// Runs `lookup`, which must give S_OK and may hand out a container with one
// reference through its argument; that reference is given back each time.
// Afterwards the document must hold its own references only, or the run did
// not measure what the services do.
template <class Lookup>
void MeasureLookup(benchmark::State& state, const QORDocument& document, Lookup lookup) {
  for (auto _ : state) {
    QORIContainer* layout = nullptr;
    if (lookup(&layout) != S_OK) {
      state.SkipWithError("the lookup did not answer S_OK");
      break;
    }
    if (layout) layout->Release();
  }
  if (!AllReferencesGivenBack(document)) state.SkipWithError("a reference was not given back");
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
  for (int count = 10; count <= 100000; count *= 10) benchmark->Arg(count);
}

void CompoundLookup(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers& compound = CompoundOf(count);
  MeasureLookup(state, compound.document, [&compound](QORIContainer** layout) {
    return QOR2DLLoadServices::Get2DLAppliContFromCompound(compound.compound, layout);
  });
  state.counters["members_per_iteration"] = count;
}

void CompoundHandLoop(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers& compound = CompoundOf(count);
  MeasureLookup(state, compound.document, [&compound](QORIContainer** layout) {
    return AnchorCompoundHandLoop(*compound.compound, layout);
  });
  state.counters["members_per_iteration"] = count;
}

// The platform's listing alone, its references given back: the part of the
// lookup's cost per member that the hand loop does not have.
void ListingAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers& compound = CompoundOf(count);
  const char* const interfaceName = QORIContainer::ClassName();
  for (auto _ : state) {
    _SEQUENCE_QORBaseUnknown_ptr listed;
    const int size = compound.compound->ListMembersByInterface(interfaceName, listed);
    for (int index = 0; index < size; ++index)
      if (QORBaseUnknown* entry = listed[index]) entry->Release();
  }
  if (!AllReferencesGivenBack(compound.document))
    state.SkipWithError("a reference was not given back");
  state.counters["members_per_iteration"] = count;
}

BENCHMARK(CompoundLookup)->Name("Compound/Lookup")->Apply(MemberCounts);
BENCHMARK(CompoundHandLoop)->Name("Compound/HandLoop")->Apply(MemberCounts);
BENCHMARK(ListingAlone)->Name("Compound/ListingAlone")->Apply(MemberCounts);

// The usual drawing document: a part container and the 2D-layout container
// in a compound container, a feature in the part container.
struct TypicalDocument {
  TypicalDocument() : scene(QORBuildLayoutScene(document)) {}

  QORDocument document;
  QORLayoutScene scene;
};

template <HRESULT (*LoadState)(QORBaseUnknown*)>
void MeasureLoadState(benchmark::State& state) {
  TypicalDocument typical;
  MeasureLookup(state, typical.document,
                [&typical](QORIContainer**) { return LoadState(typical.scene.feature); });
}

void ContextLookup(benchmark::State& state) {
  TypicalDocument typical;
  MeasureLookup(state, typical.document, [&typical](QORIContainer** layout) {
    return QOR2DLLoadServices::Get2DLContFromApplicativeContext(typical.scene.feature, layout);
  });
}

void TypicalCompoundLookup(benchmark::State& state) {
  TypicalDocument typical;
  MeasureLookup(state, typical.document, [&typical](QORIContainer** layout) {
    return QOR2DLLoadServices::Get2DLAppliContFromCompound(typical.scene.compound, layout);
  });
}

BENCHMARK(MeasureLoadState<&QOR2DLLoadServices::Is2DLContLoaded>)
    ->Name("TypicalDocument/Is2DLContLoaded");
BENCHMARK(MeasureLoadState<&AnchorIs2DLContLoadedByHand>)
    ->Name("TypicalDocument/AnchorIs2DLContLoadedByHand");
BENCHMARK(ContextLookup)->Name("TypicalDocument/Get2DLContFromApplicativeContext");
BENCHMARK(TypicalCompoundLookup)->Name("TypicalDocument/Get2DLAppliContFromCompound");

}  // namespace
