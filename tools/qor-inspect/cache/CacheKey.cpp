#include "CacheKey.h"

#include "CacheStorage.h"
#include "Library.h"
#include "Process.h"
#include "ReportJson.h"
#include "ReportOutput.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Whether the search path `list` (':' between folders) holds a folder that
// is not absolute; an empty one is the current folder too.
bool HasRelativeFolder(const std::string& list) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = list.find(':', start);
    const std::string folder = list.substr(start, end == std::string::npos ? end : end - start);
    if (folder.empty() || folder[0] != '/') return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

Json IdentityJson(const FileIdentity& identity) {
  return {{"device", identity.device},
          {"inode", identity.inode},
          {"size", identity.size},
          {"modifiedNanoseconds", identity.modifiedNanoseconds},
          {"changedNanoseconds", identity.changedNanoseconds},
          {"mode", identity.mode}};
}

// How this build writes a module's sections, as a number: a sample module
// that holds every field, written in each format, inspected and failed. A
// build that writes them otherwise has another key, so that no section
// written by an older build is shown as this one's.
std::string SectionsForm() {
  ModuleReport module;
  module.name = "Sample";
  module.file = "/modules/libSample.so";
  module.output = {"out\n", "err\n"};
  module.markerSymbol = "Marker";
  module.markerAnswer = 1;
  InterfaceBinding binding{"00000000-0000-0000-0000-000000000000",
                           "QORISample",
                           "Frame",
                           "QORBaseUnknown",
                           8,
                           true,
                           true};
  module.tables = {{3, {{1, true, {binding}}}}};
  module.loadedWith = {{"/modules/libOther.so", module.tables}};
  module.switches = {{SwitchQueries().front(), 0}};
  module.load = LoadCost{1, 1};
  module.libraries = {"/modules/libOther.so"};
  module.cached = true;
  module.sandbox = SandboxLevelOf(true, true, 0, false);
  ModuleReport failed;
  failed.name = module.name;
  failed.file = module.file;
  failed.failure = ModuleFailure{ExitCode::Signalled, "crashed"};
  failed.cached = true;
  std::string written;
  for (const ModuleReport* report : {&module, &failed})
    for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json}) {
      const ModuleSection section = WriteModuleSection(format, *report);
      written += section.before + '\0' + section.after + '\0';
    }
  char number[24];
  std::snprintf(number, sizeof number, "%016zx", std::hash<std::string>()(written));
  return number;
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
  // Where the loader finds a library that a name alone asks for: its
  // cache, and, when LD_LIBRARY_PATH holds a relative folder, the current
  // folder that it is taken against.
  const std::string loaderCache = LoaderCacheFile();
  const std::optional<FileIdentity> loaderCacheIdentity =
      loaderCache.empty() ? std::nullopt : IdentityOfFile(loaderCache);
  Json folder = nullptr;
  if (const char* path = std::getenv("LD_LIBRARY_PATH"); path && HasRelativeFolder(path)) {
    std::error_code noFolder;
    folder = fs::current_path(noFolder).string();
  }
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
      {"loader",
       {{"cache", loaderCacheIdentity ? IdentityJson(*loaderCacheIdentity) : Json(nullptr)},
        {"currentFolder", folder}}},
      {"limits",
       {{"milliseconds", timeLimit.count()},
        {"memoryBytes", limits.memoryBytes},
        {"fileSizeBytes", limits.fileSizeBytes},
        {"processes", limits.processes}}},
      {"sections", SectionsForm()},
      {"sandbox", sandbox
                      ? Json{{"landlockAbi", sandbox->landlockAbi}, {"protections", protections}}
                      : Json(nullptr)}};
  return key.dump(-1, ' ', false, Json::error_handler_t::replace);
}
