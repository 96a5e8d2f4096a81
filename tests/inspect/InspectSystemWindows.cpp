/*
 * Gives the tests the Windows answers to what differs between systems: DLL names, backslash paths,
 * the tool's message texts and PE headers altered to look foreign. What has no counterpart here is
 * answered by false, by null or by a sentence that says why, which the tests pass on as their
 * reason to skip. Both header patches find their field through PeField, and RunInFolder goes
 * through cmd to RunChild.
 */
#include "InspectSystem.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

const char kPathListSeparator = ';';
const char kNotALibraryText[] =
    "is not a 64-bit PE file for x86-64: it has no DOS header; not loaded";
const char* const kNoSuchFileNames = "Windows file names hold no control characters and no quotes";
const char* const kNoSonames = "a DLL has no SONAME: Windows finds it by <Name>.dll alone";
const char* const kNoOwnFolderDependencies =
    "Windows looks for the DLLs that a DLL needs beside the program, not beside the DLL";
const char* const kNoFullDevice = "Windows has no device that refuses every write";
const char* const kNoMissingLibraryNames =
    "Windows' loader does not name the DLL that it misses, and the reader reads no imports";
const AbortedEnd kAbortedEnd = {9, "the module ended the inspection with exit status 3"};
const char kCrashedText[] = "exception 0xC0000005 (access violation)";
const char kCutInHeaderText[] = "ends inside its DOS header; not loaded";
const char kCutInCodeText[] = "shorter than its section";

std::string TextPath(const std::string& path) {
  std::string text;
  // Doubles each backslash and copies the rest: Z:\work becomes Z:\\work.
  for (const char c : path) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return text;
}

std::string ToolPath(const std::string& buildPath) {
  // make_preferred turns the build system's slashes into backslashes, absolute adds the drive and
  // folder where they are missing, and lexically_normal folds ".." parts without looking at the
  // disk.
  return fs::absolute(fs::path(buildPath).make_preferred()).lexically_normal().string();
}

std::string LibraryName(const std::string& name) { return name + ".dll"; }

std::string LibraryFile(const std::string& folder, const std::string& name) {
  return folder + "\\" + LibraryName(name);
}

bool MakeFifo(const std::string&) { return false; }
bool MakeSocket(const std::string&) { return false; }
bool MakeSymbolicLink(const std::string&, const std::string&) { return false; }
bool MakeUnreadable(const std::string&) { return false; }
const std::vector<std::string>* OrdinaryUserCommand() { return nullptr; }

namespace {

// The offset of the PE header's field `offset`, after the signature.
std::size_t PeField(const std::string& bytes, std::size_t offset) {
  // The four bytes at 0x3C hold the offset of the PE signature, itself four bytes long. With 0x80
  // stored there, field 0 lies at 0x84 and field 20 at 0x98. The copy checks no bounds, so the
  // bytes must hold at least a whole DOS header of 64 bytes.
  std::uint32_t signature = 0;
  std::memcpy(&signature, bytes.data() + 0x3C, sizeof signature);
  return signature + 4 + offset;
}

}  // namespace

ForeignFile ForAnotherMachine(std::string bytes) {
  // The machine is the file header's first field, stored low byte first: 0xAA64 is written as
  // 0x64, then 0xAA.
  const std::size_t machine = PeField(bytes, 0);
  bytes.at(machine) = 0x64;
  bytes.at(machine + 1) = static_cast<char>(0xAA);
  return {std::move(bytes),
          "is not a 64-bit PE file for x86-64: it is built for ARM64 (machine 0xaa64); not loaded"};
}

ForeignFile ForThirtyTwoBits(std::string bytes) {
  // The file header takes 20 bytes, so the optional header starts right behind it. Its magic is
  // 0x020B for 64-bit files and 0x010B for 32-bit ones; only the high byte really changes.
  const std::size_t magic = PeField(bytes, 20);  // the optional header's first field
  bytes.at(magic) = 0x0B;
  bytes.at(magic + 1) = 0x01;
  return {std::move(bytes),
          "is not a 64-bit PE file for x86-64: it is a 32-bit PE file; not loaded"};
}

std::string SearchedFiles(const std::string& name) { return name + ".dll"; }

// Through the command interpreter, which changes its folder and runs the
// program there; the arguments hold no characters that it would read.
ChildResult RunInFolder(const std::string& folder, const std::vector<std::string>& argv,
                        const EnvironmentChanges& changes) {
  // The /d lets cd change the drive as well as the folder, and && keeps the program from running
  // if that fails.
  std::string line = "cd /d " + folder + " &&";
  for (const std::string& argument : argv) line += " " + argument;
  return RunChild({"cmd", "/c", line}, changes);
}

bool ProcessAlive(long pid) {
  // Waiting on a process needs the SYNCHRONIZE right. A pid that cannot be opened counts as gone.
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  // A process handle becomes signalled when the process ends, so a wait of zero milliseconds times
  // out only while it still runs.
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

long ThisProcess() { return static_cast<long>(GetCurrentProcessId()); }

std::optional<ChildResult> RunIntoAClosedPipe(const std::vector<std::string>&,
                                              const char*& reason) {
  reason = "Windows ends no program for writing into a pipe whose reader has gone";
  return std::nullopt;
}
