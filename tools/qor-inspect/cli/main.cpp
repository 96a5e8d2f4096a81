// qor-inspect: loads modules as the application's process does and reports
// what each one registers, or, with --demo, runs a module's layout services
// on sample documents. Each module runs in a child process of its own (see
// InspectionChild.h). Everything is gathered before anything is written: a
// run in which no module could be inspected leaves standard output empty,
// and a module that could not be is named on standard error, one line,
// while the others are reported.

#include "BaselineFile.h"
#include "CacheStorage.h"
#include "FileName.h"
#include "InspectFailure.h"
#include "InspectOptions.h"
#include "InspectionChild.h"
#include "LayoutServicesDemo.h"
#include "ModuleComparison.h"
#include "ModuleFileCheck.h"
#include "ModuleInspection.h"
#include "ModuleSearch.h"
#include "Process.h"
#include "Progress.h"
#include "RegistrationIndex.h"
#include "ReportJson.h"
#include "ReportOutput.h"
#include "ResultCache.h"
#include "Soundness.h"
#include "StandardStreams.h"
#include "SystemError.h"
#include "Workers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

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

// A module of the command line, its file found; `report.failure` set when
// it was not.
ModuleReport Target(const ModuleRequest& request,
                    std::vector<ModuleLookup>::const_iterator& found) {
  ModuleReport target;
  if (request.kind == ModuleRequest::Kind::Name) {
    const ModuleLookup& lookup = *found++;
    if (lookup.failure) {
      target.name = lookup.name;
      target.failure = lookup.failure;
      return target;
    }
    target.file = lookup.file;
  } else {
    target.file = fs::absolute(request.text).lexically_normal().string();
  }
  target.name = ModuleNameOfFile(target.file);
  return target;
}

// One line for each folder that the search could not read and each entry
// of it that cannot be a module's file; the run goes on without them.
void WarnOfProblems(const SearchPathListing& listing) {
  for (const FolderProblem& problem : listing.folderProblems)
    PrintError(problem.folder + " " + problem.cause + "; not searched");
  for (const ModuleOnPath& module : listing.modules)
    if (module.problem) PrintError(module.file + " " + *module.problem + "; skipped");
}

std::vector<ModuleReport> Targets(const InspectOptions& options) {
  const std::vector<std::string> directories = ModuleSearchPath(options.modulePath);
  std::vector<ModuleReport> targets;
  if (options.all) {
    const SearchPathListing listing = ListSearchPath(directories);
    WarnOfProblems(listing);
    for (const ModuleOnPath& module : listing.modules) {
      if (module.problem) continue;
      ModuleReport target;
      target.name = module.name;
      target.file = module.file;
      targets.push_back(std::move(target));
    }
    return targets;
  }
  std::vector<std::string> names;
  for (const ModuleRequest& request : options.modules)
    if (request.kind == ModuleRequest::Kind::Name) names.push_back(request.text);
  const std::vector<ModuleLookup> found = FindModules(names, directories);
  auto next = found.cbegin();
  for (const ModuleRequest& request : options.modules) targets.push_back(Target(request, next));
  return targets;
}

// The module of `target` inspected in a child; with --all, nothing for a
// file that is named as a module's but is none, as ModulesOnPath would
// not list it.
std::optional<ModuleReport> InspectTarget(const ModuleReport& target,
                                          const InspectOptions& options) {
  if (target.failure) return target;
  ModuleReport report;
  try {
    std::optional<CheckedModuleFile> checked;
    try {
      checked.emplace(CheckModuleFile(target.file, target.name));
    } catch (const ModuleFileRefused& refusal) {
      if (options.all && refusal.FileKind() == RefusedFileKind::NotAModule) return std::nullopt;
      throw;
    }
    report = InspectInChild(*checked, options.limits);
  } catch (const InspectFailure& failure) {
    report.failure = ModuleFailure{failure.Code(), failure.what()};
  }
  // The parent's names, whatever the child made of them.
  report.name = target.name;
  report.file = target.file;
  return report;
}

// With --check: NotSound, its line on standard error written, when
// `problems` are found in the module of `file`.
int SoundnessStatus(const std::string& file, const std::vector<std::string>& problems) {
  if (problems.empty()) return static_cast<int>(ExitCode::Success);
  PrintError(file + " is loaded but not sound: " + JoinProblems(problems));
  return static_cast<int>(ExitCode::NotSound);
}

