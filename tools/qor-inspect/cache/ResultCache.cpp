#include "ResultCache.h"

#include "Library.h"
#include "Process.h"
#include "ReportJson.h"
#include "ReportValidity.h"
#include "SystemError.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr char kDocument[] = "qor-inspect-cache";
constexpr int kFormat = 2;
// Far above the cache of thousands of modules; a longer file is no cache.
constexpr std::size_t kLargestCacheFile = std::size_t{256} << 20;
// Keys kept besides the current one, the most recent first: a cache that
// serves a few environments in turn, not every one ever met.
constexpr std::size_t kMostKeys = 8;
constexpr std::size_t kMostEntries = 1 << 16;
// A failure's message: the file's name, the cause, and what of the
// module's words is shown (kLongestFailureMessage).
constexpr std::size_t kLongestCachedMessage = 4 * kLongestReportText;
// The deepest a valid cache nests: a report's nine levels (a binding of a
// table of a library loaded with the module) and the cache's five.
constexpr int kDeepestNesting = 14;

Json IdentityJson(const FileIdentity& identity) {
  return {{"device", identity.device},
          {"inode", identity.inode},
          {"size", identity.size},
          {"modifiedNanoseconds", identity.modifiedNanoseconds},
          {"changedNanoseconds", identity.changedNanoseconds},
          {"mode", identity.mode}};
}

std::uint64_t Unsigned(const Json& value) {
  if (!value.is_number_unsigned()) throw std::runtime_error("a count that is not one");
  return value.get<std::uint64_t>();
}

std::int64_t Time(const Json& value) {
  if (!value.is_number_integer()) throw std::runtime_error("a time that is not one");
  return value.get<std::int64_t>();
}

FileIdentity IdentityFrom(const Json& json) {
  if (!json.is_object() || json.size() != 6)
    throw std::runtime_error("an identity not of its form");
  FileIdentity identity;
  identity.device = Unsigned(json.at("device"));
  identity.inode = Unsigned(json.at("inode"));
  identity.size = Unsigned(json.at("size"));
  identity.modifiedNanoseconds = Time(json.at("modifiedNanoseconds"));
  identity.changedNanoseconds = Time(json.at("changedNanoseconds"));
  const std::uint64_t mode = Unsigned(json.at("mode"));
  if (mode > UINT32_MAX) throw std::runtime_error("a mode that is not one");
  identity.mode = static_cast<std::uint32_t>(mode);
  return identity;
}

// The libraries of an entry, which must be those that its report names, in
// its order.
std::vector<ResultCache::KnownFile> LibrariesFrom(const Json& json,
                                                  const std::optional<ModuleReport>& report) {
  if (!json.is_array()) throw std::runtime_error("libraries not of their form");
  std::vector<ResultCache::KnownFile> libraries;
  for (const Json& item : json) {
    if (!item.is_object() || item.size() != 2)
      throw std::runtime_error("a library not of its form");
    libraries.push_back({item.at("file").get<std::string>(), IdentityFrom(item.at("identity"))});
  }
  const std::vector<std::string> none;
  const std::vector<std::string>& named = report ? report->libraries : none;
  if (named.size() != libraries.size() ||
      !std::equal(named.begin(), named.end(), libraries.begin(),
                  [](const std::string& file, const ResultCache::KnownFile& known) {
                    return file == known.file;
                  }))
    throw std::runtime_error("libraries other than its report's");
  return libraries;
}

// A report read from the cache, checked as strictly as one from a child:
// the cache file is anybody's to write.
ModuleReport ReportFrom(const Json& json, const std::string& file) {
  ModuleReport report = json.get<ModuleReport>();
  if (report.file != file || report.cached || report.comparison)
    throw std::runtime_error("a report of another file, or marked");
  for (const std::string* stream : {&report.output.standardOutput, &report.output.standardError})
    if (stream->size() > kStreamLimit) throw std::runtime_error("output past its limit");
  if (report.failure) {
    if (!IsCacheableFailure(report.failure->code) ||
        report.failure->message.size() > kLongestCachedMessage || !report.tables.empty() ||
        report.load)
      throw std::runtime_error("a failure not of its form");
    return report;
  }
  ModuleReport checked = report;
  checked.output = ModuleOutput();
  if (const std::vector<std::string> defects = ReportDefects(checked); !defects.empty())
    throw std::runtime_error(defects.front());
  return report;
}

