#include "InspectionChild.h"

#include "File.h"
#include "FileName.h"
#include "InspectFailure.h"
#include "MissingLibrary.h"
#include "ModuleSearch.h"
#include "Process.h"
#include "ReportBinary.h"
#include "ReportJson.h"
#include "ReportValidity.h"
#include "Sandbox.h"
#include "SystemError.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr char kFailureKey[] = "failure";

// `text` as the channel, which is JSON, carries it: each byte of no UTF-8
// character as U+FFFD.
std::string AsTheChannelCarries(const std::string& text) {
  return Json::parse(CompactJsonText(Json(text))).get<std::string>();
}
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

std::string Mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Why the child gave no report, from how it ended.
ModuleFailure FailureOfEnd(const ToolProcessEnd& end, const std::string& file,
                           std::chrono::milliseconds limit, const ProcessLimits& limits) {
  switch (end.kind) {
    case ToolProcessEnd::Kind::TimedOut:
      return {ExitCode::TimedOut, file + ": the inspection ran past the time limit of " +
                                      Seconds(limit) + " and was stopped"};
    case ToolProcessEnd::Kind::OutOfMemory:
      return {ExitCode::LimitReached, file + ": the inspection ran past the memory limit of " +
                                          Mebibytes(limits.memoryBytes) + " and was stopped"};
    case ToolProcessEnd::Kind::FileTooLarge:
      return {ExitCode::LimitReached, file +
                                          ": the inspection wrote a file past the size limit of " +
                                          Mebibytes(limits.fileSizeBytes) + " and was stopped"};
    case ToolProcessEnd::Kind::Signalled:
      return {ExitCode::Signalled,
              file + ": the inspection was killed by " + SignalText(end.status)};
    case ToolProcessEnd::Kind::Exited:
      break;
  }
  return {ExitCode::ExitedItself, file + ": the module ended the inspection with exit status " +
                                      std::to_string(end.status)};
}

ModuleFailure Refused(const std::string& file, const std::string& why) {
  return {ExitCode::Misreported, file + ": the inspection's report was refused: " + why};
}

// The first byte of a report that a child sends in the tool's binary form
// (ReportBinary.h), which starts no JSON text: what the tool's own child
// sends of a report it made. A failure, and the demo's report, it sends as
// JSON, the form that the channel takes of anybody.
constexpr char kBinaryReport = '\0';

// What came of a child: what it sent, read strictly, one JSON object
// holding either its report or the failure it met and nothing else, or its
// report in the binary form and nothing else; or else what the parent
// found: the failure of how it ended, when it ended otherwise than by
// handing a result over, or the refusal of what it sent.
struct ChildAnswer {
  Json sent;
  std::optional<ModuleReport> report;  // sent in the binary form
  std::optional<ModuleFailure> found;
};

// Starts the child for the checked file, with `arguments` beside the file
// and the limits that the child applies itself, and waits for its end.
ToolProcessEnd StartChild(const std::vector<std::string>& arguments,
                          const CheckedModuleFile& checked, const InspectionLimits& limits) {
  std::vector<std::string> childArguments = arguments;
  childArguments.insert(
      childArguments.end(),
      {"--file-size-limit", std::to_string(limits.process.fileSizeBytes >> 20), "--process-limit",
       std::to_string(limits.process.processes), "--file", checked.file->Path()});
  try {
    return RunToolProcess(kChildOption, childArguments, limits.time, limits.process,
                          checked.file.get());
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::Failed, error.what());
  }
}

// A real report nests some seven levels deep; anything past this is
// refused before it is parsed, which would cost memory for every level.
constexpr int kDeepestNesting = 32;

// A report in the binary form, alone on the channel after its first byte;
// nothing when it is not.
std::optional<ModuleReport> BinaryReport(const std::string& channel, std::string& why) {
  try {
    std::size_t used = 0;
    ModuleReport report = ModuleReportFromBinary(std::string_view(channel).substr(1), used);
    if (used + 1 == channel.size() && !report.failure) return report;
    why = "it is not one report or one failure";
  } catch (const std::runtime_error& error) {
    why = error.what();
  }
  return std::nullopt;
}

