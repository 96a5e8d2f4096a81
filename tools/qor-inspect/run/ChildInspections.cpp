#include "ChildInspections.h"

#include "File.h"
#include "ModuleFileCheck.h"
#include "ReportJson.h"
#include "SystemError.h"
#include "Workers.h"

#include <memory>
#include <stdexcept>

namespace {

constexpr char kReportKey[] = "report";
constexpr char kNoMarkerKey[] = "noMarker";
constexpr char kInspectedKey[] = "inspected";

Json IdentityJson(const std::optional<FileIdentity>& identity) {
  if (!identity) return nullptr;
  return Json::array({identity->device, identity->inode, identity->size,
                      identity->modifiedNanoseconds, identity->changedNanoseconds, identity->mode});
}

std::optional<FileIdentity> IdentityOfJson(const Json& sent) {
  if (sent.is_null()) return std::nullopt;
  if (!sent.is_array() || sent.size() != 6) throw std::invalid_argument("not a file's identity");
  FileIdentity identity;
  identity.device = sent.at(0).get<std::uint64_t>();
  identity.inode = sent.at(1).get<std::uint64_t>();
  identity.size = sent.at(2).get<std::uint64_t>();
  identity.modifiedNanoseconds = sent.at(3).get<std::int64_t>();
  identity.changedNanoseconds = sent.at(4).get<std::int64_t>();
  identity.mode = sent.at(5).get<std::uint32_t>();
  return identity;
}

}  // namespace

InspectionResult InspectTarget(const InspectionTarget& target, const InspectionLimits& limits) {
  InspectionResult result;
  try {
    std::unique_ptr<ModuleFile> file = OpenModuleFile(target.file);
    result.inspected = IdentityOfOpenFile(file->Native());
    result.report = InspectInChild(CheckModuleFile(std::move(file), target.name), limits);
  } catch (const ModuleFileRefused& refusal) {
    result.noMarker = refusal.FileKind() == RefusedFileKind::NotAModule;
    result.report.failure = ModuleFailure{refusal.Code(), refusal.what()};
  } catch (const InspectFailure& failure) {
    result.report.failure = ModuleFailure{failure.Code(), failure.what()};
  }
  result.report.name = target.name;
  result.report.file = target.file;
  return result;
}

namespace {

// A worker's server, made before the run grows: a target in, what came of
// its inspection out. The target crosses as its name and file apart by a
// NUL, which neither holds, so that a file's name arrives byte for byte
// whatever it is.
WorkServer Server(const InspectionLimits& limits) {
  return [limits](const std::string& text) {
    const std::size_t apart = text.find('\0');
    const InspectionTarget target{text.substr(0, apart), text.substr(apart + 1)};
    const InspectionResult result = InspectTarget(target, limits);
    return CompactJsonText({{kReportKey, result.report},
                            {kNoMarkerKey, result.noMarker},
                            {kInspectedKey, IdentityJson(result.inspected)}});
  };
}

Workers MakeWorkers(const InspectionLimits& limits, unsigned jobs) {
  try {
    return Workers(jobs, Server(limits));
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::Failed, error.what());
  }
}

}  // namespace

ChildInspections::ChildInspections(const InspectionLimits& limits, unsigned jobs)
    : workers_(MakeWorkers(limits, jobs)) {}

void ChildInspections::Run(const std::vector<InspectionTarget>& targets, unsigned jobs,
                           const InspectionEvents& events) {
  WorkPlan plan;
  plan.count = targets.size();
  plan.jobs = jobs;
  plan.text = [&](std::size_t index) { return targets[index].name + '\0' + targets[index].file; };
  plan.started = events.started;
  plan.waiting = events.waiting;
  plan.done = [&](std::size_t index, std::optional<std::string> text) {
    // The worker is a fork of this program; only the module's child is not.
    // What comes back is read all the same, and anything else than a result
    // fails the target alone.
    InspectionResult result;
    try {
      const Json sent = text ? Json::parse(*text) : Json();
      result.report = sent.at(kReportKey).get<ModuleReport>();
      result.noMarker = sent.at(kNoMarkerKey).get<bool>();
      result.inspected = IdentityOfJson(sent.at(kInspectedKey));
    } catch (const std::exception&) {
      result = InspectionResult();
      result.report.failure = ModuleFailure{
          ExitCode::Failed, targets[index].file + ": the worker that inspected it ended first"};
    }
    events.done(index, std::move(result));
  };
  try {
    workers_.Run(plan);
  } catch (const SystemError& error) {
    throw InspectFailure(ExitCode::Failed, error.what());
  }
}
