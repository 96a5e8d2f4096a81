// The floor of a cold run of qor-inspect over an installation: each module
// loaded and unloaded in a child process of its own, a fresh fork of this
// one, up to JOBS at once, and nothing else. It links the platform, as the
// tool does, so that a module's load finds it loaded.
//
//   brenframe_load_floor JOBS FILE...
//
// Exits 0 when every child loaded its library, 1 otherwise.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brenframe_load_floor JOBS FILE...\n");
    return 2;
  }
  const int jobs = std::max(1, std::atoi(argv[1]));
  int running = 0, failed = 0;
  const auto reap = [&] {
    int status = 0;
    if (wait(&status) > 0) {
      --running;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
  };
  for (int at = 2; at < argc; ++at) {
    while (running >= jobs) reap();
    const pid_t child = fork();
    if (child == 0) {
      void* library = dlopen(argv[at], RTLD_NOW | RTLD_LOCAL);
      if (!library) _exit(1);
      _exit(dlclose(library) == 0 ? 0 : 1);
    }
    if (child < 0) return 1;
    ++running;
  }
  while (running > 0) reap();
  return failed ? 1 : 0;
}
