#include "Workers.h"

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
#include <string>
#include <vector>

namespace {

// A text's length as it crosses a pipe.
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

bool WriteText(int descriptor, const std::string& text) {
  const Word length = text.size();
  return WriteWhole(descriptor, &length, sizeof length) &&
         WriteWhole(descriptor, text.data(), text.size());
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
[[noreturn]] void ServeWorks(const WorkServer& serve, int works, int results, pid_t parent) {
  // A worker outlives nothing it works for.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(0);
  Word length = 0;
  while (ReadWhole(works, &length, sizeof length)) {
    std::string text(length, '\0');
    if (!ReadWhole(works, text.data(), text.size())) _exit(1);
    std::string result;
    try {
      result = serve(text);
    } catch (...) {
      _exit(1);
    }
    if (!WriteText(results, result)) _exit(1);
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

// Ends `worker` (killed first when it does a work, which is then lost)
// and waits for it.
void EndWorker(Worker& worker) {
  if (worker.pid < 0) return;
  if (worker.doing) kill(worker.pid, SIGKILL);
  CloseEnds(worker);
  int status = 0;
  while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
  }
  worker.pid = -1;
  worker.doing.reset();
}

// While works run, a write to a worker that has ended fails with EPIPE
// rather than ending this process.
class BrokenPipesIgnored {
public:
  BrokenPipesIgnored() { sigaction(SIGPIPE, &ignore_, &before_); }
  ~BrokenPipesIgnored() { sigaction(SIGPIPE, &before_, nullptr); }
  BrokenPipesIgnored(const BrokenPipesIgnored&) = delete;
  BrokenPipesIgnored& operator=(const BrokenPipesIgnored&) = delete;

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

// Forks a worker; the ends of the workers before it are closed in it.
Worker StartWorker(const WorkServer& serve, const std::vector<Worker>& before) {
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
    for (const Worker& other : before) {
      close(other.works);
      close(other.results);
    }
    close(works[1]);
    close(results[0]);
    ServeWorks(serve, works[0], results[1], parent);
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
      EndWorker(worker);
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

struct Workers::System {
  std::vector<Worker> workers;
};

Workers::Workers(unsigned jobs, WorkServer serve)
    : serve_(std::move(serve)), system_(std::make_unique<System>()) {
  try {
    for (unsigned made = 0; made < std::max(jobs, 1U); ++made)
      system_->workers.push_back(StartWorker(serve_, system_->workers));
  } catch (const SystemError&) {
    if (system_->workers.empty()) throw;
  }
}

Workers::~Workers() {
  // Their pipes' end ends them, all at once; then each is waited for.
  for (Worker& worker : system_->workers) {
    if (worker.doing) kill(worker.pid, SIGKILL);
    CloseEnds(worker);
  }
  for (Worker& worker : system_->workers) EndWorker(worker);
}

void Workers::Run(const WorkPlan& plan) {
  if (plan.count == 0) return;
  const BrokenPipesIgnored pipes;
  std::vector<Worker*> used;
  for (Worker& worker : system_->workers)
    if (worker.pid >= 0 && used.size() < std::max(plan.jobs, 1U)) used.push_back(&worker);
  // Whatever becomes of the works, no worker is left with one of them.
  struct Unfinished {
    std::vector<Worker*>& workers;
    ~Unfinished() {
      for (Worker* worker : workers)
        if (worker->doing) EndWorker(*worker);
    }
  } unfinished{used};

  std::size_t next = 0, finished = 0;
  const auto handOut = [&](Worker& worker) {
    if (worker.pid < 0 || next == plan.count) return;
    if (!WriteText(worker.works, plan.text(next))) {
      EndWorker(worker);
      return;
    }
    worker.doing = next++;
    if (plan.started) plan.started(*worker.doing);
  };
  for (Worker* worker : used) handOut(*worker);
  std::vector<pollfd> watched;
  std::vector<Worker*> owners;
  while (finished < plan.count) {
    watched.clear();
    owners.clear();
    for (Worker* worker : used)
      if (worker->doing) {
        watched.push_back({worker->results, POLLIN, 0});
        owners.push_back(worker);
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