// The module's exit code, the lines of its faults written.
int ModuleStatus(const ModuleReport& module, const InspectOptions& options) {
  if (module.failure) {
    PrintError(module.failure->message);
    return static_cast<int>(module.failure->code);
  }
  const int sound = options.check ? SoundnessStatus(module.file, SoundnessProblems(module)) : 0;
  int compatible = static_cast<int>(ExitCode::Success);
  if (module.comparison && !module.comparison->Compatible()) {
    std::vector<std::string> incompatible;
    for (const BaselineChange& change : module.comparison->changes)
      if (change.kind != BaselineChange::Kind::Added) incompatible.push_back(change.detail);
    PrintError(module.file + " differs incompatibly from " + module.comparison->baseline + ": " +
               JoinProblems(incompatible));
    compatible = static_cast<int>(ExitCode::Incompatible);
  }
  return sound ? sound : compatible;
}

// The result cache of this run, when it has one.
std::optional<ResultCache> OpenCache(const InspectOptions& options) {
  const std::optional<std::string> file =
      options.cacheFile ? options.cacheFile : DefaultCacheFile();
  if (options.noCache || !file) return std::nullopt;
  return ResultCache(*file,
                     CacheKey(QOR_INSPECT_VERSION, options.limits.time, options.limits.process),
                     [](const std::string& warning) { PrintError(warning); });
}

// The reports of `targets`, in their order: from the cache where it holds
// one of the file as it is, from an inspection in a child otherwise, up to
// `options.jobs` at once. With --all, a file that is named as a module's
// but is none is dropped. What the inspections find is cached.
std::vector<ModuleReport> ReportsOf(std::vector<ModuleReport> targets,
                                    const InspectOptions& options) {
  std::optional<ResultCache> cache = OpenCache(options);
  std::vector<std::optional<FileIdentity>> identities(targets.size());
  std::vector<bool> dropped(targets.size(), false);
  std::vector<std::size_t> pending;
  for (std::size_t at = 0; at < targets.size(); ++at) {
    ModuleReport& target = targets[at];
    if (target.failure) continue;
    identities[at] = IdentityOfFile(target.file);
    const ResultCache::Entry* known = cache && identities[at] && !options.rescan
                                          ? cache->Find(target.file, *identities[at])
                                          : nullptr;
    if (known && !known->report) {
      dropped[at] = options.all;
      if (dropped[at]) continue;
    } else if (known) {
      target = *known->report;
      target.cached = true;
      continue;
    }
    pending.push_back(at);
  }

  std::vector<std::string> names;
  names.reserve(pending.size());
  for (const std::size_t at : pending) names.push_back(targets[at].name);
  Progress progress(!options.quiet && pending.size() > 1 && StandardErrorIsTerminal(), names);
  // What came of an inspection, kept and cached; nothing for a file that
  // is no module.
  const auto finish = [&](std::size_t index, std::optional<ModuleReport> report) {
    progress.Done(index);
    const std::size_t at = pending[index];
    ModuleReport& target = targets[at];
    const std::optional<FileIdentity>& identity = identities[at];
    if (!report) {
      dropped[at] = true;
      if (cache && identity) cache->Store(target.file, {*identity, std::nullopt});
    } else {
      target = std::move(*report);
      if (cache && identity && (!target.failure || IsCacheableFailure(target.failure->code)))
        cache->Store(target.file, {*identity, target});
    }
    progress.Show();
  };
  WorkPlan plan;
  plan.count = pending.size();
  plan.jobs = options.jobs ? options.jobs : UsableCores();
  plan.work = [&](std::size_t index) {
    const std::optional<ModuleReport> report = InspectTarget(targets[pending[index]], options);
    return CompactJsonText(report ? Json(*report) : Json(nullptr));
  };
  plan.started = [&](std::size_t index) { progress.Started(index); };
  plan.waiting = [&] { progress.Show(); };
  plan.done = [&](std::size_t index, std::optional<std::string> result) {
    const Json sent =
        result ? Json::parse(*result, nullptr, false) : Json(Json::value_t::discarded);
    if (sent.is_null()) return finish(index, std::nullopt);
    ModuleReport report;
    if (sent.is_object()) {
      report = sent.get<ModuleReport>();
    } else {
      report = targets[pending[index]];
      report.failure = ModuleFailure{ExitCode::Failed,
                                     report.file + ": the worker that inspected it ended first"};
    }
    finish(index, std::move(report));
  };
  if (RunsInThisProcess(plan)) {
    for (std::size_t index = 0; index < plan.count; ++index) {
      progress.Started(index);
      finish(index, InspectTarget(targets[pending[index]], options));
    }
  } else {
    RunInWorkers(plan);
  }
  progress.Clear();
  if (cache) {
    try {
      cache->Save();
    } catch (const SystemError& error) {
      PrintError(std::string("the result cache is not saved: ") + error.what());
    }
  }
  std::vector<ModuleReport> reports;
  for (std::size_t at = 0; at < targets.size(); ++at)
    if (!dropped[at]) reports.push_back(std::move(targets[at]));
  return reports;
}

