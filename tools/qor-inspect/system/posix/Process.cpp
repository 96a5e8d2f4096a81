#include "Process.h"

#include "ChildEntry.h"
#include "Descriptors.h"
#include "File.h"
#include "SandboxEntry.h"
#include "SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + std::strerror(errno));
}

class Pipe {
public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) Fail("no pipe");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  void CloseRead() { Close(ends_[0]); }
  void CloseWrite() { Close(ends_[1]); }

private:
  static void Close(int& end) {
    if (end >= 0) close(end);
    end = -1;
  }
  int ends_[2] = {-1, -1};
};

// This process adopts what its children leave running, so that no process
// that a module starts can escape the ending of its inspection.
// A fork does not inherit the setting, so it is kept per process.
void BecomeSubreaper() {
  static pid_t adopter = 0;
  if (adopter == getpid()) return;
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
    Fail("cannot adopt what the inspections leave running");
  adopter = getpid();
}

ToolMain toolMain = nullptr;

}  // namespace

const char* EnterChild(pid_t parent, const ChildDescriptors& handed) {
  // A session of its own, and so no controlling terminal: nothing the
  // module does can reach the user's terminal, whatever our streams are.
  if (setsid() < 0) return "cannot start a session";
  // Nor does it outlive the process that watches it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return "cannot end with its parent";
  if (getppid() != parent) return "its parent has ended";
  const int rules = SandboxRules();
  const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (empty < 0 || dup2(empty, STDIN_FILENO) < 0 || dup2(handed.output, STDOUT_FILENO) < 0 ||
      dup2(handed.errors, STDERR_FILENO) < 0 || dup2(handed.channel, kChannelDescriptor) < 0 ||
      (handed.handedOver >= 0 ? dup2(handed.handedOver, kModuleFileDescriptor) < 0
                              : (close(kModuleFileDescriptor), false)) ||
      (rules >= 0 ? dup2(rules, kSandboxDescriptor) < 0 : (close(kSandboxDescriptor), false)))
    return "cannot hand the child its descriptors";
  // Whatever this process inherited or opened stays with the parent.
  close_range(kSandboxDescriptor + 1, ~0U, 0);
  // Then the sandbox, before anything of the command line is read.
  return EnterSandbox(rules >= 0 ? kSandboxDescriptor : -1);
}

namespace {

// In the fork that becomes the child, before anything else runs there:
// its entry (signal dispositions and mask stay as a new program would
// inherit them), then the tool's main with `arguments`, whose status ends
// the process. Nothing returns to the parent's code.
[[noreturn]] void RunForkedChild(std::vector<std::string>& arguments, pid_t parent,
                                 const ChildDescriptors& handed) {
  if (const char* failed = EnterChild(parent, handed)) {
    const std::string line =
        std::string("qor-inspect: ") + failed + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    _exit(127);
  }
  std::vector<const char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  int status = 127;
  try {
    status = toolMain(static_cast<int>(arguments.size()), argv.data());
  } catch (...) {
  }
  _exit(status);
}

// Calls `visit(pid, folder)` for every process in /proc, `folder` the
// descriptor of /proc itself.
template <class Visit>
void ForEachProcess(const Visit& visit) {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0')
      visit(static_cast<pid_t>(pid), dirfd(proc), entry->d_name);
  }
  closedir(proc);
}