Json EntriesJson(const std::map<std::string, ResultCache::Entry>& entries) {
  Json list = Json::array();
  for (const auto& [file, entry] : entries) {
    Json libraries = Json::array();
    for (const ResultCache::KnownFile& library : entry.libraries)
      libraries.push_back({{"file", library.file}, {"identity", IdentityJson(library.identity)}});
    list.push_back({{"file", file},
                    {"identity", IdentityJson(entry.identity)},
                    {"libraries", libraries},
                    {"report", entry.report ? Json(*entry.report) : Json(nullptr)}});
  }
  return list;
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

std::optional<std::string> DefaultCacheFile() {
  if (const char* variable = std::getenv("QOR_INSPECT_CACHE")) {
    if (!*variable) return std::nullopt;
    return std::string(variable);
  }
  const std::string folder = UserCacheDirectory();
  if (folder.empty()) return std::nullopt;
  return (fs::path(folder) / "qor-inspect" / "results.json").string();
}

bool IsCacheableFailure(ExitCode code) { return FactsOf(code).cached; }

ResultCache::ResultCache(std::string file, std::string key,
                         std::function<void(const std::string&)> warn)
    : file_(std::move(file)), key_(std::move(key)), warn_(std::move(warn)) {
  Contents contents = Read();
  known_ = std::move(contents[key_]);
}

ResultCache::Contents ResultCache::Read() const {
  Contents contents;
  try {
    const std::optional<std::string> text = ReadSmallFile(file_, kLargestCacheFile);
    if (!text) return contents;
    if (JsonNestingDepth(*text) > kDeepestNesting)
      throw std::runtime_error("it nests deeper than a cache");
    const Json document = Json::parse(*text, nullptr, false);
    if (!document.is_object() || document.size() != 3 || !document.contains("document") ||
        document.at("document") != kDocument)
      throw std::runtime_error("it is not a cache of qor-inspect");
    if (document.at("format") != kFormat)
      throw std::runtime_error("it is of another format than " + std::to_string(kFormat));
    const Json& groups = document.at("keys");
    if (!groups.is_array() || groups.size() > kMostKeys + 1)
      throw std::runtime_error("it holds too many keys");
    std::size_t count = 0;
    for (const Json& group : groups) {
      if (!group.is_object() || group.size() != 2)
        throw std::runtime_error("a key not of its form");
      const std::string key = group.at("key").get<std::string>();
      if (contents.count(key)) throw std::runtime_error("a key twice");
      Entries& entries = contents[key];
      const Json& list = group.at("entries");
      if (!list.is_array() || (count += list.size()) > kMostEntries)
        throw std::runtime_error("too many entries");
      for (const Json& item : list) {
        if (!item.is_object() || item.size() != 4)
          throw std::runtime_error("an entry not of its form");
        const std::string file = item.at("file").get<std::string>();
        Entry entry{IdentityFrom(item.at("identity")), std::nullopt, {}};
        if (const Json& report = item.at("report"); !report.is_null())
          entry.report = ReportFrom(report, file);
        entry.libraries = LibrariesFrom(item.at("libraries"), entry.report);
        if (!entries.emplace(file, std::move(entry)).second)
          throw std::runtime_error("a file twice");
      }
    }
  } catch (const std::exception& error) {
    if (!warned_) warn_("the result cache " + file_ + " is not used: " + Shortened(error.what()));
    warned_ = true;
    return Contents();
  }
  return contents;
}

const std::optional<FileIdentity>& ResultCache::IdentityNow(const std::string& path) const {
  const auto known = identities_.find(path);
  if (known != identities_.end()) return known->second;
  return identities_[path] = IdentityOfFile(path);
}

const ResultCache::Entry* ResultCache::Find(const std::string& path,
                                            const FileIdentity& identity) const {
  const auto found = known_.find(path);
  if (found == known_.end() || found->second.identity != identity) return nullptr;
  for (const KnownFile& library : found->second.libraries)
    if (IdentityNow(library.file) != library.identity) return nullptr;
  return &found->second;
}

void ResultCache::Store(const std::string& path, const FileIdentity& identity,
                        const std::optional<ModuleReport>& report) {
  Entry entry{identity, report, {}};
  if (report)
    for (const std::string& library : report->libraries) {
      const std::optional<FileIdentity>& now = IdentityNow(library);
      if (!now) return;
      entry.libraries.push_back({library, *now});
    }
  stored_[path] = entry;
  known_[path] = std::move(entry);
}

void ResultCache::Save() {
  if (stored_.empty()) return;
  const FileLock lock(file_ + ".lock");
  Contents contents = Read();
  Entries& current = contents[key_];
  for (const auto& [file, entry] : stored_) current[file] = entry;
  for (auto it = current.begin(); it != current.end();)
    it = IdentityOfFile(it->first) ? std::next(it) : current.erase(it);
  Json groups = Json::array();
  groups.push_back({{"key", key_}, {"entries", EntriesJson(current)}});
  for (const auto& [key, entries] : contents)
    if (key != key_ && groups.size() <= kMostKeys)
      groups.push_back({{"key", key}, {"entries", EntriesJson(entries)}});
  // Compact: the file is for the tool, and a warm run's cost is mostly
  // reading it.
  PutFileInPlace(
      file_,
      CompactJsonText({{"document", kDocument}, {"format", kFormat}, {"keys", groups}}) + "\n");
}
