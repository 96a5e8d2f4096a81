#include "Process.h"

#include "SystemError.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Where the channel lands in the child: the first descriptor after the
// standard streams.
constexpr int kChannelDescriptor = 3;

std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0)
    throw SystemError(SystemError::Kind::Refused,
                      std::string("cannot find this program to run it: ") + std::strerror(errno));
  return std::string(path, static_cast<std::size_t>(length));
}

class Pipe {
public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0)
      throw SystemError(SystemError::Kind::Refused,
                        std::string("no pipe: ") + std::strerror(errno));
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

void Keep(std::string& sink, std::size_t limit, const char* data, std::size_t size) {
  if (sink.size() < limit) sink.append(data, std::min(size, limit - sink.size()));
}

// Reads the three streams until each ends or the deadline passes; false
// at the deadline.
bool Drain(std::array<Pipe, 3>& pipes, std::array<std::string*, 3> sinks,
           Clock::time_point deadline) {
  std::array<pollfd, 3> fds{};
  for (std::size_t i = 0; i < 3; ++i) fds[i] = {pipes[i].Read(), POLLIN, 0};
  int open = 3;
  char buffer[65536];
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;  // no revents were set
      return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        Keep(*sinks[i], i == 2 ? kChannelLimit : kStreamLimit, buffer,
             static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        pipes[i].CloseRead();
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// Waits until the process has ended or the deadline has passed, and leaves
// it unreaped, so that its group cannot be another's yet; false at the
// deadline.
bool WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    const int waited = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if ((waited == 0 && info.si_pid == pid) || (waited < 0 && errno != EINTR)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

ToolProcessEnd RunToolProcess(const std::string& option, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds limit) {
  std::array<Pipe, 3> pipes;  // standard output, standard error, channel
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[0].Write(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes[1].Write(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipes[2].Write(), kChannelDescriptor);
  // A group of its own, so that the time limit also stops what the
  // module's code started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> texts{SelfPath(), option + "=" + std::to_string(kChannelDescriptor)};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    throw SystemError(SystemError::Kind::Refused,
                      std::string("cannot start the inspection: ") + std::strerror(spawned));
  for (Pipe& pipe : pipes) pipe.CloseWrite();

  ToolProcessEnd end;
  const Clock::time_point deadline = Clock::now() + limit;
  const bool ended =
      Drain(pipes, {&end.standardOutput, &end.standardError, &end.channel}, deadline) &&
      WaitUntil(pid, deadline);
  // Whatever the module's code left running dies with the inspection.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) {
    end.kind = ToolProcessEnd::Kind::TimedOut;
  } else if (WIFSIGNALED(status)) {
    end.kind = ToolProcessEnd::Kind::Signalled;
    end.status = static_cast<unsigned long>(WTERMSIG(status));
  } else {
    end.status = static_cast<unsigned long>(WEXITSTATUS(status));
  }
  return end;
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

std::string SignalText(unsigned long status) {
  const int signal = static_cast<int>(status);
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = sigdescr_np(signal);
  std::string text = "signal ";
  text += abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal);
  if (description) text += std::string(" (") + description + ")";
  return text;
}
