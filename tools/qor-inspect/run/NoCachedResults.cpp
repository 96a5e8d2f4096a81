// A build without a result store (BrenframeResultStore.cmake): no default
// file, and a file named on the command line is not used.

#include "CachedResults.h"

std::optional<std::string> DefaultStoreFile() { return std::nullopt; }

std::unique_ptr<ResultStore> OpenResultStore(const std::string& file, const std::string&,
                                             std::vector<std::string>& warnings) {
  warnings.push_back("the result cache " + file +
                     " is not used: this build of qor-inspect keeps no results");
  return nullptr;
}
