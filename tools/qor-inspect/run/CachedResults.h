#ifndef CachedResults_h
#define CachedResults_h

// The run's result store over the result cache (ResultCache.h): a result is
// found while its file is as it was when the result was kept.

#include "CacheStorage.h"
#include "ResultCache.h"
#include "ResultStore.h"

#include <map>
#include <optional>
#include <string>

class CachedResults : public ResultStore {
public:
  // The cache `file` under `key` (CacheKey).
  CachedResults(const std::string& file, const std::string& key);

  std::optional<Known> Find(const std::string& file) override;
  void Keep(const std::string& file, const Known& known) override;
  void Save() override;
  std::optional<std::string> TakeWarning() override;

private:
  std::optional<std::string> warning_;
  ResultCache cache_;
  // Each file as Find saw it; a file that could not be asked is not kept.
  std::map<std::string, std::optional<FileIdentity>> seen_;
};

#endif