// Every process of /proc with its parent, in one pass.
std::vector<std::pair<pid_t, pid_t>> ProcessesAndParents() {
  std::vector<std::pair<pid_t, pid_t>> processes;
  ForEachProcess([&](pid_t pid, int folder, const char* name) {
    const Descriptor file(
        openat(folder, (std::string(name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    char stat[512];
    const ssize_t length = file.Get() < 0 ? -1 : read(file.Get(), stat, sizeof stat - 1);
    if (length <= 0) return;
    stat[length] = '\0';
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const char* afterName = std::strrchr(stat, ')');
    if (!afterName || std::strlen(afterName) < 4) return;
    char* end = nullptr;
    const long parent = std::strtol(afterName + 4, &end, 10);  // after ") S "
    if (end != afterName + 4) processes.emplace_back(pid, static_cast<pid_t>(parent));
  });
  return processes;
}

// Whether the kernel lists each thread's children in /proc (it may be
// built without).
bool KernelListsChildren() {
  static const bool lists = [] {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/children", syscall(SYS_gettid));
    return access(path, R_OK) == 0;
  }();
  return lists;
}

// Adds the children of `pid` to `found`, from the children file of each
// of its threads; a process that has ended meanwhile adds none.
void AddChildren(pid_t pid, std::vector<pid_t>& found) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/task", static_cast<long>(pid));
  DIR* threads = opendir(path);
  if (!threads) return;
  while (const dirent* entry = readdir(threads)) {
    if (entry->d_name[0] == '.') continue;
    const Descriptor file(openat(dirfd(threads), (std::string(entry->d_name) + "/children").c_str(),
                                 O_RDONLY | O_CLOEXEC));
    std::string text;
    char buffer[4096];
    for (ssize_t count; file.Get() >= 0 && (count = read(file.Get(), buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(count));
    const char* at = text.c_str();
    for (char* end = nullptr;; at = end) {
      const long child = std::strtol(at, &end, 10);
      if (end == at) break;
      found.push_back(static_cast<pid_t>(child));
    }
  }
  closedir(threads);
}

// The processes whose parent is this one.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  if (KernelListsChildren()) {
    AddChildren(self, children);
    return children;
  }
  for (const auto& [pid, parent] : ProcessesAndParents())
    if (parent == self) children.push_back(pid);
  return children;
}

// Every process below this one: its children, theirs, and so on. Each
// process's children are asked of its own threads, a few small files,
// rather than of every process of the system, unless the kernel keeps no
// such list.
std::vector<pid_t> Descendants() {
  std::vector<pid_t> found;
  if (KernelListsChildren()) {
    AddChildren(getpid(), found);
    for (std::size_t at = 0; at < found.size(); ++at) AddChildren(found[at], found);
    return found;
  }
  const std::vector<std::pair<pid_t, pid_t>> processes = ProcessesAndParents();
  found.push_back(getpid());
  for (std::size_t at = 0; at < found.size(); ++at)
    for (const auto& [pid, parent] : processes)
      if (parent == found[at]) found.push_back(pid);
  found.erase(found.begin());
  return found;
}

// Ends every process that an ended child started, however far it went:
// over and over, every process that this one has adopted, until none is
// left. A process killed hands its own children to this one before it can
// be reaped, so that a round that finds no child finds no descendant either.
// Without any child, it asks nothing of /proc.
void EndDescendants() {
  for (;;) {
    int status = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(-1, &status, WNOHANG)) > 0) {
    }
    if (reaped < 0 && errno == ECHILD) return;
    const std::vector<pid_t> children = Children();
    if (children.empty()) return;
    for (const pid_t child : children) kill(child, SIGKILL);
    for (const pid_t child : children)
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
  }
}

void Keep(std::string& sink, std::size_t limit, const char* data, std::size_t size) {
  if (sink.size() < limit) sink.append(data, std::min(size, limit - sink.size()));
}

// The memory that the process holds of its own: its anonymous pages and
// the shared memory it maps, resident, in bytes (its mapped files are the
// page cache's, which the system takes back at need); 0 when it cannot
// tell.
std::uint64_t OwnMemoryBytes(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/status", static_cast<long>(pid));
  const Descriptor file(open(path, O_RDONLY | O_CLOEXEC));
  char text[4096];
  const ssize_t length = file.Get() < 0 ? -1 : read(file.Get(), text, sizeof text - 1);
  if (length <= 0) return 0;
  text[length] = '\0';
  std::uint64_t kibibytes = 0;
  for (const char* field : {"\nRssAnon:", "\nRssShmem:"})
    if (const char* line = std::strstr(text, field))
      kibibytes += std::strtoull(line + std::strlen(field), nullptr, 10);
  return kibibytes << 10;
}

// The shared memory files that the process holds open (memfds, files of
// /dev/shm), each once in `seen`, by the bytes they take; mapped, their
// pages count in OwnMemoryBytes too, so that the watch errs towards
// stopping. Nothing when the system will not show its descriptors.
std::uint64_t SharedMemoryHeld(pid_t pid, std::set<std::pair<dev_t, ino_t>>& seen) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/fd", static_cast<long>(pid));
  DIR* folder = opendir(path);
  if (!folder) return 0;
  std::uint64_t bytes = 0;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    char target[64];
    const ssize_t length = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    if (std::strncmp(target, "/memfd:", 7) != 0 && std::strncmp(target, "/dev/shm/", 9) != 0)
      continue;
    struct stat status {};
    if (fstatat(dirfd(folder), entry->d_name, &status, 0) == 0 &&
        seen.emplace(status.st_dev, status.st_ino).second)
      bytes += static_cast<std::uint64_t>(status.st_blocks) * 512;
  }
  closedir(folder);
  return bytes;
}

