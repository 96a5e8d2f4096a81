/*
 * Resolves the request's first module, checks its file, runs the demo in a child and labels the
 * report with the module's name and file.
 */
#include "DemoRun.h"

#include "InspectFailure.h"
#include "InspectionChild.h"
#include "ModuleFileCheck.h"
#include "RequestedModule.h"
#include "Soundness.h"

DemoOutcome RunDemo(const RunRequest& request, const ModuleSource& source) {
  const ModuleReport target = RequestedModule(request.modules.front(), source);
  // A failed lookup ends here, before the file is checked or a child is started.
  if (target.failure) throw InspectFailure(target.failure->code, target.failure->message);
  const CheckedModuleFile checked = CheckModuleFile(target.file, target.name);
  DemoOutcome outcome;
  outcome.report = DemoInChild(checked, request.limits);
  outcome.report.module = target.name;
  outcome.report.file = target.file;
  outcome.report.checked = request.check;
  // Without the check, the status stays Success.
  if (request.check) {
    outcome.problems = SoundnessProblems(outcome.report);
    if (!outcome.problems.empty()) outcome.status = ExitCode::NotSound;
  }
  return outcome;
}
