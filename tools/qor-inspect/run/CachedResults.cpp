#include "CachedResults.h"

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

CachedResults::CachedResults(const std::string& file, const std::string& key)
    : cache_(std::make_unique<ResultCache>(
          file, key, &IdentityOfFile,
          [this](const std::string& warning) { warnings_.push_back(warning); })) {}

CachedResults::~CachedResults() = default;

std::vector<std::optional<ResultStore::Known>> CachedResults::Find(
    const std::vector<std::string>& files, Detail detail) {
  std::vector<ResultCache::Asked> asked;
  std::vector<std::size_t> at;
  asked.reserve(files.size());
  at.reserve(files.size());
  seen_.reserve(seen_.size() + files.size());
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::optional<FileIdentity>& identity = seen_[files[index]] =
        IdentityOfFile(files[index]);
    if (!identity) continue;
    asked.push_back({files[index], *identity});
    at.push_back(index);
  }
  std::vector<std::optional<Known>> known(files.size());
  std::vector<std::optional<ResultCache::Entry>> found = cache_->Find(asked, CacheDetail(detail));
  for (std::size_t index = 0; index < found.size(); ++index)
    if (found[index]) known[at[index]] = Known{std::move(found[index]->report)};
  return known;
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
  const auto seen = seen_.find(file);
  if (seen == seen_.end() || !seen->second) return;
  // Replaced between the two: the result is another file's.
  if (inspected && *inspected != *seen->second) return;
  cache_->Keep(file, *seen->second, known.report);
}

void CachedResults::Save() { cache_->Save(); }

std::vector<std::string> CachedResults::TakeWarnings() { return std::exchange(warnings_, {}); }
