// The assertion report line written to the null device, against formatting
// the same line with a bare snprintf into a stack buffer and one fwrite, and
// the heap allocations per report.

#include "HeapAllocationCounter.h"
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

// Runs `report` once before measuring, since the first report of the
// process reads the environment, and counts the heap allocations of the
// measured ones.
template <class Report>
void MeasureReport(benchmark::State& state, Report report) {
  if (!CounterSeesLibraryAllocations()) {
    state.SkipWithError("the allocation counter does not see the libraries' allocations");
    return;
  }
  StandardOutputToNullDevice nullDevice;
  report();
  const unsigned long before = HeapAllocationsOnThisThread();
  for (auto _ : state) report();
  const unsigned long allocations = HeapAllocationsOnThisThread() - before;
  state.counters["allocations_per_report"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void ReportRoutine(benchmark::State& state) {
  MeasureReport(state, [] { ReportAssertionFailure(kKind, kFile, kLine, kMessage); });
}

// The same routine as the module's own services reach it: a null compound
// container is reported at its line.
void ReportThroughService(benchmark::State& state) {
  MeasureReport(state, [] {
    QORIContainer* layout = nullptr;
    benchmark::DoNotOptimize(QOR2DLLoadServices::Get2DLAppliContFromCompound(nullptr, &layout));
  });
}

void BareSnprintfAndFwrite(benchmark::State& state) {
  MeasureReport(state, [] {
    char buffer[248];
    const int length = std::snprintf(buffer, sizeof buffer,
                                     ">> ASSERTION FAILED %.32s: %.40s [File: %.128s:%4d].<<\n",
                                     kKind, kMessage, kFile, kLine);
    std::fwrite(buffer, 1, static_cast<std::size_t>(length), stdout);
  });
}

BENCHMARK(ReportRoutine)->Name("Report/Routine");
BENCHMARK(ReportThroughService)->Name("Report/ThroughService");
BENCHMARK(BareSnprintfAndFwrite)->Name("Report/BareSnprintfAndFwrite");

}  // namespace
