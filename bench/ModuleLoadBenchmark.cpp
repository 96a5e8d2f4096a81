// Loading the module and running its registration, in turn with loading a
// library of the same build and dependencies that holds nothing. Every
// sample is a fresh process (LoadProbe.cpp) that times its one load itself,
// so that process start-up and the spawning stay out of the figure.

#include "ChildProcess.h"
#include "InTurn.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// Loads `library` in `calls` fresh processes and gives the loads' own time.
// A failed load, or one that ran another number of registration entries
// than `expectedEntries` (nothing, or the wrong table), sets `error`.
TimedBlock LoadsInFreshProcesses(const char* library, std::size_t expectedEntries,
                                 std::string& error) {
  return [library, expectedEntries, &error](int calls) {
    double nanoseconds = 0;
    for (int call = 0; call < calls && error.empty(); ++call) {
      const ChildResult probe = RunChild({BENCH_LOAD_PROBE_PATH, library});
      std::istringstream out(probe.out);
      long long loadNanoseconds = 0;
      std::size_t entries = 0;
      if (probe.exitCode != 0 || !(out >> loadNanoseconds >> entries))
        error = "the load failed: " + probe.err;
      else if (entries != expectedEntries)
        error = "the load ran an unexpected number of registration entries";
      nanoseconds += static_cast<double>(loadNanoseconds);
    }
    return nanoseconds;
  };
}

void ModuleLoadInTurn(benchmark::State& state) {
  std::string error;
  MeasureInTurn(state,
                {{"Brenmod", LoadsInFreshProcesses(BENCH_BRENMOD_PATH, 12, error)},
                 {"EmptyLibrary", LoadsInFreshProcesses(BENCH_EMPTY_LIBRARY_PATH, 0, error)}},
                1);
  if (!error.empty()) state.SkipWithError(error.c_str());
}

BENCHMARK(ModuleLoadInTurn)
    ->Name("ModuleLoad")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