ChildAnswer ChildResult(const ToolProcessEnd& end, const std::string& file,
                        const InspectionLimits& limits) {
  ModuleFailure failure = FailureOfEnd(end, file, limits.time, limits.process);
  if (end.kind == ToolProcessEnd::Kind::Exited && end.status == 0 && !end.channelOverflowed &&
      !end.channel.empty() && end.channel[0] == kBinaryReport) {
    std::string why;
    if (std::optional<ModuleReport> report = BinaryReport(end.channel, why))
      return {Json(), std::move(report), std::nullopt};
    return {Json(), std::nullopt, Refused(file, why)};
  }
  if (end.kind == ToolProcessEnd::Kind::Exited && end.status == 0) {
    if (JsonNestingDepth(end.channel) > kDeepestNesting)
      return {Json(), std::nullopt,
              Refused(file, "it nests deeper than " + std::to_string(kDeepestNesting) + " levels")};
    Json result = Json::parse(end.channel, nullptr, false);
    const bool whole = result.is_object() && result.size() == 1;
    if (end.channelOverflowed)
      failure = Refused(file, "it is longer than " + Mebibytes(kChannelLimit));
    else if (end.channel.empty())
      failure = {ExitCode::Failed, file + ": the inspection ended without a report"};
    else if (!whole || (!result.contains(kReportKey) && !result.contains(kFailureKey)))
      failure = Refused(file, "it is not one report or one failure");
    else
      return {std::move(result), std::nullopt, std::nullopt};
  }
  return {Json(), std::nullopt, failure};
}

// The failure that the child sent, shortened, if a child may send it: only
// what an inspection finds in the child itself; a refusal by the loader
// with who needs what, as the files of the module `checked` show it.
// Raises std::runtime_error otherwise, and nlohmann's errors for what is
// not of its form.
ModuleFailure FailureFrom(const Json& json, const CheckedModuleFile& checked) {
  if (json.size() != 2) throw std::runtime_error("its failure holds other fields");
  // A number of any size parses; only an int is read as one.
  const Json& exitCode = json.at("exitCode");
  if (!exitCode.is_number_integer() || exitCode < INT_MIN || exitCode > INT_MAX)
    throw std::runtime_error("its failure code is not an exit code");
  const int code = exitCode.get<int>();
  if (!IsExitCode(code) || !IsChildFailure(static_cast<ExitCode>(code)))
    throw std::runtime_error("it ends with the failure code " + std::to_string(code) +
                             ", which an inspection cannot give");
  std::string message = json.at("message").get<std::string>();
  if (code == static_cast<int>(ExitCode::NotLoadable))
    message = WithMissingLibrary(checked, Shortened(message));
  return {static_cast<ExitCode>(code), Shortened(message)};
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : "; ") + text;
  return joined;
}

Json FailureJson(const InspectFailure& failure) {
  return {
      {kFailureKey, {{"exitCode", static_cast<int>(failure.Code())}, {"message", failure.what()}}}};
}

// What the child sends of what it made: its report in the binary form;
// the demo's as one JSON object that holds it.
std::string ReportText(const ModuleReport& report) {
  std::string text(1, kBinaryReport);
  AppendBinary(text, report);
  return text;
}

std::string ReportText(const DemoReport& report) { return CompactJsonText({{kReportKey, report}}); }

// In the child: runs `work` for the module of `file` and answers the
// parent on the channel with what came of it: the report it made, or the
// failure it met.
template <class Work>
int AnswerParent(const std::string& channel, const std::string& file, const Work& work) {
  std::string text;
  Json result;
  try {
    text = ReportText(work());
  } catch (const InspectFailure& failure) {
    result = FailureJson(failure);
  } catch (const std::exception& error) {
    result = FailureJson(InspectFailure(ExitCode::Failed, file + ": " + error.what()));
  } catch (...) {
    result = FailureJson(InspectFailure(ExitCode::Failed,
                                        file + ": the module raised an exception of unknown type"));
  }
  if (text.empty()) text = CompactJsonText(result);
  // The module's own buffered output goes where it would have gone.
  std::fflush(nullptr);
  return WriteToChannel(channel, text) ? 0 : static_cast<int>(ExitCode::Failed);
}

}  // namespace

