#ifndef CachedResults_h
#define CachedResults_h

// The run's result store over the result cache (ResultCache.h): a result
// is found while its file is as it was when the result was kept, and each
// library it rests on too, each file asked once a run. A file that cannot
// be asked is neither found nor kept.

#include "ResultStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResultCache;

// The store's file when the command line names none: DefaultCacheFile; none
// on a build that keeps no results.
std::optional<std::string> DefaultStoreFile();

// The store over the cache `file` under `key` (CacheKey); on a build that
// keeps no results, none, and a line in `warnings` says so.
std::unique_ptr<ResultStore> OpenResultStore(const std::string& file, const std::string& key,
                                             std::vector<std::string>& warnings);

class CachedResults : public ResultStore {
public:
  CachedResults(const std::string& file, const std::string& key);
  ~CachedResults() override;

  void Find(const std::vector<std::string>& files, Detail detail, const Take& take) override;
  std::map<std::string, std::vector<RegistrationTable>> Registering(
      const std::string& query) override;
  std::optional<ModuleSection> Section(const std::string& file, ReportFormat format) override;
  void Keep(const std::string& file, const Known& known,
            const std::optional<FileIdentity>& inspected) override;
  void Save() override;
  std::vector<std::string> TakeWarnings() override;

private:
  std::vector<std::string> warnings_;
  std::unique_ptr<ResultCache> cache_;
};

#endif