// What the inspection under this process holds: every process below it
// (the child, what the child started, and what this process adopted of
// theirs) and the shared memory they hold, less `baseline`, the pages that
// the child shared with this process when it was forked.
std::uint64_t InspectionMemoryBytes(std::uint64_t baseline) {
  std::uint64_t bytes = 0;
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const pid_t pid : Descendants()) bytes += OwnMemoryBytes(pid) + SharedMemoryHeld(pid, seen);
  return bytes > baseline ? bytes - baseline : 0;
}

// This process's memory as statm counts it, in bytes: what is resident,
// and of it what is shared (the mapped files and the shared memory); 0
// when the system cannot tell.
struct StatmBytes {
  std::uint64_t resident = 0;
  std::uint64_t shared = 0;
};

StatmBytes StatmOfThisProcess() {
  const Descriptor file(open("/proc/self/statm", O_RDONLY | O_CLOEXEC));
  char text[128];
  const ssize_t length = file.Get() < 0 ? -1 : read(file.Get(), text, sizeof text - 1);
  if (length <= 0) return {};
  text[length] = '\0';
  // "size resident shared ...", in pages.
  char* end = nullptr;
  std::strtoull(text, &end, 10);
  const std::uint64_t resident = std::strtoull(end, &end, 10);
  const std::uint64_t shared = std::strtoull(end, nullptr, 10);
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return {resident * page, shared * page};
}

// The pages that a child forked now shares with this process and counts
// as its own: this process's anonymous memory, resident (statm's resident
// less its shared). Without this process's shared memory, which
// OwnMemoryBytes adds, so that the watch errs towards stopping; statm is a
// small part of the cost of status, which the kernel writes whole.
std::uint64_t SharedWithAChildBytes() {
  const StatmBytes memory = StatmOfThisProcess();
  return memory.resident > memory.shared ? memory.resident - memory.shared : 0;
}

// What ended the wait for the child.
enum class Stop { Ended, TimedOut, OutOfMemory };

// The child's three streams, read into their sinks; output past a stream's
// limit is read and dropped.
class Streams {
public:
  Streams(std::array<Pipe, 3>& pipes, std::array<std::string*, 3> sinks, bool& overflowed)
      : pipes_(pipes), sinks_(sinks), overflowed_(overflowed) {
    for (std::size_t i = 0; i < 3; ++i) fds_[i] = {pipes[i].Read(), POLLIN, 0};
  }

