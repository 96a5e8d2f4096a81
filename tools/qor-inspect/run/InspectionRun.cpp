#include "InspectionRun.h"

#include "ModuleComparison.h"
#include "RegistrationIndex.h"
#include "RequestedModule.h"
#include "RunStatus.h"
#include "Soundness.h"

#include <algorithm>
#include <set>

namespace {

// One module of the run as it goes.
struct Slot {
  ModuleReport report;   // its name and file, then what came of it
  bool dropped = false;  // with --all: its file exports no marker, no module of the path
};

// Whether what an inspection found stays true as long as the module's
// files and the store's key do: a report, or a failure of the module's own
// doing that nothing else mends.
bool Keepable(const ModuleReport& report) {
  return !report.cached && (!report.failure || FactsOf(report.failure->code).cached);
}

std::string FoldersText(const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
  return text.empty() ? std::string("no folder") : text;
}

// Adds one to the count of `code`, keeping the codes in order.
void Count(CodeCounts& counts, ExitCode code) {
  const auto at = std::lower_bound(counts.begin(), counts.end(), code,
                                   [](const std::pair<ExitCode, std::size_t>& count, ExitCode key) {
                                     return count.first < key;
                                   });
  if (at != counts.end() && at->first == code)
    ++at->second;
  else
    counts.insert(at, {code, 1});
}

// The faults of the reported modules, each a line: its failure, or with
// --check its soundness, and with --compare its changes.
void AddModuleFaults(const InspectionReport& report, bool check, std::vector<RunFault>& faults) {
  for (const ModuleReport& module : report.modules) {
    if (module.failure) {
      std::string line = module.failure->message;
      if (module.cached) line += " (from the result cache: --rescan inspects it again)";
      faults.push_back({module.failure->code, module.name, line});
      continue;
    }
    if (check)
      if (const std::vector<std::string> problems = SoundnessProblems(module); !problems.empty())
        faults.push_back({ExitCode::NotSound, module.name,
                          module.file + " is loaded but not sound: " + JoinProblems(problems)});
    if (module.comparison && !module.comparison->Compatible()) {
      std::vector<std::string> incompatible;
      for (const BaselineChange& change : module.comparison->changes)
        if (change.kind != BaselineChange::Kind::Added) incompatible.push_back(change.detail);
      faults.push_back({ExitCode::Incompatible, module.name,
                        module.file + " differs incompatibly from " + module.comparison->baseline +
                            ": " + JoinProblems(incompatible)});
    }
  }
}

RunSummary Summarise(const InspectionReport& report, bool check) {
  RunSummary summary;
  summary.modules = report.modules.size();
  if (check) summary.sound = 0;
  std::set<std::string> unsound, incompatible;
  for (const RunFault& fault : report.faults) {
    if (fault.code == ExitCode::NotSound) unsound.insert(fault.module);
    if (fault.code == ExitCode::Incompatible) incompatible.insert(fault.module);
  }
  for (const ModuleReport& module : report.modules) {
    if (module.cached) ++summary.cached;
    if (module.failure) {
      Count(summary.failures, module.failure->code);
      continue;
    }
    ++summary.inspected;
    if (check && !unsound.count(module.name)) ++*summary.sound;
  }
  for (const RegistrationConflict& collision : report.collisions)
    Count(summary.collisions, collision.code);
  summary.incompatible = incompatible.size();
  return summary;
}

}  // namespace

