#ifndef ResultCache_h
#define ResultCache_h

// The results of earlier inspections, kept in a file between runs, so that
// a module whose file has not changed, under the same key, is not loaded
// again: neither a module that was inspected nor one that crashed, hung or
// ended its inspection. docs/qor-inspect-cache.md describes the file and
// the key.

#include "CacheStorage.h"
#include "ModuleInspection.h"
#include "SandboxLevel.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProcessLimits;

// What else than a module's file decides what an inspection of it finds:
// the tool's version, the platform library's file and identity, the
// variables of kKeyVariables as this process has them, the limits, and the
// sandbox that holds the children (a module that tries to write or connect
// fails otherwise under another). One text, compared whole.
std::string CacheKey(const std::string& toolVersion, std::chrono::milliseconds timeLimit,
                     const ProcessLimits& limits, const std::optional<SandboxLevel>& sandbox);

// The environment variables that the platform, the module and the dynamic
// loader read when a module is loaded and registered.
extern const std::vector<std::string> kKeyVariables;

// The cache file: QOR_INSPECT_CACHE when set (empty turns the cache off),
// else results.json in qor-inspect's folder of the user's caches; nothing
// when the cache is off or there is no such folder.
std::optional<std::string> DefaultCacheFile();

// Whether a failure is the module's own, and so found again as long as its
// file and the key stay: not the tool's trouble, not a file missing or
// swapped.
bool IsCacheableFailure(ExitCode code);

class ResultCache {
public:
  // A file that a result rests on, as it was when the result was kept.
  struct KnownFile {
    std::string file;
    FileIdentity identity;
  };

  // What is known of one file, under the key.
  struct Entry {
    FileIdentity identity;
    std::optional<ModuleReport> report;  // none: the file is no module (its name only is one's)
    // The libraries of the report's process (ModuleReport::libraries), each
    // as it was: the report holds while every one of them is.
    std::vector<KnownFile> libraries;
  };

  // Reads the cache `file` for `key`; a missing file is an empty cache. A
  // file that is damaged, foreign or not of this version is outside input
  // that fails its checks: it is not used, `warn` is told why in one line,
  // and it is replaced when this run saves.
  ResultCache(std::string file, std::string key, std::function<void(const std::string&)> warn);

  // What the cache holds of `path`, when it is of this identity and every
  // library that its report rests on is as it was.
  const Entry* Find(const std::string& path, const FileIdentity& identity) const;

  // Keeps what this run found of `path` when its file had `identity`, for
  // Save, with each library of the report as it is now; nothing when one
  // of them cannot be asked.
  void Store(const std::string& path, const FileIdentity& identity,
             const std::optional<ModuleReport>& report);

  // When this run stored anything: writes the cache anew, in one step,
  // under a lock, from what the file holds then (another run may have
  // saved meanwhile), this run's entries put in and the entries of files
  // that are gone left out. Raises SystemError when it cannot.
  void Save();

private:
  using Entries = std::map<std::string, Entry>;     // by file
  using Contents = std::map<std::string, Entries>;  // by key
  // What the file holds; empty, `warn` told, when it cannot be used.
  Contents Read() const;

  // The identity of `path` now, asked once a run: many reports rest on the
  // same libraries.
  const std::optional<FileIdentity>& IdentityNow(const std::string& path) const;

  std::string file_;
  std::string key_;
  mutable std::map<std::string, std::optional<FileIdentity>> identities_;
  std::function<void(const std::string&)> warn_;
  mutable bool warned_ = false;  // once a run
  Entries known_;
  Entries stored_;
};

#endif