// With --check, over every module: the faults of their registrations
// taken together, their lines written; the first one's code.
int ConflictStatus(const std::vector<ModuleReport>& modules) {
  int status = static_cast<int>(ExitCode::Success);
  for (const RegistrationConflict& conflict : RegistrationConflicts(modules)) {
    PrintError(conflict.text);
    if (status == 0) status = static_cast<int>(conflict.code);
  }
  return status;
}

int Inspect(const InspectOptions& options) {
  const std::vector<ModuleReport> baseline =
      options.baseline ? ReadBaseline(*options.baseline) : std::vector<ModuleReport>();
  InspectionReport report;
  report.modules = ReportsOf(Targets(options), options);
  if (options.baseline)
    for (ModuleReport& module : report.modules)
      if (!module.failure)
        module.comparison = CompareWithBaseline(module, baseline, *options.baseline);
  report.developmentStage = DevelopmentStageInEnvironment();
  report.checked = options.check;

  int status = static_cast<int>(ExitCode::Success);
  for (const ModuleReport& module : report.modules) {
    const int code = ModuleStatus(module, options);
    if (status == 0) status = code;
  }
  if (options.check) {
    const int conflicts = ConflictStatus(report.modules);
    if (status == 0) status = conflicts;
  }
  if (options.find) {
    const FindReport found{*options.find, FindRegistrations(report.modules, *options.find)};
    if (found.registrations.empty()) {
      PrintError("no module registers '" + *options.find + "'");
      return static_cast<int>(ExitCode::ModuleNotFound);
    }
    WriteReport(Render(options.format, found));
    return options.check ? status : static_cast<int>(ExitCode::Success);
  }
  const bool anyInspected = std::any_of(report.modules.begin(), report.modules.end(),
                                        [](const ModuleReport& module) { return !module.failure; });
  if (anyInspected) WriteReport(Render(options.format, report));
  return status;
}

int Demo(const InspectOptions& options) {
  const ModuleReport target = Targets(options).front();
  if (target.failure) throw InspectFailure(target.failure->code, target.failure->message);
  const CheckedModuleFile checked = CheckModuleFile(target.file, target.name);
  DemoReport report = DemoInChild(checked, options.limits);
  report.module = target.name;
  report.file = target.file;
  report.checked = options.check;
  WriteReport(Render(options.format, report));
  return options.check ? SoundnessStatus(target.file, SoundnessProblems(report))
                       : static_cast<int>(ExitCode::Success);
}

int List(const InspectOptions& options) {
  ModuleList list;
  list.searchPath = ModuleSearchPath(options.modulePath);
  const SearchPathListing listing = ModulesOnPath(list.searchPath);
  WarnOfProblems(listing);
  for (const ModuleOnPath& module : listing.modules)
    if (!module.problem) list.modules.push_back(module);
  WriteReport(Render(options.format, list));
  return static_cast<int>(ExitCode::Success);
}

// The whole of a run, also of an inspection's child, which on POSIX starts
// here in a fork of its parent.
int Run(int argc, const char* const* argv) {
  try {
    const InspectOptions options = ParseOptions(argc, argv);
    if (options.childChannel) {
      // Before anything of the module runs.
      ConfineChild(options.limits.process);
      const std::string& file = options.modules.front().text;
      std::_Exit(options.demo ? RunDemoChild(*options.childChannel, file,
                                             [&] { return RunLayoutServicesDemo(file); })
                              : RunInspectionChild(*options.childChannel, file));
    }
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