std::optional<SandboxLevel> ChildrenSandbox() {
  const std::optional<SandboxFacts>& facts = PreparedSandbox();
  if (!facts) return std::nullopt;
  return SandboxLevelOf(facts->notDumpable, facts->noCapabilities, facts->landlockAbi,
                        facts->systemCallFilter);
}

ModuleReport InspectInChild(const CheckedModuleFile& checked, const InspectionLimits& limits) {
  return TakeReport(StartChild({}, checked, limits), checked, limits);
}

DemoReport DemoInChild(const CheckedModuleFile& checked, const InspectionLimits& limits) {
  return TakeDemoReport(StartChild({"--demo"}, checked, limits), checked, limits);
}

ModuleReport TakeReport(const ToolProcessEnd& end, const CheckedModuleFile& checked,
                        const InspectionLimits& limits) {
  const std::string& file = checked.file->Path();
  ChildAnswer answer = ChildResult(end, file, limits);
  const Json& result = answer.sent;
  ModuleReport report;
  try {
    if (answer.found) {
      report.failure = answer.found;
    } else if (answer.report || result.contains(kReportKey)) {
      report =
          answer.report ? std::move(*answer.report) : result.at(kReportKey).get<ModuleReport>();
      // The parent's names, whatever the child made of them, for the
      // cross-check with the file.
      report.name = ModuleNameOfFile(file);
      // The channel is JSON, which carries a byte of no UTF-8 character as
      // U+FFFD: a name of such bytes comes back so, and is the file's.
      const std::string marker = kMarkerPrefix + report.name;
      if (report.markerSymbol == AsTheChannelCarries(marker)) report.markerSymbol = marker;
      if (const std::vector<std::string> defects = ReportDefects(report); !defects.empty())
        throw std::runtime_error(Joined(defects));
      if (const std::vector<std::string> found = Contradictions(report, checked); !found.empty())
        throw std::runtime_error("the file says otherwise: " + Joined(found));
    } else {
      report.failure = FailureFrom(result.at(kFailureKey), checked);
    }
  } catch (const std::exception& error) {
    report = ModuleReport();
    report.failure = Refused(file, Shortened(error.what()));
  }
  report.output = {end.standardOutput, end.standardError};
  // What held the child is the parent's to say, whatever the child wrote.
  report.sandbox = ChildrenSandbox();
  return report;
}

DemoReport TakeDemoReport(const ToolProcessEnd& end, const CheckedModuleFile& checked,
                          const InspectionLimits& limits) {
  const std::string& file = checked.file->Path();
  const ChildAnswer answer = ChildResult(end, file, limits);
  const Json& result = answer.sent;
  DemoReport report;
  ModuleFailure failure{ExitCode::Success, ""};
  try {
    if (answer.found) {
      failure = *answer.found;
    } else if (answer.report) {
      // A module's report is no demo's.
      failure = Refused(file, "it is not one report or one failure");
    } else if (result.contains(kReportKey)) {
      report = result.at(kReportKey).get<DemoReport>();
      if (const std::vector<std::string> defects = ReportDefects(report); !defects.empty())
        throw std::runtime_error(Joined(defects));
    } else {
      failure = FailureFrom(result.at(kFailureKey), checked);
    }
  } catch (const std::exception& error) {
    failure = Refused(file, Shortened(error.what()));
  }
  if (failure.code != ExitCode::Success) throw InspectFailure(failure.code, failure.message);
  report.output = {end.standardOutput, end.standardError};
  return report;
}

void RunAsInspectionChild(const std::string& channel, const std::string& file,
                          const ProcessLimits& limits, const std::function<DemoReport()>& runDemo) {
  int status = static_cast<int>(ExitCode::Failed);
  try {
    ConfineChild(limits);
    status = runDemo ? AnswerParent(channel, file, runDemo)
                     : AnswerParent(channel, file, [&] { return InspectModule(file); });
  } catch (const std::exception& error) {
    // Confined or not, nothing of the module has run: the parent reads the
    // line and the status.
    std::fprintf(stderr, "qor-inspect: %s\n", error.what());
  }
  std::_Exit(status);
}
