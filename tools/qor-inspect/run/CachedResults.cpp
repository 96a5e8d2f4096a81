/*
 * Adapts the result cache to the store interface of a run. Find takes the identities of the files
 * together, asks the cache about those that have one, and maps its answers back to the caller's
 * positions. Keep files a result under the identity the cache holds from asking, not under a fresh
 * one. Warnings of the cache gather in warnings_ until TakeWarnings empties it.
 */
#include "CachedResults.h"

#include "CacheStorage.h"
#include "ResultCache.h"

#include <utility>

namespace {

ResultCache::Detail CacheDetail(ResultStore::Detail detail) {
  switch (detail) {
    case ResultStore::Detail::Verdict:
      return ResultCache::Detail::Verdict;
    case ResultStore::Detail::Registrations:
      return ResultCache::Detail::Registrations;
    case ResultStore::Detail::Whole:
      return ResultCache::Detail::Whole;
  }
  return ResultCache::Detail::Whole;
}

}  // namespace

std::optional<std::string> DefaultStoreFile() { return DefaultCacheFile(); }

std::unique_ptr<ResultStore> OpenResultStore(const std::string& file, const std::string& key,
                                             std::vector<std::string>&) {
  return std::make_unique<CachedResults>(file, key);
}

// The callback holds `this`, so the object must stay at its address. warnings_ is declared before
// cache_, so it outlives the cache that writes to it.
CachedResults::CachedResults(const std::string& file, const std::string& key)
    : cache_(std::make_unique<ResultCache>(
          file, key, &IdentityOfFile,
          [this](const std::string& warning) { warnings_.push_back(warning); })) {}

CachedResults::~CachedResults() = default;

void CachedResults::Find(const std::vector<std::string>& files, Detail detail, const Take& take) {
  const std::vector<std::optional<FileIdentity>> identities = IdentitiesOfFiles(files);
  std::vector<ResultCache::Asked> asked;
  // Position in `asked` to position in `files`: if the second of three files has no identity, this
  // holds 0 and 2, and the cache's index 1 is reported as 2.
  std::vector<std::size_t> at;
  asked.reserve(files.size());
  at.reserve(files.size());
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (!identities[index]) continue;
    asked.push_back({files[index], *identities[index]});
    at.push_back(index);
  }
  cache_->Find(std::move(asked), CacheDetail(detail),
               [&](std::size_t index, ResultCache::Entry entry) {
                 take(at[index], Known{std::move(entry.report)});
               });
}

std::map<std::string, std::vector<RegistrationTable>> CachedResults::Registering(
    const std::string& query) {
  return cache_->Registering(query);
}

std::optional<ModuleSection> CachedResults::Section(const std::string& file, ReportFormat format) {
  return cache_->Section(file, format);
}

void CachedResults::Keep(const std::string& file, const Known& known,
                         const std::optional<FileIdentity>& inspected) {
  const std::optional<FileIdentity> asked = cache_->AskedIdentity(file);
  // No identity from asking means nothing to file the result under. An absent `inspected` skips
  // the next test.
  if (!asked) return;
  // Replaced between the two: the result is another file's.
  if (inspected && *inspected != *asked) return;
  cache_->Keep(file, *asked, known.report);
}

void CachedResults::Save() { cache_->Save(); }

std::vector<std::string> CachedResults::TakeWarnings() { return std::exchange(warnings_, {}); }
