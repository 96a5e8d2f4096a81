/*
 * Starts a program with posix_spawn, its output led into pipes, and collects that output and the
 * exit status. RunChild builds the argument and environment arrays, closes its own copies of the
 * writing ends and has Drain read both pipes. Only then does it wait for the child, which could
 * otherwise block on a full pipe.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // A changed name is left out here whether it is to be set or removed; the loop below adds back
    // those with a value, so an inherited A=1 changed to 2 gives only A=2.
    if (changes.count(name) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : changes)
    if (value) result.push_back(name + "=" + *value);
  return result;
}

// The pointers refer into texts, which must outlive them unmodified; the closing null marks the
// end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes to their end without letting either fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                     ChildErrorStream errorStream) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec drops the original pipe ends in the child; the copies that dup2 makes on 1 and 2
  // survive.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(
      &actions, errorStream == ChildErrorStream::IntoOutput ? outPipe[1] : errPipe[1], 2);

  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = ChildEnvironment(environment);
  std::vector<char*> argumentPointers = Pointers(arguments);
  std::vector<char*> variablePointers = Pointers(variables);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argumentPointers[0], &actions, nullptr,
                                  argumentPointers.data(), variablePointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a writing end open, Drain would never see that pipe end.
  close(outPipe[1]);
  close(errPipe[1]);

  ChildResult result;
  if (spawned != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = std::string("spawn failed: ") + std::strerror(spawned);
    return result;
  }
  Drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("cannot find the running executable");
  // readlink adds no NUL, so the length bounds the text.
  return std::string(path, static_cast<std::size_t>(length));
}
