// Runs the benchmarks, recording with the results what they ran on.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string CpuModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown";
}

std::string Compiler() {
#if defined(__clang__)
  return "clang++ " __clang_version__;
#else
  return "g++ " __VERSION__;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // The reports measured are those that go to standard output only.
  unsetenv("QORDevelopmentStage");

  benchmark::AddCustomContext("cpu_model", CpuModel());
  benchmark::AddCustomContext("compiler", Compiler());
  benchmark::AddCustomContext("build_flags", BENCH_BUILD_FLAGS);
  // Decides whether each report line reaches the null device by a write of
  // its own (line-buffered) or in blocks (fully buffered).
  benchmark::AddCustomContext(
      "stdout", isatty(STDOUT_FILENO) ? "terminal, line-buffered" : "file or pipe, fully buffered");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
