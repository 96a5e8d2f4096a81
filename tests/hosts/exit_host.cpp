// Loads an observer library, then the module through the platform, as the
// application does, and ends the process the ordinary way.
//
//   exit_host OBSERVER MODULE
//
// Exits 0, or 2 with a message on standard error when a library cannot be
// loaded.

#include "OperatingSystem.h"
#include "QORModuleLoader.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: exit_host OBSERVER MODULE\n", stderr);
    return 2;
  }
  std::string error;
  if (!OpenLibrary(argv[1], error) || !QORModuleLoader::Load(argv[2], error)) {
    std::fprintf(stderr, "exit_host: %s\n", error.c_str());
    return 2;
  }
  return 0;
}
