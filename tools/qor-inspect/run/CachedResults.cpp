#include "CachedResults.h"

CachedResults::CachedResults(const std::string& file, const std::string& key)
    : cache_(file, key, [this](const std::string& warning) {
        if (!warning_) warning_ = warning;
      }) {}

std::optional<ResultStore::Known> CachedResults::Find(const std::string& file) {
  const std::optional<FileIdentity>& identity = seen_[file] = IdentityOfFile(file);
  if (!identity) return std::nullopt;
  const ResultCache::Entry* entry = cache_.Find(file, *identity);
  if (!entry) return std::nullopt;
  return Known{entry->report};
}

void CachedResults::Keep(const std::string& file, const Known& known) {
  const auto seen = seen_.find(file);
  if (seen == seen_.end() || !seen->second) return;
  cache_.Store(file, *seen->second, known.report);
}

void CachedResults::Save() { cache_.Save(); }

std::optional<std::string> CachedResults::TakeWarning() {
  std::optional<std::string> warning = std::move(warning_);
  warning_.reset();
  return warning;
}
