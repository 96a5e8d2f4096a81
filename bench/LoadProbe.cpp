// Loads one library through the platform's module loader, as the
// application's process does, and prints "<nanoseconds> <entries> <pages>":
// how long the load and the registration that it runs took, how many
// registration entries ran, and how many pages the load faulted in (the
// process's minor page faults over the load). With --dlopen, the dynamic
// linker's part alone: the library opened as the loader opens it, nothing
// registered (0 entries). Each load needs a process of its own: the loader
// keeps libraries mapped for good, so a second load in the same process
// would find the library there already.

#include "QORModuleLoader.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Measured {
  long long nanoseconds = 0;
  long pages = 0;
};

// Runs `load`, timing it and counting the page faults that it takes.
template <class Load>
Measured Measure(const Load& load) {
  const long faults = MinorFaults();
  const auto start = std::chrono::steady_clock::now();
  load();
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count(),
          MinorFaults() - faults};
}

}  // namespace

int main(int argc, char** argv) {
  const bool dlopenOnly = argc == 3 && std::string(argv[1]) == "--dlopen";
  if (argc != 2 && !dlopenOnly) {
    std::fprintf(stderr, "usage: %s [--dlopen] <shared library>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[argc - 1];
  void* handle = nullptr;
  std::string error;
  const Measured measured = Measure([&] {
    handle = dlopenOnly ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)
                        : QORModuleLoader::Load(path, error);
  });
  if (!handle) {
    std::fprintf(stderr, "%s\n", dlopenOnly ? dlerror() : error.c_str());
    return 1;
  }
  std::size_t entries = 0;
  if (!dlopenOnly)
    for (const QORModuleRecord& module : QORModuleLoader::Modules())
      entries += module.registrations.size();
  std::printf("%lld %zu %ld\n", measured.nanoseconds, entries, measured.pages);
  return 0;
}
