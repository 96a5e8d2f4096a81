#include "CacheKey.h"

#include "CacheStorage.h"
#include "Library.h"
#include "Process.h"
#include "ReportJson.h"

#include <cstdlib>

namespace {

Json IdentityJson(const FileIdentity& identity) {
  return {{"device", identity.device},
          {"inode", identity.inode},
          {"size", identity.size},
          {"modifiedNanoseconds", identity.modifiedNanoseconds},
          {"changedNanoseconds", identity.changedNanoseconds},
          {"mode", identity.mode}};
}

}  // namespace

const std::vector<std::string> kKeyVariables = {
    // The module's switches, and its development stage.
    "QOR_NOV4CONT",
    "QOR_NEWDIM",
    "QOR_NEW_PLUS_OLD",
    "DIM_NO_LDRLDC",
    "QOR_DIM_SLOPE",
    "QOR_DIM_DEPTH",
    "QORDevelopmentStage",
    // The platform's log of abnormal ends.
    "QOR_ABEND_LOG",
// What the dynamic loader finds and brings in with a module.
#ifdef _WIN32
    "PATH",
#else
    "LD_LIBRARY_PATH",
    "LD_PRELOAD",
#endif
};

std::string CacheKey(const std::string& toolVersion, std::chrono::milliseconds timeLimit,
                     const ProcessLimits& limits, const std::optional<SandboxLevel>& sandbox) {
  Json protections = Json::object();
  if (sandbox)
    for (const ProtectionFacts& facts : kProtections)
      protections[facts.key] = sandbox->Has(facts.protection);
  const std::string platform = PlatformLibraryFile();
  const std::optional<FileIdentity> platformIdentity = IdentityOfFile(platform);
  Json environment = Json::object();
  for (const std::string& name : kKeyVariables) {
    const char* value = std::getenv(name.c_str());
    environment[name] = value ? Json(value) : Json(nullptr);
  }
  const Json key = {
      {"tool", toolVersion},
      {"platform",
       {{"file", platform},
        {"identity", platformIdentity ? IdentityJson(*platformIdentity) : Json(nullptr)}}},
      {"environment", environment},
      {"limits",
       {{"milliseconds", timeLimit.count()},
        {"memoryBytes", limits.memoryBytes},
        {"fileSizeBytes", limits.fileSizeBytes},
        {"processes", limits.processes}}},
      {"sandbox", sandbox
                      ? Json{{"landlockAbi", sandbox->landlockAbi}, {"protections", protections}}
                      : Json(nullptr)}};
  return key.dump(-1, ' ', false, Json::error_handler_t::replace);
}
