#ifndef InspectionRun_h
#define InspectionRun_h

// One run of the tool over modules: which modules it takes, what of them
// the result store already knows, the inspections of the others, what of
// their results is kept, the verdicts of --check and --compare, every
// cause named once, the exit status and the summary. Nothing here reads a
// folder, starts a child or writes a file itself: ModuleSource,
// Inspections and ResultStore do, so that these rules are tested alone.

#include "Inspections.h"
#include "ModuleList.h"
#include "ModuleSource.h"
#include "ReportOutput.h"
#include "ResultStore.h"
#include "RunRequest.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A report saved earlier, for --compare.
struct Baseline {
  std::string file;
  std::vector<ModuleReport> modules;
};

// What a run tells as it goes, for a progress line; each may be empty.
struct RunProgress {
  // The inspections about to run, by name; `files` when they are files not
  // yet known to be modules (--all).
  std::function<void(const std::vector<std::string>& names, bool files)> begin;
  std::function<void(std::size_t)> started;
  std::function<void(std::size_t)> done;
  std::function<void()> waiting;
  // Before anything else is written.
  std::function<void()> end;
};

struct RunOutcome {
  InspectionReport report;          // every module, its faults, warnings and summary
  std::optional<FindReport> found;  // with --find
  ExitCode status = ExitCode::Success;
  // For each module of the report: whether the store served it and keeps
  // its sections written (ResultStore::Section), so that its report here
  // holds only what the run read of it (WriteOutcome.h writes it).
  std::vector<bool> sectionsKept;
};

// Runs `request`: the modules named, or with `request.all` every module of
// `source`, each from `store` (when there is one) while what it knows
// still holds, read no further than the run uses it (a warm --find reads
// the registrations that answer it and the verdicts, --check the
// registrations, --compare the whole reports), and otherwise from
// `inspections`, and keeps in `store` what
// is the module's own and stays true while its files do (ExitCodeList.h's
// `cached`). With --all, a file that exports no marker is no module of the
// path and is left out, counted; an entry that is no file of a module is
// skipped with a warning; a folder that cannot be read is a warning, and
// with --check a cause (Unchecked), as is a run that checked no module.
// The status is RunStatus of every cause, but with --find and without
// --check only whether anything registers the name counts.
RunOutcome RunInspection(const RunRequest& request, const std::optional<Baseline>& baseline,
                         const ModuleSource& source, Inspections& inspections, ResultStore* store,
                         const RunProgress& progress);

// The modules of `source`'s search path, each file's own bytes asked
// whether it is one; nothing of any is run.
ModuleList ListModules(const ModuleSource& source);

#endif
