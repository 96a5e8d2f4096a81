// Fuzzes qor-inspect's reading of its result cache, a database that
// anybody who can write it may have filled. Each input changes a cache
// that the tool wrote, a line a change:
//   sql STATEMENT      run on the database, as another program could
//   bytes OFFSET HEX   the file's bytes from OFFSET replaced
//   cut SIZE           the file cut to SIZE bytes
// Whatever the file then holds, the cache reads it without an exception
// that escapes and warns in lines of one line; every report it serves
// keeps the rules of a child's report for what it was asked to read, and
// every section it gives, and the report written from them, is text
// without a control character but the line feed, or valid JSON.

#include "ReportJson.h"
#include "ReportOutput.h"
#include "ReportValidity.h"
#include "ResultCache.h"
#include "TerminalSafety.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kKey[] = "fuzz-key";

void Broke(const char* rule) {
  std::fprintf(stderr, "cache reading breaks the rule: %s\n", rule);
  std::abort();
}

const std::string& CacheFile() {
  static const std::string file = "/tmp/result-cache-fuzz-" + std::to_string(getpid()) + ".sqlite";
  return file;
}

// Every file has this identity now, so that whatever the cache kept
// holds unless the input changes it.
std::optional<FileIdentity> SameIdentity(const std::string&) {
  FileIdentity identity;
  identity.device = 1;
  identity.inode = 2;
  identity.size = 3;
  identity.mode = 0100644;
  return identity;
}

const std::vector<std::string> kFiles = {"/modules/libSound.so", "/modules/libCrashing.so",
                                         "/modules/libNoModule.so"};

ModuleReport Sound() {
  ModuleReport report;
  report.name = "Sound";
  report.file = kFiles[0];
  report.markerSymbol = "ORVANTEC_VORTA_INTERNAL_Sound";
  report.markerAnswer = 1;
  InterfaceBinding binding{"5A3B1E01-4444-4555-8666-777788889900",
                           "QORISound",
                           "Frame",
                           "QORBaseUnknown",
                           8,
                           true,
                           true};
  report.tables = {{4, {{1, true, {binding}}, {2, true, {}}}}};
  report.loadedWith = {{"/modules/libCompanion.so", {{3, {{1, true, {binding}}}}}}};
  for (const std::string& query : SwitchQueries()) report.switches.push_back({query, 0});
  report.load = LoadCost{100, 4096};
  report.libraries = {"/modules/libCompanion.so"};
  report.output = {"a line\n", ""};
  return report;
}

ModuleReport Crashing() {
  ModuleReport report;
  report.name = "Crashing";
  report.file = kFiles[1];
  report.failure = ModuleFailure{ExitCode::Signalled, kFiles[1] + ": killed by SIGSEGV"};
  return report;
}

