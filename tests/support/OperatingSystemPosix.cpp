/*
 * Implements the environment and library services with setenv, unsetenv and the dl functions.
 */
#include "OperatingSystem.h"

#include <dlfcn.h>

#include <cstdlib>

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void RemoveEnvironmentValue(const std::string& name) { unsetenv(name.c_str()); }

void* OpenLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every undefined symbol here, so a missing function fails the load, not a
  // later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) error = dlerror();
  return library;
}

void* FindLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }
