#include "InspectionChild.h"

#include "InspectFailure.h"
#include "Process.h"
#include "ReportJson.h"
#include "SystemError.h"

#include <cstdio>

namespace {

constexpr char kFailureKey[] = "failure";
constexpr char kReportKey[] = "report";

std::string Seconds(std::chrono::milliseconds limit) {
  const long long milliseconds = limit.count();
  std::string text = std::to_string(milliseconds / 1000);
  if (milliseconds % 1000) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", milliseconds % 1000);
    text += fraction;
    text.erase(text.find_last_not_of('0') + 1);
  }
  return text + " s";
}

// Why the child gave no report, from how it ended.
ModuleFailure FailureOfEnd(const ToolProcessEnd& end, const std::string& file,
                           std::chrono::milliseconds limit) {
  switch (end.kind) {
    case ToolProcessEnd::Kind::TimedOut:
      return {ExitCode::TimedOut, file + ": the inspection ran past the time limit of " +
                                      Seconds(limit) + " and was stopped"};
    case ToolProcessEnd::Kind::Signalled:
      return {ExitCode::Signalled,
              file + ": the inspection was killed by " + SignalText(end.status)};
    case ToolProcessEnd::Kind::Exited:
      break;
  }
  return {ExitCode::ExitedItself, file + ": the module ended the inspection with exit status " +
                                      std::to_string(end.status)};
}

// The child's result: its report, or the failure it met. A child that
// ended otherwise than by handing a result over, or sent one that is not
// whole, gets the failure of how it ended.
Json ChildResult(const std::vector<std::string>& arguments, const std::string& file,
                 std::chrono::milliseconds limit, ModuleOutput& output) {
  ToolProcessEnd end;
  try {
    end = RunToolProcess(kChildOption, arguments, limit);
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::Failed, error.what());
  }
  output = {end.standardOutput, end.standardError};
  ModuleFailure failure = FailureOfEnd(end, file, limit);
  if (end.kind == ToolProcessEnd::Kind::Exited && end.status == 0) {
    Json result = Json::parse(end.channel, nullptr, false);
    if (result.is_object() && (result.contains(kReportKey) || result.contains(kFailureKey)))
      return result;
    failure = {ExitCode::Failed, file + ": the inspection ended without a report"};
  }
  return {
      {kFailureKey, {{"exitCode", static_cast<int>(failure.code)}, {"message", failure.message}}}};
}

ModuleFailure FailureFrom(const Json& json) {
  return {static_cast<ExitCode>(json.at("exitCode").get<int>()),
          json.at("message").get<std::string>()};
}

Json FailureJson(const InspectFailure& failure) {
  return {
      {kFailureKey, {{"exitCode", static_cast<int>(failure.Code())}, {"message", failure.what()}}}};
}

// Runs `work` for the module of `file` and writes what came of it to the
// channel: the report it made, or the failure it met.
template <class Work>
int RunChild(const std::string& channel, const std::string& file, const Work& work) {
  Json result;
  try {
    result = {{kReportKey, work()}};
  } catch (const InspectFailure& failure) {
    result = FailureJson(failure);
  } catch (const std::exception& error) {
    result = FailureJson(InspectFailure(ExitCode::Failed, file + ": " + error.what()));
  } catch (...) {
    result = FailureJson(InspectFailure(ExitCode::Failed,
                                        file + ": the module raised an exception of unknown type"));
  }
  // The module's own buffered output goes where it would have gone.
  std::fflush(nullptr);
  return WriteToChannel(channel, JsonText(result)) ? 0 : static_cast<int>(ExitCode::Failed);
}

}  // namespace

ModuleReport InspectInChild(const std::string& file, std::chrono::milliseconds limit) {
  ModuleOutput output;
  const Json result = ChildResult({"--file", file}, file, limit, output);
  ModuleReport report;
  try {
    if (result.contains(kReportKey))
      report = result.at(kReportKey).get<ModuleReport>();
    else
      report.failure = FailureFrom(result.at(kFailureKey));
  } catch (const Json::exception& error) {
    report = ModuleReport();
    report.failure = ModuleFailure{
        ExitCode::Failed, file + ": the inspection sent a report not of its form: " + error.what()};
  }
  report.output = output;
  return report;
}

DemoReport DemoInChild(const std::string& file, std::chrono::milliseconds limit) {
  ModuleOutput output;
  const Json result = ChildResult({"--demo", "--file", file}, file, limit, output);
  DemoReport report;
  try {
    if (!result.contains(kReportKey)) {
      const ModuleFailure failure = FailureFrom(result.at(kFailureKey));
      throw InspectFailure(failure.code, failure.message);
    }
    report = result.at(kReportKey).get<DemoReport>();
  } catch (const Json::exception& error) {
    throw InspectFailure(ExitCode::Failed,
                         file + ": the demo sent a report not of its form: " + error.what());
  }
  report.output = output;
  return report;
}

int RunInspectionChild(const std::string& channel, const std::string& file) {
  return RunChild(channel, file, [&] { return InspectModule(file); });
}

int RunDemoChild(const std::string& channel, const std::string& file,
                 const std::function<DemoReport()>& runDemo) {
  return RunChild(channel, file, runDemo);
}