  // Waits, reading, until the child of `childFd` ends, the deadline passes
  // or the inspection's memory beyond `baseline` passes `memoryLimit`.
  Stop Watch(int childFd, Clock::time_point deadline, std::uint64_t memoryLimit,
             std::uint64_t baseline) {
    fds_[3] = {childFd, POLLIN, 0};
    // The memory is looked at every kMemoryWatch, not at every read: a
    // look walks the inspection's processes, and most children end
    // before the first.
    Clock::time_point nextLook = Clock::now() + kMemoryWatch;
    for (;;) {
      const Clock::time_point now = Clock::now();
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      if (left.count() <= 0) return Stop::TimedOut;
      const auto wait =
          memoryLimit
              ? std::min(left,
                         std::chrono::duration_cast<std::chrono::milliseconds>(nextLook - now))
              : left;
      const int ready = poll(fds_.data(), fds_.size(),
                             static_cast<int>(std::max<long long>(wait.count(), 0)) + 1);
      if (ready < 0 && errno != EINTR) return Stop::Ended;
      if (memoryLimit && Clock::now() >= nextLook) {
        if (InspectionMemoryBytes(baseline) > memoryLimit) return Stop::OutOfMemory;
        nextLook = Clock::now() + kMemoryWatch;
      }
      if (ready <= 0) continue;
      for (std::size_t i = 0; i < 3; ++i)
        if (fds_[i].fd >= 0 && (fds_[i].revents & (POLLIN | POLLHUP | POLLERR))) ReadFrom(i);
      if (fds_[3].revents & POLLIN) return Stop::Ended;
    }
  }

  // Reads what is left, once no process that could write is left; should
  // a writer be left all the same, no longer than until `deadline`.
  void ReadToTheEnd(Clock::time_point deadline) {
    fds_[3].fd = -1;
    for (;;) {
      if (fds_[0].fd < 0 && fds_[1].fd < 0 && fds_[2].fd < 0) return;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 ||
          (poll(fds_.data(), fds_.size(), static_cast<int>(left.count()) + 1) < 0 &&
           errno != EINTR)) {
        for (std::size_t i = 0; i < 3; ++i) {
          pipes_[i].CloseRead();
          fds_[i].fd = -1;
        }
        return;
      }
      for (std::size_t i = 0; i < 3; ++i)
        if (fds_[i].fd >= 0 && (fds_[i].revents & (POLLIN | POLLHUP | POLLERR))) ReadFrom(i);
    }
  }

private:
  void ReadFrom(std::size_t i) {
    char buffer[65536];
    const ssize_t count = read(fds_[i].fd, buffer, sizeof buffer);
    if (count > 0) {
      const std::size_t limit = i == 2 ? kChannelLimit : kStreamLimit;
      if (i == 2 && sinks_[i]->size() + static_cast<std::size_t>(count) > limit) overflowed_ = true;
      Keep(*sinks_[i], limit, buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      pipes_[i].CloseRead();
      fds_[i].fd = -1;
    }
  }

  std::array<Pipe, 3>& pipes_;
  std::array<std::string*, 3> sinks_;
  bool& overflowed_;
  std::array<pollfd, 4> fds_{};
};

// The user's processes now, from /proc: what RLIMIT_NPROC counts.
std::uint64_t ProcessesOfUser() {
  std::uint64_t count = 0;
  const uid_t user = getuid();
  ForEachProcess([&](pid_t, int folder, const char* name) {
    struct stat status {};
    if (fstatat(folder, name, &status, 0) == 0 && status.st_uid == user) ++count;
  });
  return count;
}

// The user's processes when this process started its first child, which
// the child, a fork, inherits: what the process limit counts from. A walk
// of /proc for every child would cost more than the rest of its start.
std::uint64_t UserProcessesAtFirstChild() {
  static const std::uint64_t count = ProcessesOfUser();
  return count;
}

// A duplicate of `descriptor` above the child's own, closed on exec.
int Above(int descriptor) {
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kModuleFileDescriptor + 1);
  if (moved < 0) Fail("no descriptor for the inspection");
  return moved;
}

void SetLimit(int resource, std::uint64_t value, const char* what) {
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  if (setrlimit(resource, &limit) != 0) Fail(std::string("cannot limit ") + what);
}

}  // namespace

void SetToolMain(ToolMain main) { toolMain = main; }

