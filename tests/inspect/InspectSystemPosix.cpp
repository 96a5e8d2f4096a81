#include "InspectSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

const char kPathListSeparator = ':';
const char* const kNoSuchFileNames = nullptr;
const char* const kNoSonames = nullptr;
const char* const kNoOwnFolderDependencies = nullptr;
const char* const kNoFullDevice = nullptr;
const AbortedEnd kAbortedEnd = {8, "the inspection was killed by signal SIGABRT (Aborted)"};
const char kCrashedText[] = "signal SIGSEGV (Segmentation fault)";
const char kCutInHeaderText[] = "ends inside its ELF header; not loaded";
const char kCutInCodeText[] = "shorter than its loadable segment";

std::string TextPath(const std::string& path) { return path; }

std::string ToolPath(const std::string& buildPath) { return buildPath; }

std::string LibraryName(const std::string& name) { return "lib" + name + ".so"; }

std::string LibraryFile(const std::string& folder, const std::string& name) {
  return folder + "/" + LibraryName(name);
}

bool MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return true;
}

std::string SearchedFiles(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
}

ChildResult RunInFolder(const std::string& folder, const std::vector<std::string>& argv,
                        const EnvironmentChanges& changes) {
  std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
  command.insert(command.end(), argv.begin(), argv.end());
  return RunChild(command, changes);
}

bool ProcessAlive(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t afterName = text.rfind(')');
  return afterName != std::string::npos && afterName + 2 < text.size() &&
         text[afterName + 2] != 'Z';
}

long ThisProcess() { return static_cast<long>(getpid()); }
