// The class-level queries after first use, called across the shared-library
// boundary, against anchors in a library of the same build: the limit (a
// plain global pointer), a function-local static and std::call_once. One
// thread; the pinned thread rows are brenframe_thread_rows's.

#include "ClassLevelAnchors.h"
#include "QORI2DLAxisAccess.h"

#include <benchmark/benchmark.h>

namespace {

// The query is called once first: what is measured is every call after the
// first use.
template <auto Query>
void MeasureAfterFirstUse(benchmark::State& state) {
  benchmark::DoNotOptimize(Query());
  for (auto _ : state) benchmark::DoNotOptimize(Query());
}

struct MeasuredQuery {
  const char* name;
  void (*measure)(benchmark::State&);
};

constexpr MeasuredQuery kQueries[] = {
    {"ClassLevel/MetaObject", MeasureAfterFirstUse<&QORI2DLAxisAccess::MetaObject>},
    {"ClassLevel/ClassName", MeasureAfterFirstUse<&QORI2DLAxisAccess::ClassName>},
    {"ClassLevel/AnchorPlainGlobal", MeasureAfterFirstUse<&AnchorPlainGlobal>},
    {"ClassLevel/AnchorPlainGlobalName", MeasureAfterFirstUse<&AnchorPlainGlobalName>},
    {"ClassLevel/AnchorLocalStatic", MeasureAfterFirstUse<&AnchorLocalStatic>},
    {"ClassLevel/AnchorLocalStaticName", MeasureAfterFirstUse<&AnchorLocalStaticName>},
    {"ClassLevel/AnchorCallOnce", MeasureAfterFirstUse<&AnchorCallOnce>},
    {"ClassLevel/AnchorCallOnceName", MeasureAfterFirstUse<&AnchorCallOnceName>},
};

[[maybe_unused]] const bool registered = [] {
  for (const MeasuredQuery& query : kQueries) benchmark::RegisterBenchmark(query.name, query.measure);
  return true;
}();

}  // namespace
