// The class-level queries after first use, called across the shared-library
// boundary, against the anchors of the same kind of library; alone and with
// several threads calling at once.

#include "BenchAnchors.h"
#include "QORI2DLAxisAccess.h"
#include "ThreadCounts.h"

#include <benchmark/benchmark.h>

namespace {

// The query is called once first (by each thread): what is measured is
// every call after the first use.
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
    {"ClassLevel/AnchorLocalStatic", MeasureAfterFirstUse<&AnchorLocalStatic>},
    {"ClassLevel/AnchorLocalStaticName", MeasureAfterFirstUse<&AnchorLocalStaticName>},
    {"ClassLevel/AnchorCallOnce", MeasureAfterFirstUse<&AnchorCallOnce>},
    {"ClassLevel/AnchorCallOnceName", MeasureAfterFirstUse<&AnchorCallOnceName>},
    {"ClassLevel/AnchorSharedIncrement", MeasureAfterFirstUse<&AnchorSharedIncrement>},
};

[[maybe_unused]] const bool registered = [] {
  for (const MeasuredQuery& query : kQueries)
    benchmark::RegisterBenchmark(query.name, query.measure)->Apply(ThreadCounts);
  return true;
}();

}  // namespace
