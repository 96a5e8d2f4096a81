#include "InspectSystem.h"

#include <windows.h>

#include <filesystem>

namespace fs = std::filesystem;

const char kPathListSeparator = ';';
const char* const kNoSuchFileNames = "Windows file names hold no control characters and no quotes";
const char* const kNoSonames = "a DLL has no SONAME: Windows finds it by <Name>.dll alone";
const char* const kNoOwnFolderDependencies =
    "Windows looks for the DLLs that a DLL needs beside the program, not beside the DLL";
const char* const kNoFullDevice = "Windows has no device that refuses every write";
const AbortedEnd kAbortedEnd = {9, "the module ended the inspection with exit status 3"};
const char kCrashedText[] = "exception 0xC0000005 (access violation)";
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

std::string LibraryName(const std::string& name) { return name + ".dll"; }

std::string LibraryFile(const std::string& folder, const std::string& name) {
  return folder + "\\" + LibraryName(name);
}

bool MakeFifo(const std::string&) { return false; }

std::string SearchedFiles(const std::string& name) { return name + ".dll"; }

// Through the command interpreter, which changes its folder and runs the
// program there; the arguments hold no characters that it would read.
ChildResult RunInFolder(const std::string& folder, const std::vector<std::string>& argv,
                        const EnvironmentChanges& changes) {
  std::string line = "cd /d " + folder + " &&";
  for (const std::string& argument : argv) line += " " + argument;
  return RunChild({"cmd", "/c", line}, changes);
}

bool ProcessAlive(long pid) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

long ThisProcess() { return static_cast<long>(GetCurrentProcessId()); }
