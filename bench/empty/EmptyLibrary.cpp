// A shared library built like the module and needing what it needs, whose
// load is the baseline of the module's. Nothing in it runs: the one function
// below, never called, uses the platform, the C++ runtime, the unwinder and
// the C library as the module does, so that the linker keeps the same DT_NEEDED entries
// and a load finds, maps and relocates against the same libraries. The
// benchmark checks that the two lists stay the same.

#include "QORDictionary.h"

#include <cstdio>
#include <stdexcept>
#include <string>

void BenchEmptyLibraryNeedsWhatTheModuleNeeds();

void BenchEmptyLibraryNeedsWhatTheModuleNeeds() {
  const std::string name("QOR2DLCont");
  if (QueryMetaObject(name.c_str())) return;
  std::fputs(name.c_str(), stderr);
  throw std::runtime_error(name);
}
