#include "SearchPathSource.h"

#include "File.h"
#include "ModuleSearch.h"
#include "SystemError.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Why `folder` cannot be listed, or nothing.
std::optional<std::string> FolderProblemOf(const std::string& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) return std::string("does not exist");
  if (error) return "cannot be read: " + error.message();
  if (status.type() != fs::file_type::directory) return std::string("is not a folder");
  fs::directory_iterator it(folder, error);
  if (error) return "cannot be read: " + error.message();
  return std::nullopt;
}

}  // namespace

SearchPathSource::SearchPathSource(std::vector<std::string> folders)
    : folders_(std::move(folders)) {}

SearchPathFiles SearchPathSource::Files() const {
  SearchPathFiles files;
  files.folders = folders_;
  for (const std::string& folder : folders_)
    if (std::optional<std::string> problem = FolderProblemOf(folder))
      files.folderProblems.push_back({folder, std::move(*problem)});
  for (ModuleOnPath& module : ModuleFilesOnPath(folders_))
    files.files.push_back({std::move(module.name), std::move(module.file), std::nullopt});
  return files;
}

std::string SearchPathSource::Find(const std::string& name) const {
  return fs::absolute(FindModule(name, folders_)).lexically_normal().string();
}

FileVerdict SearchPathSource::Verdict(const ListedFile& listed) const {
  try {
    return ExportsMarker(ReadModuleFile(listed.file), listed.name)
               ? FileVerdict{FileVerdict::Kind::Module, ""}
               : FileVerdict{FileVerdict::Kind::NotAModule, ""};
  } catch (const SystemError& error) {
    return {FileVerdict::Kind::Unreadable, error.what()};
  }
}
