#include "InspectSystem.h"

#include <sys/stat.h>

#include <stdexcept>

const char kPathListSeparator = ':';
const AbortedEnd kAbortedEnd = {8, "the inspection was killed by signal SIGABRT (Aborted)"};
const char kCutInHeaderText[] = "ends inside its ELF header; not loaded";
const char kCutInCodeText[] = "shorter than its loadable segment";

std::string TextPath(const std::string& path) { return path; }

std::string ToolPath(const std::string& buildPath) { return buildPath; }

std::string LibraryFile(const std::string& folder, const std::string& name) {
  return folder + "/lib" + name + ".so";
}

bool MakeFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return true;
}
