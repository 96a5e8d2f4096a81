#include "InspectionRun.h"

#include "ModuleComparison.h"
#include "RegistrationIndex.h"
#include "RequestedModule.h"
#include "RunStatus.h"
#include "Soundness.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// What the run knows of one module besides its report.
struct Marks {
  bool dropped = false;  // with --all: its file exports no marker, no module of the path
  // Served by the store, which keeps its sections: its report holds no more
  // than the run reads of it.
  bool sectionsKept = false;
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

std::string NotInDictionaryLine(const std::string& file, const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
  return file + ": the dictionary finds " + listed +
         " by identifier but not by name: the metaclass was never entered in the dictionary "
         "(AddDictionary), so a lookup by name finds nothing";
}

// The faults of the reported modules, each a line: its failure, or with
// --check its soundness and its names' lookup, and with --compare its
// changes.
void AddModuleFaults(const InspectionReport& report, bool check, std::vector<RunFault>& faults) {
  for (const ModuleReport& module : report.modules) {
    if (module.failure) {
      std::string line = module.failure->message;
      if (module.cached) line += " (from the result cache: --rescan inspects it again)";
      faults.push_back({module.failure->code, module.name, line});
      continue;
    }
    if (check) {
      if (const std::vector<std::string> problems = SoundnessProblems(module); !problems.empty())
        faults.push_back({ExitCode::NotSound, module.name,
                          module.file + " is loaded but not sound: " + JoinProblems(problems)});
      if (const std::vector<std::string> names = NamesNotInDictionary(module); !names.empty())
        faults.push_back(
            {ExitCode::NameNotInDictionary, module.name, NotInDictionaryLine(module.file, names)});
    }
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
    // A module's own faults of --check; a collision is counted apart.
    if (fault.code == ExitCode::NotSound || fault.code == ExitCode::NameNotInDictionary)
      unsound.insert(fault.module);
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

// The lines of what a run skips: a folder that cannot be read, an entry
// that is no module's file.
std::string FolderLine(const FolderProblem& problem) {
  return "the folder " + problem.folder + " of the search path " + problem.cause;
}

std::string SkippedLine(const ListedFile& listed) {
  return listed.file + " " + *listed.problem + "; skipped";
}

// One run, phase by phase, in the order RunInspection calls them.
class Run {
public:
  Run(const RunRequest& request, const std::optional<Baseline>& baseline,
      const ModuleSource& source, ResultStore* store)
      : request_(request), baseline_(baseline), source_(source), store_(store) {
    outcome_.report.checked = request.check;
  }

  // The modules of the command line, or with --all of the whole path.
  void TakeTargets() {
    if (!request_.all) {
      for (const ModuleRequest& module : request_.modules)
        modules_.push_back(RequestedModule(module, source_));
      marks_.resize(modules_.size());
      // A name is looked up on the path: a folder of it that could not be
      // read may hold the module that the application would load first.
      if (std::any_of(
              request_.modules.begin(), request_.modules.end(),
              [](const ModuleRequest& module) { return module.kind == ModuleRequest::Kind::Name; }))
        TakeFolderProblems(source_.Files().folderProblems);
      return;
    }
    SearchPathFiles files = source_.Files();
    folders_ = files.folders;
    TakeFolderProblems(files.folderProblems);
    modules_.reserve(files.files.size());
    for (ListedFile& listed : files.files) {
      if (listed.problem) {
        ++skipped_;
        outcome_.report.warnings.push_back(SkippedLine(listed));
        continue;
      }
      ModuleReport& module = modules_.emplace_back();
      module.name = std::move(listed.name);
      module.file = std::move(listed.file);
    }
    marks_.resize(modules_.size());
  }

  // What the store knows is taken, read no further than the run uses it;
  // the rest is left to be inspected.
  void ServeFromStore() {
    std::vector<std::size_t> asked;
    std::vector<std::string> files;
    asked.reserve(modules_.size());
    files.reserve(modules_.size());
    for (std::size_t at = 0; at < modules_.size(); ++at)
      if (!modules_[at].failure) {
        asked.push_back(at);
        files.push_back(modules_[at].file);
      }
    // Asked also with --rescan: the store notes each file as it is now.
    const ResultStore::Detail detail = DetailRead();
    std::vector<bool> known(asked.size());
    if (store_)
      store_->Find(files, detail, [&](std::size_t index, ResultStore::Known found) {
        known[index] = true;
        if (request_.rescan) return;
        const std::size_t at = asked[index];
        if (found.report) {
          modules_[at] = std::move(*found.report);
          modules_[at].cached = true;
          marks_[at].sectionsKept = detail != ResultStore::Detail::Whole;
        } else if (request_.all) {
          // A file of no module: left out of --all; named, it is checked
          // again, which reads its headers alone, to say why.
          marks_[at].dropped = true;
        } else {
          known[index] = false;
        }
      });
    for (std::size_t index = 0; index < asked.size(); ++index)
      if (!known[index] || request_.rescan) pending_.push_back(asked[index]);
    if (store_ && detail == ResultStore::Detail::Verdict && request_.find && !request_.rescan) {
      std::map<std::string, std::vector<RegistrationTable>> registering =
          store_->Registering(*request_.find);
      for (std::size_t at = 0; at < modules_.size(); ++at)
        if (marks_[at].sectionsKept && !modules_[at].failure)
          if (const auto found = registering.find(modules_[at].file); found != registering.end())
            modules_[at].tables = std::move(found->second);
    }
  }

  // Inspects what is left, and keeps in the store what stays true.
  void InspectTheRest(Inspections& inspections, const RunProgress& progress) {
    std::vector<InspectionTarget> targets;
    std::vector<std::string> names;
    targets.reserve(pending_.size());
    names.reserve(pending_.size());
    for (const std::size_t at : pending_) {
      targets.push_back({modules_[at].name, modules_[at].file});
      names.push_back(modules_[at].name);
    }
    if (progress.begin) progress.begin(names, request_.all);
    InspectionEvents events;
    events.started = [&](std::size_t index) {
      if (progress.started) progress.started(index);
    };
    events.waiting = [&] {
      if (progress.waiting) progress.waiting();
    };
    events.done = [&](std::size_t index, InspectionResult result) {
      if (progress.done) progress.done(index);
      Take(pending_[index], std::move(result));
    };
    inspections.Run(targets, request_.jobs, events);
    if (progress.end) progress.end();
    if (!store_) return;
    try {
      store_->Save();
    } catch (const std::exception& error) {
      outcome_.report.warnings.push_back(std::string("the result cache is not saved: ") +
                                         error.what());
    }
    const std::vector<std::string> warnings = store_->TakeWarnings();
    outcome_.report.warnings.insert(outcome_.report.warnings.begin(), warnings.begin(),
                                    warnings.end());
  }

  // The verdicts: every cause named once, in order: the modules', the
  // collisions, the run's own; then the status and the summary.
  RunOutcome Conclude() {
    InspectionReport& report = outcome_.report;
    // The modules kept in place, those dropped taken out.
    std::size_t kept = 0;
    outcome_.sectionsKept.reserve(modules_.size());
    for (std::size_t at = 0; at < modules_.size(); ++at) {
      if (marks_[at].dropped) {
        ++notModules_;
        continue;
      }
      if (kept != at) modules_[kept] = std::move(modules_[at]);
      ++kept;
      outcome_.sectionsKept.push_back(marks_[at].sectionsKept);
    }
    modules_.resize(kept);
    report.modules = std::move(modules_);
    if (request_.check && report.modules.empty())
      runFaults_.push_back({ExitCode::Unchecked, "",
                            "--check checked nothing: no module on the search path (" +
                                FoldersText(folders_) + ")"});
    if (baseline_) Compare();

    AddModuleFaults(report, request_.check, report.faults);
    if (request_.check) {
      report.collisions = RegistrationConflicts(report.modules);
      for (const RegistrationConflict& collision : report.collisions)
        report.faults.push_back({collision.code, "", collision.text});
    }
    report.faults.insert(report.faults.end(), runFaults_.begin(), runFaults_.end());
    if (request_.find) Find();

    outcome_.status = Status();
    RunSummary summary = Summarise(report, request_.check);
    summary.notModules = notModules_;
    summary.skipped = skipped_;
    summary.foldersNotRead = foldersNotRead_;
    summary.status = outcome_.status;
    report.summary = summary;
    if (outcome_.found) {
      outcome_.found->faults = report.faults;
      outcome_.found->summary = summary;
    }
    return std::move(outcome_);
  }

private:
  // Each folder of the path that could not be read: a warning, and with
  // --check a cause.
  void TakeFolderProblems(const std::vector<FolderProblem>& problems) {
    for (const FolderProblem& problem : problems) {
      ++foldersNotRead_;
      if (request_.check)
        runFaults_.push_back(
            {ExitCode::Unchecked, "",
             FolderLine(problem) + ": --check cannot vouch for the modules it holds"});
      else
        outcome_.report.warnings.push_back(FolderLine(problem));
    }
  }

  // What of the store's reports the run reads: their registrations for the
  // rules of --check (and with it --find), the whole report for
  // --compare; else their verdict alone, a warm --find the registrations
  // that answer it (Registering).
  ResultStore::Detail DetailRead() const {
    if (baseline_) return ResultStore::Detail::Whole;
    if (request_.check) return ResultStore::Detail::Registrations;
    return ResultStore::Detail::Verdict;
  }

  // What came of one inspection, under the run's names whatever the
  // inspection made of them, kept when it stays true.
  void Take(std::size_t at, InspectionResult result) {
    ModuleReport& module = modules_[at];
    result.report.name = module.name;
    result.report.file = module.file;
    result.report.cached = false;
    if (result.noMarker) {
      if (store_) store_->Keep(module.file, ResultStore::Known{std::nullopt}, result.inspected);
      marks_[at].dropped = request_.all;
    } else if (store_ && Keepable(result.report)) {
      store_->Keep(module.file, ResultStore::Known{result.report}, result.inspected);
    }
    module = std::move(result.report);
  }

  // Each module held to the baseline; with --all, the whole path answers
  // for the whole baseline, and named modules are compared alone.
  void Compare() {
    std::set<std::string> reported;
    for (ModuleReport& module : outcome_.report.modules) {
      reported.insert(module.name);
      if (!module.failure)
        module.comparison = CompareWithBaseline(module, baseline_->modules, baseline_->file);
    }
    if (!request_.all) return;
    for (const ModuleReport& expected : baseline_->modules)
      if (!reported.count(expected.name))
        runFaults_.push_back({ExitCode::Incompatible, expected.name,
                              "module '" + expected.name + "' of the baseline " + baseline_->file +
                                  " is not on the search path"});
  }

  void Find() {
    FindReport& found = outcome_.found.emplace();
    found.query = *request_.find;
    found.registrations = FindRegistrations(outcome_.report.modules, found.query);
    if (found.registrations.empty())
      outcome_.report.faults.push_back(
          {ExitCode::ModuleNotFound, "", "no module registers '" + found.query + "'"});
  }

  // --find without --check asks only whether anything registers the name.
  ExitCode Status() const {
    if (request_.find && !request_.check)
      return outcome_.found->registrations.empty() ? ExitCode::ModuleNotFound : ExitCode::Success;
    std::vector<ExitCode> causes;
    causes.reserve(outcome_.report.faults.size());
    for (const RunFault& fault : outcome_.report.faults) causes.push_back(fault.code);
    return RunStatus(causes);
  }

  const RunRequest& request_;
  const std::optional<Baseline>& baseline_;
  const ModuleSource& source_;
  ResultStore* store_;
  RunOutcome outcome_;
  std::vector<ModuleReport> modules_;  // each module's, as far as the run has come
  std::vector<Marks> marks_;           // of each of modules_
  std::vector<std::size_t> pending_;   // of modules_, those to inspect
  std::vector<std::string> folders_;   // of the search path, with --all
  std::vector<RunFault> runFaults_;    // the run's own, after the modules'
  std::size_t notModules_ = 0, skipped_ = 0, foldersNotRead_ = 0;
};

}  // namespace

RunOutcome RunInspection(const RunRequest& request, const std::optional<Baseline>& baseline,
                         const ModuleSource& source, Inspections& inspections, ResultStore* store,
                         const RunProgress& progress) {
  Run run(request, baseline, source, store);
  run.TakeTargets();
  run.ServeFromStore();
  run.InspectTheRest(inspections, progress);
  return run.Conclude();
}

ModuleList ListModules(const ModuleSource& source) {
  ModuleList list;
  const SearchPathFiles files = source.Files();
  list.searchPath = files.folders;
  for (const FolderProblem& problem : files.folderProblems) {
    ++list.foldersNotRead;
    list.warnings.push_back(FolderLine(problem));
  }
  for (const ListedFile& listed : files.files) {
    if (listed.problem) {
      ++list.skipped;
      list.warnings.push_back(SkippedLine(listed));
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
