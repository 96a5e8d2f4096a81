// The class-level queries after first use, called across the shared-library
// boundary, in turn with anchors in a library of the same build: the limit
// (a plain global pointer), a function-local static and std::call_once. One
// thread; the pinned thread rows are brenframe_thread_rows's.

#include "ClassLevelAnchors.h"
#include "InTurn.h"
#include "QORI2DLAxisAccess.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {

// Long enough that the two clock reads of a block weigh nothing.
constexpr int kCallsPerBlock = 20000;

// The query is called once first: what is measured is every call after the
// first use.
template <auto Query>
Contender AfterFirstUse(std::string name) {
  benchmark::DoNotOptimize(Query());
  return {std::move(name), Timed([] { benchmark::DoNotOptimize(Query()); })};
}

// "ClassLevel/<query>": the query in turn with its three anchors, whose
// names end in `suffix`.
template <auto Query, auto PlainGlobal, auto LocalStatic, auto CallOnce>
void RegisterInTurn(const std::string& query, const std::string& suffix) {
  auto measure = [query, suffix](benchmark::State& state) {
    MeasureInTurn(
        state,
        {AfterFirstUse<Query>(query), AfterFirstUse<PlainGlobal>("AnchorPlainGlobal" + suffix),
         AfterFirstUse<LocalStatic>("AnchorLocalStatic" + suffix),
         AfterFirstUse<CallOnce>("AnchorCallOnce" + suffix)},
        kCallsPerBlock);
  };
  benchmark::RegisterBenchmark(("ClassLevel/" + query).c_str(), measure)->UseManualTime();
}

[[maybe_unused]] const bool registered = [] {
  RegisterInTurn<&QORI2DLAxisAccess::MetaObject, &AnchorPlainGlobal, &AnchorLocalStatic,
                 &AnchorCallOnce>("MetaObject", "");
  RegisterInTurn<&QORI2DLAxisAccess::ClassName, &AnchorPlainGlobalName, &AnchorLocalStaticName,
                 &AnchorCallOnceName>("ClassName", "Name");
  return true;
}();

}  // namespace
