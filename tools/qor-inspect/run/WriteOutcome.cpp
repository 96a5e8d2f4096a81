/*
 * Calls the writer's Next once for each module, in report order, with the store's section or with
 * null for the report's own entry. The outcome changes on the way: failures replace modules whose
 * section is missing, and store warnings are appended.
 */
#include "WriteOutcome.h"

void WriteOutcome(ReportFormat format, RunOutcome& outcome, ResultStore* store,
                  const ReportWriter::Sink& sink,
                  const std::function<void(const std::string&)>& warn) {
  InspectionReport& report = outcome.report;
  ReportWriter writer(format, report, sink);
  const auto takeWarnings = [&] {
    if (!store) return;
    for (std::string& warning : store->TakeWarnings()) {
      warn(warning);
      report.warnings.push_back(std::move(warning));
    }
  };
  for (std::size_t at = 0; at < report.modules.size(); ++at) {
    // An index past the end of sectionsKept counts as not kept.
    if (!store || at >= outcome.sectionsKept.size() || !outcome.sectionsKept[at]) {
      writer.Next(nullptr);
      continue;
    }
    ModuleReport& module = report.modules[at];
    if (const std::optional<ModuleSection> section = store->Section(module.file, format)) {
      writer.Next(&*section);
      continue;
    }
    // Its verdict was read, its report cannot be shown: say so in its place.
    ModuleReport unshown;
    unshown.name = module.name;
    unshown.file = module.file;
    unshown.cached = true;
    unshown.failure =
        ModuleFailure{ExitCode::Failed, module.file +
                                            ": its report kept in the result cache cannot be "
                                            "shown; the next run inspects it again"};
    // Must precede Next, so that the null argument stands for the failure and not the partly read
    // report.
    module = std::move(unshown);
    writer.Next(nullptr);
    takeWarnings();
  }
  takeWarnings();
  writer.Finish();
}
