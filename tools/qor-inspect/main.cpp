// qor-inspect: loads modules as the application's process does and reports
// what each one registers, or, with --demo, runs a module's layout services
// on sample documents. Everything is gathered before anything is written,
// so that a failure leaves standard output empty.

#include "InspectFailure.h"
#include "InspectOptions.h"
#include "LayoutServicesDemo.h"
#include "ModuleInspection.h"
#include "ModuleSearch.h"
#include "ReportOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One line, whatever the message holds (a file name may carry a newline).
void PrintError(const std::string& message) {
  std::string line = "qor-inspect: " + message;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  std::fprintf(stderr, "%s\n", line.c_str());
}

bool WriteAll(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

std::vector<std::string> ModuleFiles(const InspectOptions& options) {
  const std::vector<std::string> directories = ModuleSearchPath(options.modulePath);
  std::vector<std::string> files;
  for (const ModuleRequest& request : options.modules)
    files.push_back(request.kind == ModuleRequest::Kind::Name
                        ? FindModule(request.text, directories)
                        : request.text);
  return files;
}

std::string Inspect(const InspectOptions& options) {
  InspectionReport report;
  for (const std::string& file : ModuleFiles(options))
    report.modules.push_back(InspectModule(file));
  report.developmentStage = DevelopmentStageInEnvironment();
  return options.json ? RenderJson(report) : RenderText(report);
}

std::string Demo(const InspectOptions& options) {
  const DemoReport report = RunLayoutServicesDemo(ModuleFiles(options).front());
  return options.json ? RenderJson(report) : RenderText(report);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const InspectOptions options = ParseOptions(argc, argv);
    if (options.help) return WriteAll(UsageText()) ? 0 : static_cast<int>(ExitCode::Failed);
    if (!WriteAll(options.demo ? Demo(options) : Inspect(options))) {
      PrintError(std::string("cannot write the report: ") + std::strerror(errno));
      return static_cast<int>(ExitCode::Failed);
    }
    return static_cast<int>(ExitCode::Success);
  } catch (const InspectFailure& failure) {
    PrintError(failure.what());
    return static_cast<int>(failure.Code());
  } catch (const std::exception& exception) {
    PrintError(exception.what());
    return static_cast<int>(ExitCode::Failed);
  }
}
