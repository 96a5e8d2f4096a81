#include "InspectSystem.h"

#include <filesystem>

namespace fs = std::filesystem;

const char kPathListSeparator = ';';
const AbortedEnd kAbortedEnd = {9, "the module ended the inspection with exit status 3"};
const char kCutInHeaderText[] = "ends inside its DOS header; not loaded";
const char kCutInCodeText[] = "shorter than its section";

std::string TextPath(const std::string& path) {
  std::string text;
  for (const char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

std::string ToolPath(const std::string& buildPath) {
  return fs::absolute(fs::path(buildPath).make_preferred()).lexically_normal().string();
}

std::string LibraryFile(const std::string& folder, const std::string& name) {
  return folder + "\\" + name + ".dll";
}

bool MakeFifo(const std::string&) { return false; }
