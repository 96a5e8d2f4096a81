// Fuzzes qor-inspect's reading of its result cache, a file that anybody who
// can write it may have filled: the bytes are the file. Whatever they are,
// the reading ends in a cache (empty, with one warning, when the file fails
// a check) and never in an exception that escapes; and every report that
// the cache then hands out keeps the rules of a child's report and is
// written as text without a control character but the line feed, and as
// valid JSON.

#include "ReportJson.h"
#include "ReportOutput.h"
#include "ReportValidity.h"
#include "ResultCache.h"
#include "TerminalSafety.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The key the seeds are written under.
constexpr char kKey[] = "fuzz-key";

void Broke(const char* rule) {
  std::fprintf(stderr, "cache reading breaks the rule: %s\n", rule);
  std::abort();
}

const std::string& CacheFile() {
  static const std::string file = "/tmp/result-cache-fuzz-" + std::to_string(getpid()) + ".json";
  return file;
}

// The files and identities that the bytes name under the key, if they are
// JSON at all: what to ask the cache for.
std::vector<std::pair<std::string, FileIdentity>> Named(const std::string& text) {
  std::vector<std::pair<std::string, FileIdentity>> named;
  const Json document = Json::parse(text, nullptr, false);
  if (!document.is_object() || !document.contains("keys") || !document["keys"].is_array())
    return named;
  for (const Json& group : document["keys"]) {
    if (!group.is_object() || group.value("key", Json()) != kKey || !group.contains("entries") ||
        !group["entries"].is_array())
      continue;
    for (const Json& entry : group["entries"]) {
      if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string() ||
          !entry.contains("identity") || !entry["identity"].is_object())
        continue;
      const Json& identity = entry["identity"];
      const auto count = [&](const char* key) {
        return identity.contains(key) && identity[key].is_number_unsigned();
      };
      const auto time = [&](const char* key) {
        return identity.contains(key) && identity[key].is_number_integer();
      };
      if (!count("device") || !count("inode") || !count("size") || !count("mode") ||
          !time("modifiedNanoseconds") || !time("changedNanoseconds"))
        continue;
      FileIdentity known;
      known.device = identity["device"].get<std::uint64_t>();
      known.inode = identity["inode"].get<std::uint64_t>();
      known.size = identity["size"].get<std::uint64_t>();
      known.modifiedNanoseconds = identity["modifiedNanoseconds"].get<std::int64_t>();
      known.changedNanoseconds = identity["changedNanoseconds"].get<std::int64_t>();
      known.mode = static_cast<std::uint32_t>(identity["mode"].get<std::uint64_t>());
      named.emplace_back(entry["file"].get<std::string>(), known);
    }
  }
  return named;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << text;
  int warnings = 0;
  std::string warning;
  const ResultCache cache(CacheFile(), kKey, [&](const std::string& line) {
    ++warnings;
    warning = line;
  });
  if (warnings > 1) Broke("more than one warning for one file");
  if (warning.find('\n') != std::string::npos) Broke("a warning of more than one line");
  for (const auto& [file, identity] : Named(text)) {
    const ResultCache::Entry* entry = cache.Find(file, identity);
    if (!entry) continue;
    if (warnings) Broke("a file that failed its checks was used");
    if (!entry->report) continue;
    ModuleReport report = *entry->report;
    if (!report.failure) {
      ModuleReport checked = report;
      checked.output = ModuleOutput();
      if (!ReportDefects(checked).empty()) Broke("a report that breaks the rules was taken");
    } else if (!IsCacheableFailure(report.failure->code)) {
      Broke("a failure of a cause that is not kept was taken");
    }
    report.cached = true;
    InspectionReport document;
    document.modules.push_back(report);
    if (!IsSafeForATerminal(RenderText(document))) Broke("the text shows a control character");
    if (Json::parse(RenderJson(document), nullptr, false).is_discarded())
      Broke("the JSON written is not JSON");
  }
  return 0;
}
