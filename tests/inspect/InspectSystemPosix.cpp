/*
 * Gives the tests the POSIX answers to what differs between systems: library names, the tool's
 * message texts, special files, ELF headers altered to look foreign, and children run under
 * unusual conditions. The texts are plain constants that the tests compare with the tool's output,
 * and the reasons for skipping a case are null here, so those cases run. The makers of special
 * files return true or raise, so false is left to systems that lack the thing. RunIntoAClosedPipe
 * forks by itself, while RunInFolder hands a shell command to RunChild.
 */
#include "InspectSystem.h"

#include "OperatingSystem.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

const char kPathListSeparator = ':';
const char kNotALibraryText[] =
    "is not a 64-bit ELF file for x86-64: it has no ELF header; not loaded";
const char* const kNoSuchFileNames = nullptr;
const char* const kNoSonames = nullptr;
const char* const kNoOwnFolderDependencies = nullptr;
const char* const kNoFullDevice = nullptr;
const char* const kNoMissingLibraryNames = nullptr;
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

bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its terminating null must both fit in sun_path, so a length equal to the array's
  // size is refused too. The strcpy below relies on this check.
  if (path.size() >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + path);
  std::strcpy(address.sun_path, path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // The test of the descriptor comes first, so bind is not tried on a failed socket; both failures
  // then end in the one error below, after the descriptor is closed.
  const bool bound =
      socket >= 0 && bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) close(socket);  // the file stays
  if (!bound) throw std::runtime_error("cannot bind a socket at " + path);
  return true;
}

bool MakeSymbolicLink(const std::string& path, const std::string& target) {
  if (symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
  return true;
}

bool MakeUnreadable(const std::string& path) {
  if (chmod(path.c_str(), 0) != 0) throw std::runtime_error("cannot chmod " + path);
  return true;
}

const std::vector<std::string>* OrdinaryUserCommand() {
  static const std::vector<std::string> none;
  static const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=nobody",
                                                    "--regid=nogroup", "--clear-groups", "--"};
  if (geteuid() != 0) return &none;
  // Nobody must reach the tool, the build's libraries and the tests' own
  // folder: not so in a tree cloned under root's home.
  static const bool reaches =
      access(asNobody.front().c_str(), X_OK) == 0 &&
      NobodyReaches({QOR_INSPECT_PATH, BUILD_LIBRARY_DIR, testing::TempDir()});
  return reaches ? &asNobody : nullptr;
}

namespace {

// Overwrites one byte of the ELF header and builds the refusal that the tool should print for it.
// The at() raises std::out_of_range if the bytes end before the offset.
ForeignFile Patched(std::string bytes, std::size_t offset, unsigned char value,
                    const std::string& reason) {
  bytes.at(offset) = static_cast<char>(value);
  return {std::move(bytes), "is not a 64-bit ELF file for x86-64: " + reason + "; not loaded"};
}

}  // namespace

ForeignFile ForAnotherMachine(std::string bytes) {
  // The field is two bytes, low byte first. 183 fits in the low one, and the high one is already 0
  // in an x86-64 file (62), so one byte is enough.
  return Patched(std::move(bytes), 18, 183, "it is built for AArch64 (machine 183)");  // e_machine
}

ForeignFile ForThirtyTwoBits(std::string bytes) {
  return Patched(std::move(bytes), 4, 1, "it is a 32-bit ELF file");  // EI_CLASS
}

std::string SearchedFiles(const std::string& name) {
  return "lib" + name + ".so or lib" + name + ".so.<major>";
}

ChildResult RunInFolder(const std::string& folder, const std::vector<std::string>& argv,
                        const EnvironmentChanges& changes) {
  // With sh -c, the first word after the script becomes $0, here the folder, and the rest become
  // "$@". Quoting both keeps spaces intact without any escaping. If cd fails, && keeps the program
  // from running in the wrong folder; exec makes the exit status the program's own.
  std::vector<std::string> command{"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder};
  command.insert(command.end(), argv.begin(), argv.end());
  return RunChild(command, changes);
}

bool ProcessAlive(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The line reads "42 (name) S 1 ...", and the name may itself hold spaces and parentheses, so
  // the search runs from the end: in "42 (a) b) Z 1" the last ')' is followed by a space and then
  // the state Z. A process that is gone has no such file, which leaves the text empty and the
  // answer false.
  const std::size_t afterName = text.rfind(')');
  return afterName != std::string::npos && afterName + 2 < text.size() &&
         text[afterName + 2] != 'Z';
}

long ThisProcess() { return static_cast<long>(getpid()); }

std::optional<ChildResult> RunIntoAClosedPipe(const std::vector<std::string>& argv,
                                              const char*& reason) {
  reason = nullptr;
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("cannot make a pipe");
  // Closed before the fork, so that neither process holds a reading end and the child's first
  // write already finds the reader gone.
  close(ends[0]);
  char errors[] = "/tmp/qor-inspect-closed-pipe-XXXXXX";
  // A file rather than a second pipe: the parent reads only after waitpid, and a full pipe would
  // leave the child blocked for good.
  const int errorFile = mkstemp(errors);
  if (errorFile < 0) throw std::runtime_error("cannot make a file");
  // The name can go at once, as the open descriptor keeps the file until both processes have
  // closed it.
  unlink(errors);
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(errorFile, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execv(arguments[0], arguments.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test runner; 127 is the shell's code for a command not found.
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ChildResult result;
  // An end by a signal such as SIGPIPE becomes -1, so a test can tell it from an exit code that
  // the tool chose.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The child's descriptor shares its file offset with this one, so after its writes the offset
  // stands at the end; without the rewind nothing would be read.
  lseek(errorFile, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t count; (count = read(errorFile, buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<std::size_t>(count));
  close(errorFile);
  return result;
}