// The file as the tool wrote it, made once.
const std::string& WrittenCache() {
  static const std::string bytes = [] {
    std::remove(CacheFile().c_str());
    {
      ResultCache cache(CacheFile(), kKey, &SameIdentity, [](const std::string&) {});
      cache.Keep(kFiles[0], *SameIdentity(""), Sound());
      cache.Keep(kFiles[1], *SameIdentity(""), Crashing());
      cache.Keep(kFiles[2], *SameIdentity(""), std::nullopt);
      cache.Save();
    }
    std::ifstream in(CacheFile(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }();
  return bytes;
}

void ApplyChanges(const std::string& input) {
  std::string file = WrittenCache();
  std::vector<std::string> statements;
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sql ", 0) == 0) {
      statements.push_back(line.substr(4));
    } else if (line.rfind("bytes ", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::size_t offset = 0;
      std::string hex;
      fields >> offset >> hex;
      for (std::size_t at = 0; at + 1 < hex.size() && offset < (1u << 24); at += 2, ++offset) {
        if (offset >= file.size()) file.resize(offset + 1);
        file[offset] = static_cast<char>(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16));
      }
    } else if (line.rfind("cut ", 0) == 0) {
      file.resize(std::min<std::size_t>(file.size(), std::strtoul(line.c_str() + 4, nullptr, 10)));
    }
  }
  std::ofstream(CacheFile(), std::ios::binary | std::ios::trunc) << file;
  std::remove((CacheFile() + "-journal").c_str());
  if (statements.empty()) return;
  sqlite3* database = nullptr;
  if (sqlite3_open(CacheFile().c_str(), &database) == SQLITE_OK) {
    // The statements change a cache; one that builds gigabytes
    // (zeroblob(2000000000), printf('%.*c', 2000000000), which loops that
    // often even past the limit of a value) or never ends (a recursive
    // query) would time the fuzzer out in SQLite, before the cache reads
    // anything. Values as large as the bytes above may make, no printf (a
    // seed repeats a character through replace and zeroblob), and a bounded
    // number of steps.
    sqlite3_limit(database, SQLITE_LIMIT_LENGTH, 1 << 24);
    for (const char* name : {"printf", "format"})
      sqlite3_create_function(
          database, name, -1, SQLITE_UTF8, nullptr,
          [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); },
          nullptr, nullptr);
    static int steps = 0;
    steps = 0;
    sqlite3_progress_handler(
        database, 1000, [](void*) { return ++steps > 10000 ? 1 : 0; }, nullptr);
    for (const std::string& statement : statements)
      sqlite3_exec(database, statement.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close(database);
}

void CheckSection(ReportFormat format, const ModuleSection& section) {
  if (format == ReportFormat::Text) {
    if (!IsSafeForATerminal(section.before + section.after))
      Broke("a text section shows a control character");
  } else if (!Json::accept(section.before) || !section.after.empty()) {
    Broke("a JSON section is no JSON");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ApplyChanges(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<ResultCache::Asked> asked;
  for (const std::string& file : kFiles) asked.push_back({file, *SameIdentity(file)});
  for (const ResultCache::Detail detail :
       {ResultCache::Detail::Verdict, ResultCache::Detail::Registrations,
        ResultCache::Detail::Whole}) {
    ResultCache cache(CacheFile(), kKey, &SameIdentity, [](const std::string& line) {
      if (line.find('\n') != std::string::npos) Broke("a warning of more than one line");
    });
    const std::vector<std::optional<ResultCache::Entry>> found = cache.Find(asked, detail);
    InspectionReport document;
    for (std::size_t at = 0; at < found.size(); ++at) {
      if (!found[at] || !found[at]->report) continue;
      ModuleReport report = *found[at]->report;
      if (report.file != asked[at].file || !report.cached) Broke("a report of another file");
      if (report.failure) {
        if (!IsCacheableFailure(report.failure->code)) Broke("a failure that is not kept");
      } else if (detail == ResultCache::Detail::Whole) {
        report.cached = false;
        report.output = ModuleOutput();
        if (!ReportDefects(report).empty()) Broke("a whole report that breaks the rules");
      } else if (!RegistrationDefects(report).empty()) {
        Broke("registrations that break the rules");
      }
      document.modules.push_back(*found[at]->report);
    }
    for (auto& [file, tables] : cache.Registering("QORISound")) {
      ModuleReport registering;
      registering.tables = tables;
      if (!RegistrationDefects(registering).empty()) Broke("a registration that breaks the rules");
    }
    if (detail == ResultCache::Detail::Whole) continue;
    for (const ReportFormat format : {ReportFormat::Text, ReportFormat::Json}) {
      std::string written;
      ReportWriter writer(format, document, [&](const std::string& piece) { written += piece; });
      for (const ModuleReport& module : document.modules) {
        const std::optional<ModuleSection> section = cache.Section(module.file, format);
        if (section) CheckSection(format, *section);
        writer.Next(section ? &*section : nullptr);
      }
      writer.Finish();
      if (format == ReportFormat::Text && !IsSafeForATerminal(written))
        Broke("the text shows a control character");
      if (format == ReportFormat::Json && !Json::accept(written)) Broke("the JSON is not JSON");
    }
  }
  return 0;
}
