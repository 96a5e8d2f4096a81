#ifndef ModuleFileCheck_h
#define ModuleFileCheck_h

#include <string>

// Checks the file `path` before it is loaded: reads it, then asks the
// system's image reader for a problem. Raises InspectFailure:
// ModuleNotFound when there is no such file, NotLoadable when it cannot be
// read, is no regular file or has a problem.
void CheckModuleFile(const std::string& path);

#endif
