// The layout container services: the compound lookup over growing compound
// containers, against the platform calls that it makes, and the services
// end to end on the usual small document.

#include "QOR2DLLoadServices.h"
#include "QORDictionary.h"
#include "QORDocument.h"
#include "QORIContainer.h"
#include "QORLayoutScene.h"
#include "QORMetaClass.h"
#include "QORSequenceOfBaseUnknown.h"
#include "ThreadCounts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// True when every component of `document` holds its creator's reference only.
bool AllReferencesGivenBack(const QORDocument& document) {
  const std::vector<ULONG> counts = document.RefCounts();
  return std::all_of(counts.begin(), counts.end(), [](ULONG count) { return count == 1; });
}

// Runs `lookup`, which gives S_OK and may hand out a container with one
// reference through its argument; that reference is given back each time.
// Afterwards the document must hold its own references only, or the run did
// not measure what the services do.
template <class Lookup>
void MeasureLookup(benchmark::State& state, const QORDocument& document, Lookup lookup) {
  for (auto _ : state) {
    QORIContainer* layout = nullptr;
    if (lookup(&layout) != S_OK) {
      state.SkipWithError("the 2D-layout container was not found");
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

// Sizes of the compound containers: 1 to 100,000 members, by tens.
void MemberCounts(benchmark::internal::Benchmark* benchmark) {
  for (int count = 1; count <= 100000; count *= 10) benchmark->Arg(count);
}

void CompoundLookup(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers compound(count);
  MeasureLookup(state, compound.document, [&compound](QORIContainer** layout) {
    return QOR2DLLoadServices::Get2DLAppliContFromCompound(compound.compound, layout);
  });
  state.counters["members_per_iteration"] = count;
}

// The member calls alone: what the lookup asks of each member (GetImpl,
// GetMetaObject and the Release of the listing's reference), without the
// listing. The references to give back are taken beforehand, outside the
// timing, for enough rounds over the members that the clock reads do not
// weigh.
void MemberCallsAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers compound(count);
  const std::vector<QORBaseUnknown*>& members = compound.compound->Members();
  QORMetaClass* const layoutClass = QueryMetaObject("QOR2DLCont");
  const int rounds = std::max(1, 10000 / count);
  for (auto _ : state) {
    for (QORBaseUnknown* member : members)
      for (int round = 0; round < rounds; ++round) member->AddRef();
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
      for (QORBaseUnknown* member : members) {
        if (member->GetImpl(0)->GetMetaObject() == layoutClass) ++found;
        member->Release();
      }
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(found);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (!AllReferencesGivenBack(compound.document))
    state.SkipWithError("a reference was not given back");
  state.counters["members_per_iteration"] = static_cast<double>(rounds) * count;
}

// The platform's listing alone, its references given back: the part of the
// lookup's cost per member that comes before the member calls.
void ListingAlone(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CompoundOfMembers compound(count);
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
BENCHMARK(MemberCallsAlone)
    ->Name("Compound/MemberCallsAlone")
    ->Apply(MemberCounts)
    ->UseManualTime();
BENCHMARK(ListingAlone)->Name("Compound/ListingAlone")->Apply(MemberCounts);

// The usual drawing document: a part container and the 2D-layout container
// in a compound container, a feature in the part container.
struct TypicalDocument {
  TypicalDocument() : scene(QORBuildLayoutScene(document)) {}

  QORDocument document;
  QORLayoutScene scene;
};

void LoadState(benchmark::State& state) {
  TypicalDocument typical;
  MeasureLookup(state, typical.document, [&typical](QORIContainer**) {
    return QOR2DLLoadServices::Is2DLContLoaded(typical.scene.feature);
  });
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

// Each thread asks about a document of its own, so that any slowdown with
// more threads comes from state shared on the path, not from the document.
BENCHMARK(LoadState)->Name("TypicalDocument/Is2DLContLoaded")->Apply(ThreadCounts);
BENCHMARK(ContextLookup)->Name("TypicalDocument/Get2DLContFromApplicativeContext");
BENCHMARK(TypicalCompoundLookup)->Name("TypicalDocument/Get2DLAppliContFromCompound");

}  // namespace
