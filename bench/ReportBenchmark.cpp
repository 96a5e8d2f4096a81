// The assertion report line written to the null device, in turn with
// formatting the same line with a bare snprintf into a stack buffer and one
// fwrite, and the heap allocations per report.

#include "HeapAllocationCounter.h"
#include "InTurn.h"
#include "QOR2DLLoadServices.h"
#include "QORAssertionReport.h"
#include "QORDocument.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

using Brenmod::ReportAssertionFailure;

namespace {

// A site of the services, with the path as the module's build records it.
constexpr char kKind[] = "ON POINTER ";
constexpr char kMessage[] = "NULL handler";
constexpr char kFile[] = "Brenframe/Brenmod.m/src/QOR2DLLoadServices.cpp";
constexpr int kLine = 92;

// Points the process's standard output at the null device for the scope,
// so that every line really is written; the benchmark's own output, which
// goes through the same stream, is flushed first and restored after.
class StandardOutputToNullDevice {
public:
  StandardOutputToNullDevice() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int nullDevice = open("/dev/null", O_WRONLY);
    dup2(nullDevice, STDOUT_FILENO);
    close(nullDevice);
  }
  StandardOutputToNullDevice(const StandardOutputToNullDevice&) = delete;
  StandardOutputToNullDevice& operator=(const StandardOutputToNullDevice&) = delete;
  ~StandardOutputToNullDevice() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

private:
  int saved_;
};

// Makes sure that the counter sees allocations made inside the shared
// libraries; without that, zero allocations per report would prove nothing.
bool CounterSeesLibraryAllocations() {
  const unsigned long before = HeapAllocationsOnThisThread();
  QORDocument document;
  document.NewObject();
  return HeapAllocationsOnThisThread() > before;
}

// A contender that also counts the heap allocations of its calls (outside
// its timing) into `allocations`.
template <class Report>
Contender CountingAllocations(const char* name, Report report, unsigned long& allocations) {
  TimedBlock timed = Timed(report);
  return {name, [timed, &allocations](int calls) mutable {
            const unsigned long before = HeapAllocationsOnThisThread();
            const double nanoseconds = timed(calls);
            allocations += HeapAllocationsOnThisThread() - before;
            return nanoseconds;
          }};
}

void ReportRoutine() { ReportAssertionFailure(kKind, kFile, kLine, kMessage); }

// The same routine as the module's own services reach it: a null compound
// container is reported at its line.
void ReportThroughService() {
  QORIContainer* layout = nullptr;
  benchmark::DoNotOptimize(QOR2DLLoadServices::Get2DLAppliContFromCompound(nullptr, &layout));
}

void BareSnprintfAndFwrite() {
  char buffer[248];
  const int length = std::snprintf(buffer, sizeof buffer,
                                   ">> ASSERTION FAILED %.32s: %.40s [File: %.128s:%4d].<<\n",
                                   kKind, kMessage, kFile, kLine);
  std::fwrite(buffer, 1, static_cast<std::size_t>(length), stdout);
}

// Each way is run once before measuring, since the first report of the
// process reads the environment.
void ReportInTurn(benchmark::State& state) {
  if (!CounterSeesLibraryAllocations()) {
    state.SkipWithError("the allocation counter does not see the libraries' allocations");
    return;
  }
  StandardOutputToNullDevice nullDevice;
  ReportRoutine();
  ReportThroughService();
  BareSnprintfAndFwrite();
  unsigned long routineAllocations = 0;
  unsigned long serviceAllocations = 0;
  constexpr int kCallsPerBlock = 200;
  MeasureInTurn(state,
                {CountingAllocations(
                     "Routine", [] { ReportRoutine(); }, routineAllocations),
                 CountingAllocations(
                     "ThroughService", [] { ReportThroughService(); }, serviceAllocations),
                 {"BareSnprintfAndFwrite", Timed([] { BareSnprintfAndFwrite(); })}},
                kCallsPerBlock);
  const double reports = static_cast<double>(state.iterations()) * kCallsPerBlock;
  state.counters["Routine_allocations"] = static_cast<double>(routineAllocations) / reports;
  state.counters["ThroughService_allocations"] = static_cast<double>(serviceAllocations) / reports;
}

BENCHMARK(ReportInTurn)->Name("Report")->UseManualTime();

}  // namespace
