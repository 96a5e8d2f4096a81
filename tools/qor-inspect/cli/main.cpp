// qor-inspect: loads modules as the application's process does and reports
// what each one registers, or, with --demo, runs a module's layout services
// on sample documents. Each module runs in a child process of its own (see
// InspectionChild.h). Everything is gathered before anything is written: a
// run in which no module could be inspected leaves standard output empty,
// and a module that could not be is named on standard error, one line,
// while the others are reported.

#include "BaselineFile.h"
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
#include "ReportOutput.h"
#include "Soundness.h"
#include "StandardStreams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
ModuleReport Target(const ModuleRequest& request, const std::vector<std::string>& directories) {
  ModuleReport target;
  try {
    const std::string file = request.kind == ModuleRequest::Kind::Name
                                 ? FindModule(request.text, directories)
                                 : request.text;
    target.name = ModuleNameOfFile(file);
    target.file = fs::absolute(file).lexically_normal().string();
  } catch (const InspectFailure& failure) {
    target.name = request.text;
    target.failure = ModuleFailure{failure.Code(), failure.what()};
  }
  return target;
}

std::vector<ModuleReport> Targets(const InspectOptions& options) {
  const std::vector<std::string> directories = ModuleSearchPath(options.modulePath);
  std::vector<ModuleReport> targets;
  for (const ModuleRequest& request : options.modules)
    targets.push_back(Target(request, directories));
  return targets;
}

ModuleReport InspectTarget(const ModuleReport& target, const InspectOptions& options) {
  if (target.failure) return target;
  ModuleReport report;
  try {
    const CheckedModuleFile checked = CheckModuleFile(target.file);
    report = InspectInChild(checked, options.limits);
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

int Inspect(const InspectOptions& options) {
  const std::vector<ModuleReport> baseline =
      options.baseline ? ReadBaseline(*options.baseline) : std::vector<ModuleReport>();
  InspectionReport report;
  for (const ModuleReport& target : Targets(options)) {
    ModuleReport module = InspectTarget(target, options);
    if (options.baseline && !module.failure)
      module.comparison = CompareWithBaseline(module, baseline, *options.baseline);
    report.modules.push_back(std::move(module));
  }
  report.developmentStage = DevelopmentStageInEnvironment();
  report.checked = options.check;

  int status = static_cast<int>(ExitCode::Success);
  for (const ModuleReport& module : report.modules) {
    const int code = ModuleStatus(module, options);
    if (status == 0) status = code;
  }
  const bool anyInspected = std::any_of(report.modules.begin(), report.modules.end(),
                                        [](const ModuleReport& module) { return !module.failure; });
  if (anyInspected) WriteReport(Render(options.format, report));
  return status;
}

int Demo(const InspectOptions& options) {
  const ModuleReport target = Targets(options).front();
  if (target.failure) throw InspectFailure(target.failure->code, target.failure->message);
  const CheckedModuleFile checked = CheckModuleFile(target.file);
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
  list.modules = ModulesOnPath(list.searchPath);
  WriteReport(Render(options.format, list));
  return static_cast<int>(ExitCode::Success);
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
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
    return options.modules.empty() ? List(options) : Inspect(options);
  } catch (const InspectFailure& failure) {
    PrintError(failure.what());
    return static_cast<int>(failure.Code());
  } catch (const std::exception& exception) {
    PrintError(exception.what());
    return static_cast<int>(ExitCode::Failed);
  }
}
