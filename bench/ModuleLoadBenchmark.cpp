// Loading the module and running its registration, against loading a
// library of the same build that holds nothing. Every sample is a fresh
// process (LoadProbe.cpp) that times its one load itself, so that process
// start-up and the spawning stay out of the figure.

#include "ChildProcess.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace {

void LoadInFreshProcess(benchmark::State& state, const char* library, std::size_t expectedEntries) {
  for (auto _ : state) {
    const ChildResult probe = RunChild({BENCH_LOAD_PROBE_PATH, library});
    std::istringstream out(probe.out);
    long long nanoseconds = 0;
    std::size_t entries = 0;
    if (probe.exitCode != 0 || !(out >> nanoseconds >> entries)) {
      state.SkipWithError(("the load failed: " + probe.err).c_str());
      break;
    }
    // A load that registered nothing, or the wrong table, measured nothing.
    if (entries != expectedEntries) {
      state.SkipWithError("the load ran an unexpected number of registration entries");
      break;
    }
    state.SetIterationTime(static_cast<double>(nanoseconds) * 1e-9);
  }
}

BENCHMARK_CAPTURE(LoadInFreshProcess, Brenmod, BENCH_BRENMOD_PATH, 12)
    ->Name("ModuleLoad/Brenmod")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadInFreshProcess, EmptyLibrary, BENCH_EMPTY_LIBRARY_PATH, 0)
    ->Name("ModuleLoad/EmptyLibrary")
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