RunOutcome RunInspection(const RunRequest& request, const std::optional<Baseline>& baseline,
                         const ModuleSource& source, Inspections& inspections, ResultStore* store,
                         const RunProgress& progress) {
  RunOutcome outcome;
  InspectionReport& report = outcome.report;
  report.checked = request.check;
  std::vector<RunFault> runFaults;  // the run's own, after the modules'
  std::size_t notModules = 0, skipped = 0, foldersNotRead = 0;

  std::vector<Slot> slots;
  std::vector<std::string> folders;
  if (request.all) {
    const SearchPathFiles files = source.Files();
    folders = files.folders;
    for (const FolderProblem& problem : files.folderProblems) {
      ++foldersNotRead;
      const std::string line =
          "the folder " + problem.folder + " of the search path " + problem.cause;
      if (request.check)
        runFaults.push_back(
            {ExitCode::Unchecked, "", line + ": --check cannot vouch for the modules it holds"});
      else
        report.warnings.push_back(line);
    }
    for (const ListedFile& listed : files.files) {
      if (listed.problem) {
        ++skipped;
        report.warnings.push_back(listed.file + " " + *listed.problem + "; skipped");
        continue;
      }
      Slot slot;
      slot.report.name = listed.name;
      slot.report.file = listed.file;
      slots.push_back(std::move(slot));
    }
  } else {
    for (const ModuleRequest& module : request.modules)
      slots.push_back(Slot{RequestedModule(module, source), false});
  }

  // What the store knows; the rest is inspected.
  std::vector<std::size_t> pending;
  for (std::size_t at = 0; at < slots.size(); ++at) {
    Slot& slot = slots[at];
    if (slot.report.failure) continue;
    std::optional<ResultStore::Known> known = store ? store->Find(slot.report.file) : std::nullopt;
    if (known && !request.rescan) {
      if (known->report) {
        slot.report = std::move(*known->report);
        slot.report.cached = true;
        continue;
      }
      // A file of no module: left out of --all, and checked again when
      // named, which reads its headers alone, to say why.
      if (request.all) {
        slot.dropped = true;
        continue;
      }
    }
    pending.push_back(at);
  }

  std::vector<InspectionTarget> targets;
  targets.reserve(pending.size());
  std::vector<std::string> names;
  names.reserve(pending.size());
  for (const std::size_t at : pending) {
    targets.push_back({slots[at].report.name, slots[at].report.file});
    names.push_back(slots[at].report.name);
  }
  if (progress.begin) progress.begin(names, request.all);
  InspectionEvents events;
  events.started = [&](std::size_t index) {
    if (progress.started) progress.started(index);
  };
  events.waiting = [&] {
    if (progress.waiting) progress.waiting();
  };
  events.done = [&](std::size_t index, InspectionResult result) {
    if (progress.done) progress.done(index);
    Slot& slot = slots[pending[index]];
    // The run's names, whatever the inspection made of them.
    result.report.name = slot.report.name;
    result.report.file = slot.report.file;
    result.report.cached = false;
    if (result.noMarker) {
      if (store) store->Keep(slot.report.file, ResultStore::Known{std::nullopt});
      slot.dropped = request.all;
    } else if (store && Keepable(result.report)) {
      store->Keep(slot.report.file, ResultStore::Known{result.report});
    }
    slot.report = std::move(result.report);
  };
  inspections.Run(targets, request.jobs, events);
  if (progress.end) progress.end();

  if (store) {
    try {
      store->Save();
    } catch (const std::exception& error) {
      report.warnings.push_back(std::string("the result cache is not saved: ") + error.what());
    }
    if (std::optional<std::string> warning = store->TakeWarning())
      report.warnings.insert(report.warnings.begin(), std::move(*warning));
  }

  std::set<std::string> reported;
  for (Slot& slot : slots) {
    if (slot.dropped) {
      ++notModules;
      continue;
    }
    reported.insert(slot.report.name);
    report.modules.push_back(std::move(slot.report));
  }

  if (request.check && report.modules.empty())
    runFaults.push_back(
        {ExitCode::Unchecked, "",
         "--check checked nothing: no module on the search path (" + FoldersText(folders) + ")"});

  if (baseline) {
    for (ModuleReport& module : report.modules)
      if (!module.failure)
        module.comparison = CompareWithBaseline(module, baseline->modules, baseline->file);
    // Named modules are compared alone; the whole path answers for the
    // whole baseline.
    if (request.all)
      for (const ModuleReport& expected : baseline->modules)
        if (!reported.count(expected.name))
          runFaults.push_back({ExitCode::Incompatible, expected.name,
                               "module '" + expected.name + "' of the baseline " + baseline->file +
                                   " is not on the search path"});
  }

  AddModuleFaults(report, request.check, report.faults);
  if (request.check) {
    report.collisions = RegistrationConflicts(report.modules);
    for (const RegistrationConflict& collision : report.collisions)
      report.faults.push_back({collision.code, "", collision.text});
  }
  report.faults.insert(report.faults.end(), runFaults.begin(), runFaults.end());
  if (request.find) {
    outcome.found.emplace();
    outcome.found->query = *request.find;
    outcome.found->registrations = FindRegistrations(report.modules, *request.find);
    if (outcome.found->registrations.empty())
      report.faults.push_back(
          {ExitCode::ModuleNotFound, "", "no module registers '" + *request.find + "'"});
  }

  if (request.find && !request.check) {
    outcome.status =
        outcome.found->registrations.empty() ? ExitCode::ModuleNotFound : ExitCode::Success;
  } else {
    std::vector<ExitCode> causes;
    causes.reserve(report.faults.size());
    for (const RunFault& fault : report.faults) causes.push_back(fault.code);
    outcome.status = RunStatus(causes);
  }

  RunSummary summary = Summarise(report, request.check);
  summary.notModules = notModules;
  summary.skipped = skipped;
  summary.foldersNotRead = foldersNotRead;
  summary.status = outcome.status;
  report.summary = summary;
  if (outcome.found) {
    outcome.found->faults = report.faults;
    outcome.found->summary = summary;
  }
  return outcome;
}

ModuleList ListModules(const ModuleSource& source) {
  ModuleList list;
  const SearchPathFiles files = source.Files();
  list.searchPath = files.folders;
  for (const FolderProblem& problem : files.folderProblems) {
    ++list.foldersNotRead;
    list.warnings.push_back("the folder " + problem.folder + " of the search path " +
                            problem.cause);
  }
  for (const ListedFile& listed : files.files) {
    if (listed.problem) {
      ++list.skipped;
      list.warnings.push_back(listed.file + " " + *listed.problem + "; skipped");
      continue;
    }
    const FileVerdict verdict = source.Verdict(listed);
    switch (verdict.kind) {
      case FileVerdict::Kind::Module:
        list.modules.push_back({listed.name, listed.file});
        break;
      case FileVerdict::Kind::NotAModule:
        break;
      case FileVerdict::Kind::Unreadable:
        ++list.unreadable;
        list.warnings.push_back(verdict.why);
        break;
    }
  }
  return list;
}
