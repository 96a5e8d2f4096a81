/*
 * Passes environment and library calls straight to libc and the dynamic loader. A thread's state
 * is parsed from /proc, and access as another user is tried in a forked child, whose exit status
 * carries the answer back.
 */
#include "OperatingSystem.h"

#include <dlfcn.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void RemoveEnvironmentValue(const std::string& name) { unsetenv(name.c_str()); }

void* OpenLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW resolves undefined functions here, so a missing one fails the load with a message
  // instead of at its first call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) error = dlerror();
  return library;
}

void* FindLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

const bool kSystemTellsAWaitingThread = true;

long CurrentThreadNumber() { return static_cast<long>(gettid()); }

bool ThreadWaits(long thread) {
  // "tid (name) S ...": the state follows the name, which may hold blanks
  // and parentheses itself, so it is read after the last ')'.
  std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(status)),
                         std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(')');
  // With "12 (a) b) S 1" the last ')' is the one before " S", so the text compared is ") S". A
  // thread that has ended gives empty text, hence false.
  return nameEnd != std::string::npos && text.compare(nameEnd, 3, ") S") == 0;
}

bool NobodyReaches(const std::vector<std::string>& paths) {
  if (geteuid() != 0) return false;
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Groups go before the user: once setresuid has given up root, the process may no longer
    // change them.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(1);
    for (const std::string& path : paths)
      if (access(path.c_str(), R_OK) != 0) _exit(1);
    _exit(0);
  }
  int status = 0;
  pid_t ended;
  // A signal can interrupt the wait, which is then started again.
  while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
