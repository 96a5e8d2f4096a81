// qor-inspect: loads modules as the application's process does and reports
// what each one registers. Everything is gathered before anything is
// written, so that a failure leaves standard output empty.

#include "InspectFailure.h"
#include "InspectOptions.h"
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

InspectionReport Inspect(const InspectOptions& options) {
  const std::vector<std::string> directories = ModuleSearchPath(options.modulePath);
  InspectionReport report;
  for (const ModuleRequest& request : options.modules) {
    const std::string file = request.kind == ModuleRequest::Kind::Name
                                 ? FindModule(request.text, directories)
                                 : request.text;
    report.modules.push_back(InspectModule(file));
  }
  report.developmentStage = DevelopmentStageInEnvironment();
  return report;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const InspectOptions options = ParseOptions(argc, argv);
    if (options.help) return WriteAll(UsageText()) ? 0 : static_cast<int>(ExitCode::Failed);
    const InspectionReport report = Inspect(options);
    if (!WriteAll(options.json ? RenderJson(report) : RenderText(report))) {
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
