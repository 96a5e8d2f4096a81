// Loading the module and running its registration, in turn with loading a
// library of the same build and the same DT_NEEDED entries whose code never
// runs, and each one's dlopen alone. Every sample is a fresh process
// (LoadProbe.cpp) that times its one load itself, so that process start-up
// and the spawning stay out of the figure.

#include "ChildProcess.h"
#include "ElfRelocations.h"
#include "InTurn.h"
#include "ModuleImage.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The libraries that the shared library `path` names in its DT_NEEDED
// entries, in order.
std::vector<std::string> NeededLibraries(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ElfImageReader().Dependencies(BytesInMemory(image)).needed;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The pages that the loads faulted in, over all of them.
struct PagesTouched {
  double pages = 0;
  int loads = 0;
};

// Loads `library` in `calls` fresh processes and gives the loads' own time,
// adding their pages to `touched`; with `dlopenOnly`, the library is only
// opened, as the loader opens it. A failed load, or one that ran another
// number of registration entries than `expectedEntries` (nothing, or the
// wrong table), sets `error`.
TimedBlock LoadsInFreshProcesses(const char* library, std::size_t expectedEntries,
                                 std::string& error, PagesTouched& touched,
                                 bool dlopenOnly = false) {
  return [library, expectedEntries, &error, &touched, dlopenOnly](int calls) {
    double nanoseconds = 0;
    for (int call = 0; call < calls && error.empty(); ++call) {
      const ChildResult probe = dlopenOnly ? RunChild({BENCH_LOAD_PROBE_PATH, "--dlopen", library})
                                           : RunChild({BENCH_LOAD_PROBE_PATH, library});
      std::istringstream out(probe.out);
      long long loadNanoseconds = 0;
      std::size_t entries = 0;
      long pages = 0;
      if (probe.exitCode != 0 || !(out >> loadNanoseconds >> entries >> pages))
        error = "the load failed: " + probe.err;
      else if (entries != expectedEntries)
        error = "the load ran an unexpected number of registration entries";
      nanoseconds += static_cast<double>(loadNanoseconds);
      touched.pages += static_cast<double>(pages);
      ++touched.loads;
    }
    return nanoseconds;
  };
}

void ModuleLoadInTurn(benchmark::State& state) {
  // The anchor is only as good as its likeness: a load's cost grows with
  // every library it must find and map.
  const std::vector<std::string> moduleNeeds = NeededLibraries(BENCH_BRENMOD_PATH);
  const std::vector<std::string> anchorNeeds = NeededLibraries(BENCH_EMPTY_LIBRARY_PATH);
  if (moduleNeeds != anchorNeeds) {
    const std::string error =
        "the empty library needs " + Listed(anchorNeeds) + ", the module " + Listed(moduleNeeds);
    state.SkipWithError(error.c_str());
    return;
  }
  std::string error;
  PagesTouched module, empty, moduleOpened, emptyOpened;
  MeasureInTurn(
      state,
      {{"Brenmod", LoadsInFreshProcesses(BENCH_BRENMOD_PATH, 12, error, module)},
       {"EmptyLibrary", LoadsInFreshProcesses(BENCH_EMPTY_LIBRARY_PATH, 0, error, empty)},
       {"BrenmodDlopen", LoadsInFreshProcesses(BENCH_BRENMOD_PATH, 0, error, moduleOpened, true)},
       {"EmptyLibraryDlopen",
        LoadsInFreshProcesses(BENCH_EMPTY_LIBRARY_PATH, 0, error, emptyOpened, true)}},
      1);
  if (!error.empty()) state.SkipWithError(error.c_str());
  for (const auto& [name, touched] :
       {std::pair{"Brenmod", &module}, std::pair{"EmptyLibrary", &empty},
        std::pair{"BrenmodDlopen", &moduleOpened}, std::pair{"EmptyLibraryDlopen", &emptyOpened}})
    if (touched->loads)
      state.counters[std::string(name) + "_pages"] = touched->pages / touched->loads;
  // What the dynamic linker must do for each, from the files.
  for (const auto& [name, path] : {std::pair{"Brenmod", BENCH_BRENMOD_PATH},
                                   std::pair{"EmptyLibrary", BENCH_EMPTY_LIBRARY_PATH}}) {
    const RelocationCounts counts = CountRelocations(path);
    if (!counts.read) state.SkipWithError("a library's relocations cannot be read");
    state.counters[std::string(name) + "_relative_relocations"] = counts.relative;
    state.counters[std::string(name) + "_own_symbol_relocations"] = counts.ownSymbols;
    state.counters[std::string(name) + "_other_symbol_relocations"] = counts.othersSymbols;
  }
}

BENCHMARK(ModuleLoadInTurn)
    ->Name("ModuleLoad")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
