#ifndef MissingLibrary_h
#define MissingLibrary_h

#include "ModuleFileCheck.h"

#include <string>

// The loader's refusal of the checked module, `message`, said with who
// needs what, when the loader tells of a library that it found no file for
// ("libX.so.1: cannot open shared object file"): the module, the missing
// library, and which library needs it where that is not the module itself,
// found as the loader finds them: breadth first from the module, each
// library in the folders it names ($ORIGIN its own), then in the loader's
// (LoaderSearchFolders). `message` as it is when the loader tells of no
// missing library; without the library that needs it when the files do
// not show which one does.
std::string WithMissingLibrary(const CheckedModuleFile& checked, const std::string& message);

#endif
