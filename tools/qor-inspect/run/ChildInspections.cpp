#include "ChildInspections.h"

#include "File.h"
#include "ModuleFileCheck.h"
#include "ReportBinary.h"
#include "SystemError.h"
#include "Workers.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace {

// The fields of a file's identity, in the order a worker writes them.
template <class Identity, class Io>
void VisitIdentity(Identity& identity, Io&& io) {
  io(identity.device);
  io(identity.inode);
  io(identity.size);
  io(identity.modifiedNanoseconds);
  io(identity.changedNanoseconds);
  io(identity.mode);
}

void AppendIdentity(std::string& out, const std::optional<FileIdentity>& identity) {
  out += identity ? '\1' : '\0';
  if (identity)
    VisitIdentity(*identity, [&out](const auto& field) {
      out.append(reinterpret_cast<const char*>(&field), sizeof field);
    });
}

// The identity that `bytes` hold from `at`, which moves past it.
std::optional<FileIdentity> IdentityFrom(std::string_view bytes, std::size_t& at) {
  const auto take = [&](std::size_t size) {
    if (size > bytes.size() - at) throw std::runtime_error("a result that ends early");
    const char* taken = bytes.data() + at;
    at += size;
    return taken;
  };
  const char present = *take(1);
  if (present == 0) return std::nullopt;
  if (present != 1) throw std::runtime_error("not a file's identity");
  FileIdentity identity;
  VisitIdentity(identity,
                [&take](auto& field) { std::memcpy(&field, take(sizeof field), sizeof field); });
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
// whatever it is; the result as whether the file exports no marker, a
// byte, the identity of the file it inspected, then the report in the
// tool's binary form.
WorkServer Server(const InspectionLimits& limits) {
  return [limits](const std::string& text) {
    const std::size_t apart = text.find('\0');
    const InspectionTarget target{text.substr(0, apart), text.substr(apart + 1)};
    const InspectionResult result = InspectTarget(target, limits);
    std::string bytes(1, result.noMarker ? '\1' : '\0');
    AppendIdentity(bytes, result.inspected);
    AppendBinary(bytes, result.report);
    return bytes;
  };
}

// What a worker sent, read as `Server` wrote it; raises std::runtime_error
// for anything else.
InspectionResult ResultOf(const std::string& bytes) {
  if (bytes.empty() || (bytes[0] != 0 && bytes[0] != 1))
    throw std::runtime_error("no result of an inspection");
  InspectionResult result;
  result.noMarker = bytes[0] == 1;
  std::size_t at = 1;
  result.inspected = IdentityFrom(bytes, at);
  std::size_t used = 0;
  result.report = ModuleReportFromBinary(std::string_view(bytes).substr(at), used);
  if (at + used != bytes.size()) throw std::runtime_error("more than one result");
  return result;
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
      if (!text) throw std::runtime_error("no result");
      result = ResultOf(*text);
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
