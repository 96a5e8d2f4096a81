// Loads a library, then the module through the platform, as the application
// does, then another library, and ends the process the ordinary way.
//
//   exit_host BEFORE MODULE AFTER
//
// Exits 0, or 2 with a message on standard error when a library cannot be
// loaded.

#include "OperatingSystem.h"
#include "QORModuleLoader.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: exit_host BEFORE MODULE AFTER\n", stderr);
    return 2;
  }
  std::string error;
  if (!OpenLibrary(argv[1], error) || !QORModuleLoader::Load(argv[2], error) ||
      !OpenLibrary(argv[3], error)) {
    std::fprintf(stderr, "exit_host: %s\n", error.c_str());
    return 2;
  }
  return 0;
}
