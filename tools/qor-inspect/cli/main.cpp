// qor-inspect: loads modules as the application's process does and reports
// what each one registers, or, with --demo, runs a module's layout services
// on sample documents. Each module runs in a child process of its own (see
// InspectionChild.h). What a run does and decides is the run layer's
// (InspectionRun.h); here are the command line and the printing: every
// warning and every cause one line on standard error, then the report on
// standard output, which ends with the summary.

#include "BaselineFile.h"
#include "CacheKey.h"
#include "CacheStorage.h"
#include "CachedResults.h"
#include "ChildInspections.h"
#include "DemoRun.h"
#include "File.h"
#include "InspectFailure.h"
#include "InspectOptions.h"
#include "InspectionChild.h"
#include "InspectionRun.h"
#include "LayoutServicesDemo.h"
#include "ModuleSearch.h"
#include "Process.h"
#include "Progress.h"
#include "ReportOutput.h"
#include "Sandbox.h"
#include "SearchPathSource.h"
#include "Soundness.h"
#include "StandardStreams.h"
#include "SystemError.h"
#include "Workers.h"
#include "WriteOutcome.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// One line, whatever the message holds (a file name may carry a newline, a
// module's message anything).
void PrintError(const std::string& message) {
  std::fprintf(stderr, "qor-inspect: %s\n", TerminalText(message, UnsafeBytes::Replaced).c_str());
}

bool WriteAll(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

void WriteReport(const std::string& text) {
  if (!WriteAll(text))
    throw InspectFailure(ExitCode::Failed,
                         std::string("cannot write the report: ") + std::strerror(errno));
}

// The report written as it is put together, 64 KiB at a time: a run of
// thousands of modules holds no more of it than that.
class ReportOut {
public:
  void Write(const std::string& piece) {
    pending_ += piece;
    if (pending_.size() >= kAtOnce) Flush();
  }
  void Flush() {
    WriteReport(pending_);
    pending_.clear();
  }

private:
  static constexpr std::size_t kAtOnce = 64 << 10;
  std::string pending_;
};

RunRequest RequestOf(const InspectOptions& options) {
  RunRequest request;
  request.modules = options.modules;
  request.all = options.all;
  request.check = options.check;
  request.find = options.find;
  request.baseline = options.baseline;
  request.rescan = options.rescan;
  request.jobs = options.jobs ? options.jobs : UsableCores();
  request.limits = options.limits;
  return request;
}

// The report of --compare, read as the outside input it is: a regular
// file (a FIFO would block), of a size that a report of many thousands of
// modules stays far below.
std::vector<ModuleReport> ReadBaselineFile(const std::string& file) {
  constexpr std::uint64_t kLargestBaseline = std::uint64_t{256} << 20;
  std::string text;
  try {
    const ModuleFile opened(file);
    if (opened.Size() > kLargestBaseline)
      throw InspectFailure(ExitCode::BadUsage, "--compare: " + file + " is longer than " +
                                                   std::to_string(kLargestBaseline >> 20) +
                                                   " MiB, far past any report");
    text.resize(static_cast<std::size_t>(opened.Size()));
    opened.ReadAt(0, text.size(), text.data());
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::BadUsage,
                         "--compare: cannot read " + file + ": " + error.Reason());
  }
  return BaselineOf(text, file);
}

// The inspections that run at once: -j, or every core, but no more than
// the run's memory budget holds at the memory limit of each, so that
// together they cannot take more than the machine has. An -j given is
// lowered with one line.
unsigned JobsOfRun(const InspectOptions& options, std::vector<std::string>& warnings) {
  const unsigned asked = options.jobs ? options.jobs : UsableCores();
  const std::uint64_t budget = MemoryBudgetBytes();
  const unsigned jobs = JobsWithinBudget(asked, options.limits.process.memoryBytes, budget);
  if (jobs < asked && options.jobs)
    warnings.push_back("-j " + std::to_string(asked) + " lowered to " + std::to_string(jobs) +
                       ": " + std::to_string(asked) + " inspections of up to " +
                       std::to_string(options.limits.process.memoryBytes >> 20) +
                       " MiB each would pass the memory this run may use (" +
                       std::to_string(budget >> 20) + " MiB)");
  return jobs;
}

// The result store of this run, when it has one; a cache that others may
// write is not used, as it would serve what they put there.
std::unique_ptr<ResultStore> OpenStore(const InspectOptions& options,
                                       std::vector<std::string>& warnings) {
  const std::optional<std::string> file =
      options.cacheFile ? options.cacheFile : DefaultStoreFile();
  if (options.noCache || !file) return nullptr;
  if (const std::optional<std::string> why = WhyOthersMayWriteCache(*file)) {
    warnings.push_back("the result cache " + *file + " is not used: " + *why);
    return nullptr;
  }
  return OpenResultStore(
      *file,
      CacheKey(QOR_INSPECT_VERSION, options.limits.time, options.limits.process, ChildrenSandbox()),
      warnings);
}

