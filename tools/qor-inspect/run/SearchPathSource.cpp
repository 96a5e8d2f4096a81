#include "SearchPathSource.h"

#include "InspectFailure.h"
#include "ModuleFileCheck.h"
#include "ModuleSearch.h"

SearchPathSource::SearchPathSource(std::vector<std::string> folders)
    : folders_(std::move(folders)) {}

SearchPathFiles SearchPathSource::Files() const {
  SearchPathFiles files;
  files.folders = folders_;
  const SearchPathListing& listing = Listing();
  files.folderProblems = listing.folderProblems;
  files.files.reserve(listing.modules.size());
  for (const ModuleOnPath& module : listing.modules)
    files.files.push_back({module.name, module.file, module.problem});
  return files;
}

std::string SearchPathSource::Find(const std::string& name) const {
  const ModuleLookup lookup = LookUpModule(Listing(), name, folders_);
  if (lookup.failure) throw InspectFailure(lookup.failure->code, lookup.failure->message);
  return lookup.file;
}

FileVerdict SearchPathSource::Verdict(const ListedFile& listed) const {
  try {
    CheckModuleFile(listed.file, listed.name);
    return {FileVerdict::Kind::Module, ""};
  } catch (const ModuleFileRefused& refusal) {
    // A file that shows its marker but cannot be loaded cannot be told
    // either, as one that cannot be read.
    if (refusal.FileKind() == RefusedFileKind::NotAModule)
      return {FileVerdict::Kind::NotAModule, refusal.what()};
    return {FileVerdict::Kind::Unreadable, refusal.what()};
  }
}

const SearchPathListing& SearchPathSource::Listing() const {
  // Read once, for every lookup of the run.
  if (!listing_) listing_ = ListSearchPath(folders_);
  return *listing_;
}