ToolProcessEnd RunToolProcess(const std::string& option, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit, const ProcessLimits& limits,
                              const ModuleFile* file) {
  BecomeSubreaper();
  std::array<Pipe, 3> pipes;  // standard output, standard error, channel
  // What the child gets, each first moved above the descriptors that it
  // lands on, so that no move in the child overwrites one still to come.
  Descriptor output(Above(pipes[0].Write()));
  Descriptor errors(Above(pipes[1].Write()));
  Descriptor channel(Above(pipes[2].Write()));
  Descriptor handedOver(file ? Above(static_cast<int>(file->Native())) : -1);
  if (!toolMain) {
    errno = ENOEXEC;
    Fail("cannot start the inspection");
  }
  std::vector<std::string> texts{"qor-inspect", option + "=" + std::to_string(kChannelDescriptor)};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  if (limits.processes) UserProcessesAtFirstChild();
  // The child starts with this process's pages, which it shares: under a
  // sanitizer, many. Its limit counts what it takes beyond them.
  const std::uint64_t baseline = limits.memoryBytes ? SharedWithAChildBytes() : 0;
  // What is buffered stays the parent's alone.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) Fail("cannot start the inspection");
  if (pid == 0)
    RunForkedChild(texts, parent,
                   ChildDescriptors{output.Get(), errors.Get(), channel.Get(), handedOver.Get()});
  // Only the child may write now, so that its end is the pipes' end.
  for (Pipe& pipe : pipes) pipe.CloseWrite();
  for (Descriptor* mine : {&output, &errors, &channel, &handedOver}) mine->Close();
  // The child's end is a descriptor to wait on beside its streams (through
  // syscall(): glibc 2.36's <sys/pidfd.h> gives C++ no C linkage for it).
  const Descriptor childFd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (childFd.Get() < 0) {
    const int error = errno;
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EndDescendants();
    errno = error;
    Fail("cannot watch the inspection");
  }

  ToolProcessEnd end;
  Streams streams(pipes, {&end.standardOutput, &end.standardError, &end.channel},
                  end.channelOverflowed);
  const Clock::time_point deadline = Clock::now() + limit;
  const Stop stop = streams.Watch(childFd.Get(), deadline, limits.memoryBytes, baseline);
  // The child's group first, while the child, unreaped, keeps its number;
  // then the child's end; then whatever else of it is left.
  kill(-pid, SIGKILL);
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED) < 0 && errno == EINTR) {
  }
  EndDescendants();
  streams.ReadToTheEnd(std::max(deadline, Clock::now() + kLastReads));
  if (stop == Stop::TimedOut) {
    end.kind = ToolProcessEnd::Kind::TimedOut;
  } else if (stop == Stop::OutOfMemory) {
    end.kind = ToolProcessEnd::Kind::OutOfMemory;
  } else if (info.si_code == CLD_EXITED) {
    end.status = static_cast<unsigned long>(info.si_status);
  } else if (info.si_status == SIGXFSZ && limits.fileSizeBytes) {
    end.kind = ToolProcessEnd::Kind::FileTooLarge;
    end.status = static_cast<unsigned long>(info.si_status);
  } else {
    end.kind = ToolProcessEnd::Kind::Signalled;
    end.status = static_cast<unsigned long>(info.si_status);
  }
  return end;
}

void ConfineChild(const ProcessLimits& limits) {
  // close_range leaves nothing the tool inherited open, whatever its flags.
  close_range(kModuleFileDescriptor + 1, ~0U, 0);
  SetLimit(RLIMIT_CORE, 0, "core dumps");
  if (limits.fileSizeBytes) SetLimit(RLIMIT_FSIZE, limits.fileSizeBytes, "the file size");
  if (limits.processes)
    SetLimit(RLIMIT_NPROC, UserProcessesAtFirstChild() + limits.processes, "the processes");
}

bool WriteToChannel(const std::string& channel, const std::string& text) {
  // The parent wrote the number itself; anything else is no descriptor.
  char* end = nullptr;
  const long number = std::strtol(channel.c_str(), &end, 10);
  if (end == channel.c_str() || *end != '\0' || number < 0 || number > INT_MAX) return false;
  const int descriptor = static_cast<int>(number);
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return close(descriptor) == 0;
}

std::uint64_t ResidentBytesOfThisProcess() { return StatmOfThisProcess().resident; }

std::string SignalText(unsigned long status) {
  const int signal = static_cast<int>(status);
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = sigdescr_np(signal);
  std::string text = "signal ";
  text += abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal);
  if (description) text += std::string(" (") + description + ")";
  return text;
}
