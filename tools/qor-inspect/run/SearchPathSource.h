#ifndef SearchPathSource_h
#define SearchPathSource_h

// The run's modules from the folders of a real search path.

#include "ModuleSource.h"

#include "ModuleSearch.h"

#include <optional>
#include <string>
#include <vector>

class SearchPathSource : public ModuleSource {
public:
  // The search path `folders` (see ModuleSearchPath).
  explicit SearchPathSource(std::vector<std::string> folders);

  SearchPathFiles Files() const override;
  std::string Find(const std::string& name) const override;
  FileVerdict Verdict(const ListedFile& listed) const override;

private:
  const SearchPathListing& Listing() const;

  std::vector<std::string> folders_;
  mutable std::optional<SearchPathListing> listing_;
};

#endif
