// The floor of a cold run of qor-inspect over an installation: the least
// that an inspection's contract asks of each module, done the way the
// tool's child does it. Each module gets a fork of this process that enters
// the tool's own child entry (a session of its own, the descriptors handed
// over, the sandbox that PrepareSandbox made, whose system-call filter this
// process holds for its children to inherit, as the tool does), loads the
// module through the platform's loader, so that its registrations run, and
// sends a report of the module's real size on a pipe to the process that
// started it, which reads it whole; JOBS such processes at once, each with
// one child at a time. It links what the tool
// links (without --as-needed, so that no library drops out), and the
// benchmark holds the libraries of its children to those of the tool's.
//
//   brenframe_load_floor JOBS LIST
//       LIST holds a line "BYTES FILE" for each module: FILE loaded, and a
//       report of BYTES bytes sent back. Exits 0 when every child did so.
//   brenframe_load_floor --libraries FILE
//       one child that loads FILE and sends the files of the libraries of
//       its process, one a line, which are written to standard output.

#include "ChildEntry.h"
#include "Descriptors.h"
#include "Library.h"
#include "QORModuleLoader.h"
#include "Sandbox.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

struct Module {
  std::size_t bytes = 0;
  std::string file;
};

// A child under way: its process, the pipe its report comes on, and what
// has come of it.
struct Child {
  pid_t pid = -1;
  int report = -1;
  std::size_t expected = 0, received = 0;
};

[[noreturn]] void Stop(const std::string& why) {
  std::fprintf(stderr, "brenframe_load_floor: %s\n", why.c_str());
  std::exit(2);
}

// A duplicate of `descriptor` above the ones a child's are moved to.
int Above(int descriptor) {
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kModuleFileDescriptor + 1);
  if (moved < 0) Stop(std::string("no descriptor: ") + std::strerror(errno));
  close(descriptor);
  return moved;
}

bool WriteWhole(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = write(descriptor, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

// Starts the child of `file`, which answers with `answer()` once loaded.
template <class Answer>
Child StartChild(const std::string& file, int empty, const Answer& answer) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) Stop(std::string("no pipe: ") + std::strerror(errno));
  const int write = Above(ends[1]);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) Stop(std::string("cannot fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (EnterChild(parent, ChildDescriptors{empty, empty, write, -1})) _exit(127);
    std::string error;
    if (!QORModuleLoader::Load(file, error)) _exit(1);
    const std::string text = answer();
    _exit(WriteWhole(kChannelDescriptor, text.data(), text.size()) ? 0 : 1);
  }
  close(write);
  Child child;
  child.pid = pid;
  child.report = ends[0];
  return child;
}

// Reads what the child sent until its end; false when it failed.
bool Finish(Child& child, std::string* text = nullptr) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(child.report, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    child.received += static_cast<std::size_t>(count);
    if (text) text->append(buffer, static_cast<std::size_t>(count));
  }
  close(child.report);
  child.report = -1;
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<Module> ReadList(const char* path) {
  std::ifstream list(path);
  if (!list) Stop(std::string("cannot read ") + path);
  std::vector<Module> modules;
  Module module;
  while (list >> module.bytes && std::getline(list >> std::ws, module.file))
    modules.push_back(module);
  if (modules.empty()) Stop(std::string("no module in ") + path);
  return modules;
}

int Libraries(const std::string& file, int empty) {
  Child child = StartChild(file, empty, [] {
    std::string text;
    for (const std::string& library : LoadedLibraryFiles()) text += library + "\n";
    return text;
  });
  std::string text;
  if (!Finish(child, &text)) return 1;
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: brenframe_load_floor JOBS LIST | brenframe_load_floor --libraries FILE\n");
    return 2;
  }
  try {
    PrepareSandbox(SandboxRequest{});
  } catch (const std::exception& error) {
    Stop(error.what());
  }
  const int empty = Above(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (std::strcmp(argv[1], "--libraries") == 0) return Libraries(argv[2], empty);

  const std::size_t jobs = static_cast<std::size_t>(std::max(1, std::atoi(argv[1])));
  const std::vector<Module> modules = ReadList(argv[2]);
  // Every report is made before the first child, so that a child only
  // sends its bytes; the tool's child makes its own.
  std::size_t largest = 0;
  for (const Module& module : modules) largest = std::max(largest, module.bytes);
  const std::string report(largest, 'r');

  // JOBS lanes, each a fork of this process that starts its modules' children
  // one after another and reads their reports, as each of the tool's workers
  // does: one process forking every child alone would be bound by its forks.
  // The lanes take the next module from one counter that they share.
  void* shared = mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) Stop(std::string("no shared memory: ") + std::strerror(errno));
  auto* next = new (shared) std::atomic<std::size_t>(0);
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
  std::vector<pid_t> lanes;
  for (std::size_t lane = 0; lane < jobs; ++lane) {
    const pid_t pid = fork();
    if (pid < 0) Stop(std::string("cannot fork: ") + std::strerror(errno));
    if (pid > 0) {
      lanes.push_back(pid);
      continue;
    }
    std::size_t failed = 0;
    for (std::size_t at; (at = next->fetch_add(1)) < modules.size();) {
      const Module& module = modules[at];
      Child child =
          StartChild(module.file, empty, [&] { return std::string(report, 0, module.bytes); });
      child.expected = module.bytes;
      if (!Finish(child) || child.received != child.expected) ++failed;
    }
    if (failed) std::fprintf(stderr, "brenframe_load_floor: %zu modules not loaded\n", failed);
    std::fflush(nullptr);
    _exit(failed ? 1 : 0);
  }
  bool fine = true;
  for (const pid_t lane : lanes) {
    int status = 0;
    while (waitpid(lane, &status, 0) < 0)
      if (errno != EINTR) Stop(std::string("cannot wait: ") + std::strerror(errno));
    fine = fine && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return fine ? 0 : 1;
}
