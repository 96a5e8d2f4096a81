// Loads one library through the platform's module loader, as the
// application's process does, and prints how long
// the load and the registration that it runs took, how many registration
// entries ran, and how many pages the load touched for the first time (the
// process's minor page faults over the load): "<nanoseconds> <entries>
// <pages>". With --dlopen, the dynamic linker's part alone:
// the library opened as the loader opens it, nothing registered (0 entries). Each load needs a
// process of its own: the loader keeps libraries mapped for good, so a second load in the same
// process would find the library there already.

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

}  // namespace

int main(int argc, char** argv) {
  const bool dlopenOnly = argc == 3 && std::string(argv[1]) == "--dlopen";
  if (argc != 2 && !dlopenOnly) {
    std::fprintf(stderr, "usage: %s [--dlopen] <shared library>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[argc - 1];
  if (dlopenOnly) {
    const long faults = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    const auto end = std::chrono::steady_clock::now();
    const long pages = MinorFaults() - faults;
    if (!handle) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 1;
    }
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
    std::printf("%lld 0 %ld\n", static_cast<long long>(nanoseconds.count()), pages);
    return 0;
  }
  std::string error;
  const long faults = MinorFaults();
  const auto start = std::chrono::steady_clock::now();
  void* const handle = QORModuleLoader::Load(path, error);
  const auto end = std::chrono::steady_clock::now();
  const long pages = MinorFaults() - faults;
  if (!handle) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::size_t entries = 0;
  for (const QORModuleRecord& module : QORModuleLoader::Modules())
    entries += module.registrations.size();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start);
  std::printf("%lld %zu %ld\n", static_cast<long long>(nanoseconds.count()), entries, pages);
  return 0;
}