// Before the first child or worker: the tool closed to its modules and
// the children's sandbox prepared. What it lacks on this system is one
// line; with --strict-sandbox, that ends the run before any load.
std::optional<std::string> PrepareChildrenSandbox(const InspectOptions& options) {
  SandboxRequest request;
  request.writableFile = AbnormalEndLogInEnvironment();
  PrepareSandbox(request);
  const std::optional<SandboxLevel> level = ChildrenSandbox();
  std::string missing;
  if (!level) missing = "this system offers no sandbox";
  for (const Protection protection : level ? level->Missing() : std::vector<Protection>())
    missing += (missing.empty() ? "" : "; ") + MissingProtectionText(*level, protection);
  if (missing.empty()) return std::nullopt;
  if (options.strictSandbox)
    throw InspectFailure(ExitCode::SandboxIncomplete,
                         "the inspections' sandbox is incomplete (--strict-sandbox): " + missing);
  if (!level) return std::nullopt;
  return "the inspections' sandbox is incomplete: " + missing;
}

int Inspect(const InspectOptions& options) {
  std::optional<Baseline> baseline;
  if (options.baseline) baseline = Baseline{*options.baseline, ReadBaselineFile(*options.baseline)};
  // What is said before the run, said first.
  std::vector<std::string> warnings;
  if (std::optional<std::string> sandbox = PrepareChildrenSandbox(options))
    warnings.push_back(std::move(*sandbox));
  RunRequest request = RequestOf(options);
  request.jobs = JobsOfRun(options, warnings);
  const SearchPathSource source(ModuleSearchPath(options.modulePath));
  // The workers first, forks of this process while it is small, so that
  // neither they nor the children they fork copy the store or the reports;
  // no more of them than the modules named, when they are.
  const unsigned workers =
      request.all
          ? request.jobs
          : static_cast<unsigned>(std::clamp<std::size_t>(request.modules.size(), 1, request.jobs));
  ChildInspections inspections(options.limits, workers);
  const std::unique_ptr<ResultStore> store = OpenStore(options, warnings);

  std::optional<Progress> progress;
  RunProgress hooks;
  hooks.begin = [&](const std::vector<std::string>& names, bool files) {
    progress.emplace(!options.quiet && names.size() > 1 && StandardErrorIsTerminal(), names,
                     files ? "files" : "modules");
  };
  hooks.started = [&](std::size_t index) { progress->Started(index); };
  hooks.done = [&](std::size_t index) {
    progress->Done(index);
    progress->Show();
  };
  hooks.waiting = [&] { progress->Show(); };
  hooks.end = [&] { progress->Clear(); };

  RunOutcome outcome = RunInspection(request, baseline, source, inspections, store.get(), hooks);
  IgnoreBrokenPipes();
  outcome.report.developmentStage = DevelopmentStageInEnvironment();
  outcome.report.warnings.insert(outcome.report.warnings.begin(), warnings.begin(), warnings.end());
  for (const std::string& warning : outcome.report.warnings) PrintError(warning);
  for (const RunFault& fault : outcome.report.faults) PrintError(fault.message);
  if (outcome.found) {
    WriteReport(Render(options.format, *outcome.found));
  } else {
    ReportOut out;
    WriteOutcome(
        options.format, outcome, store.get(), [&](const std::string& piece) { out.Write(piece); },
        PrintError);
    out.Flush();
  }
  return static_cast<int>(outcome.status);
}

int Demo(const InspectOptions& options) {
  if (const std::optional<std::string> sandbox = PrepareChildrenSandbox(options))
    PrintError(*sandbox);
  const SearchPathSource source(ModuleSearchPath(options.modulePath));
  const DemoOutcome outcome = RunDemo(RequestOf(options), source);
  IgnoreBrokenPipes();
  WriteReport(Render(options.format, outcome.report));
  if (!outcome.problems.empty())
    PrintError(outcome.report.file + " is loaded but not sound: " + JoinProblems(outcome.problems));
  return static_cast<int>(outcome.status);
}

int List(const InspectOptions& options) {
  IgnoreBrokenPipes();
  const SearchPathSource source(ModuleSearchPath(options.modulePath));
  const ModuleList list = ListModules(source);
  for (const std::string& warning : list.warnings) PrintError(warning);
  WriteReport(Render(options.format, list));
  return static_cast<int>(ExitCode::Success);
}

// The whole of a run, also of an inspection's child, which on POSIX starts
// here in a fork of its parent.
int Run(int argc, const char* const* argv) {
  try {
    const InspectOptions options = ParseOptions(argc, argv);
    if (options.childChannel) {
      const std::string& file = options.modules.front().text;
      RunAsInspectionChild(
          *options.childChannel, file, options.limits.process,
          options.demo ? std::function<DemoReport()>([&] { return RunLayoutServicesDemo(file); })
                       : nullptr);
    }
    if (options.help || options.version) IgnoreBrokenPipes();
    if (options.help) return WriteAll(UsageText()) ? 0 : static_cast<int>(ExitCode::Failed);
    if (options.version) return WriteAll(VersionText()) ? 0 : static_cast<int>(ExitCode::Failed);
    if (options.demo) return Demo(options);
    return options.modules.empty() && !options.all ? List(options) : Inspect(options);
  } catch (const InspectFailure& failure) {
    PrintError(failure.what());
    return static_cast<int>(failure.Code());
  } catch (const std::exception& exception) {
    PrintError(exception.what());
    return static_cast<int>(ExitCode::Failed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  SetToolMain(&Run);
  return Run(argc, argv);
}
