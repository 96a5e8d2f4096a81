#include "WorkersInParallel.h"

#include "Descriptors.h"
#include "SystemError.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A work's number, or a result's length, as it crosses a pipe.
using Word = std::uint64_t;

[[noreturn]] void Fail(const std::string& what) {
  throw SystemError(SystemError::Kind::Refused, what + ": " + std::strerror(errno));
}

bool WriteWhole(int descriptor, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t count = write(descriptor, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool ReadWhole(int descriptor, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t count = read(descriptor, bytes, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

// A worker as this process sees it: the pipe that hands it works, the pipe
// its results come back on, and what has come of the one it does.
struct Worker {
  pid_t pid = -1;
  int works = -1;    // written by this process
  int results = -1;  // read by this process, without blocking
  std::optional<std::size_t> doing;
  std::string received;  // of the result under way: its length word, then its text
};

// The worker's side: one work after another, until its pipe ends, and
// then the end of the process, running none of the exit-time code that
// belongs to the process it was forked from.
[[noreturn]] void ServeWorks(const WorkPlan& plan, int works, int results, pid_t parent) {
  // A worker outlives nothing it works for.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  Word index = 0;
  while (ReadWhole(works, &index, sizeof index)) {
    std::string result;
    try {
      result = plan.work(static_cast<std::size_t>(index));
    } catch (...) {
      _exit(1);
    }
    const Word length = result.size();
    if (!WriteWhole(results, &length, sizeof length) ||
        !WriteWhole(results, result.data(), result.size()))
      _exit(1);
  }
  _exit(0);
}

void CloseEnds(Worker& worker) {
  for (int* end : {&worker.works, &worker.results})
    if (*end >= 0) {
      close(*end);
      *end = -1;
    }
}

// While workers run, a write to one that has ended fails with EPIPE rather
// than ending this process. A worker takes the disposition of before.
class BrokenPipesIgnored {
public:
  BrokenPipesIgnored() { sigaction(SIGPIPE, &ignore_, &before_); }
  ~BrokenPipesIgnored() { Restore(); }
  BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
  BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;
  void Restore() const { sigaction(SIGPIPE, &before_, nullptr); }

private:
  struct sigaction ignore_ = Ignoring();
  struct sigaction before_ {};
  static struct sigaction Ignoring() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return action;
  }
};

// Starts a worker; the ends of the workers before it are closed in it.
Worker StartWorker(const WorkPlan& plan, const std::vector<Worker>& before,
                   const BrokenPipesIgnored& pipes) {
  int works[2], results[2];
  if (pipe2(works, O_CLOEXEC) != 0) Fail("no pipe for a worker");
  if (pipe2(results, O_CLOEXEC) != 0) {
    close(works[0]);
    close(works[1]);
    Fail("no pipe for a worker");
  }
  const pid_t parent = getpid();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    pipes.Restore();
    for (const Worker& other : before) {
      close(other.works);
      close(other.results);
    }
    close(works[1]);
    close(results[0]);
    ServeWorks(plan, works[0], results[1], parent);
  }
  close(works[0]);
  close(results[1]);
  if (pid < 0) {
    close(works[1]);
    close(results[0]);
    Fail("cannot start a worker");
  }
  fcntl(results[0], F_SETFL, O_NONBLOCK);
  Worker worker;
  worker.pid = pid;
  worker.works = works[1];
  worker.results = results[0];
  return worker;
}

// Ends every worker, whatever became of the works: on every path out of
// RunInWorkers, so that no worker is left behind.
class WorkerGroup {
public:
  std::vector<Worker> workers;
  WorkerGroup() = default;
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;
  ~WorkerGroup() {
    for (Worker& worker : workers) {
      if (worker.doing) kill(worker.pid, SIGKILL);
      CloseEnds(worker);
    }
    for (Worker& worker : workers) {
      int status = 0;
      while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
};

// Reads what has come of `worker`'s work; true when it is done, its
// result or its end handed to `plan.done`.
bool TakeResult(const WorkPlan& plan, Worker& worker) {
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(worker.results, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    if (count <= 0) {
      // The worker ended: its work has no result, and it takes no other.
      const std::size_t index = *worker.doing;
      worker.doing.reset();
      CloseEnds(worker);
      plan.done(index, std::nullopt);
      return true;
    }
    worker.received.append(buffer, static_cast<std::size_t>(count));
  }
  Word length = 0;
  if (worker.received.size() < sizeof length) return false;
  std::memcpy(&length, worker.received.data(), sizeof length);
  if (worker.received.size() < sizeof length + length) return false;
  std::string result = worker.received.substr(sizeof length);
  worker.received.clear();
  const std::size_t index = *worker.doing;
  worker.doing.reset();
  plan.done(index, std::move(result));
  return true;
}

}  // namespace

void RunInParallelWorkers(const WorkPlan& plan) {
  const BrokenPipesIgnored pipes;
  WorkerGroup group;
  const std::size_t workers = std::min<std::size_t>(plan.jobs, plan.count);
  for (std::size_t made = 0; made < workers; ++made)
    group.workers.push_back(StartWorker(plan, group.workers, pipes));

  std::size_t next = 0, finished = 0;
  const auto handOut = [&](Worker& worker) {
    if (worker.works < 0) return;
    if (next == plan.count) {
      // Nothing left: its pipe's end ends it.
      close(worker.works);
      worker.works = -1;
      return;
    }
    const Word index = next;
    if (!WriteWhole(worker.works, &index, sizeof index)) {
      CloseEnds(worker);
      return;
    }
    worker.doing = next++;
    if (plan.started) plan.started(*worker.doing);
  };
  for (Worker& worker : group.workers) handOut(worker);
  std::vector<pollfd> watched;
  while (finished < plan.count) {
    watched.clear();
    std::vector<Worker*> owners;
    for (Worker& worker : group.workers)
      if (worker.doing) {
        watched.push_back({worker.results, POLLIN, 0});
        owners.push_back(&worker);
      }
    if (watched.empty()) {
      // Every worker ended early: what is left fails alone.
      for (; next < plan.count; ++next, ++finished) plan.done(next, std::nullopt);
      break;
    }
    const int ready = poll(watched.data(), watched.size(), kWaitingMilliseconds);
    if (ready < 0 && errno != EINTR) Fail("cannot wait for the workers");
    for (std::size_t i = 0; ready > 0 && i < watched.size(); ++i)
      if (watched[i].revents && TakeResult(plan, *owners[i])) {
        ++finished;
        handOut(*owners[i]);
      }
    if (plan.waiting) plan.waiting();
  }
}

unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

namespace {

// A number of bytes from the first line of a file of /proc or /sys; 0 when
// there is none ("max", no such file).
std::uint64_t NumberInFile(const std::string& path) {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char text[64] = {};
  if (file.Get() < 0 || read(file.Get(), text, sizeof text - 1) <= 0) return 0;
  return std::strtoull(text, nullptr, 10);
}

// What this process's memory cgroup still allows, v2 or v1; 0 for no
// limit, or none found.
std::uint64_t CgroupRoomBytes() {
  const Descriptor file(open("/proc/self/cgroup", O_RDONLY | O_CLOEXEC));
  char text[4096] = {};
  if (file.Get() < 0 || read(file.Get(), text, sizeof text - 1) <= 0) return 0;
  std::uint64_t room = 0;
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    const std::string entry(line, end ? end : line + std::strlen(line));
    line = end ? end + 1 : line + entry.size();
    const std::size_t colon = entry.find(':'), path = entry.find(':', colon + 1);
    if (colon == std::string::npos || path == std::string::npos) continue;
    const std::string controllers = entry.substr(colon + 1, path - colon - 1);
    const std::string group = entry.substr(path + 1);
    std::uint64_t limit = 0, usage = 0;
    if (controllers == "memory") {
      limit = NumberInFile("/sys/fs/cgroup/memory" + group + "/memory.limit_in_bytes");
      usage = NumberInFile("/sys/fs/cgroup/memory" + group + "/memory.usage_in_bytes");
    } else if (controllers.empty()) {
      limit = NumberInFile("/sys/fs/cgroup" + group + "/memory.max");
      usage = NumberInFile("/sys/fs/cgroup" + group + "/memory.current");
    }
    // v1 says "no limit" with a page-rounded largest number.
    if (limit && limit < (std::uint64_t{1} << 62)) {
      const std::uint64_t left = limit > usage ? limit - usage : 1;
      room = room ? std::min(room, left) : left;
    }
  }
  return room;
}

}  // namespace

std::uint64_t MemoryBudgetBytes() {
  const Descriptor file(open("/proc/meminfo", O_RDONLY | O_CLOEXEC));
  char text[8192] = {};
  std::uint64_t available = 0;
  if (file.Get() >= 0 && read(file.Get(), text, sizeof text - 1) > 0)
    if (const char* line = std::strstr(text, "MemAvailable:"))
      available = std::strtoull(line + std::strlen("MemAvailable:"), nullptr, 10) << 10;
  const std::uint64_t room = CgroupRoomBytes();
  if (room && (!available || room < available)) return room;
  return available;
}
