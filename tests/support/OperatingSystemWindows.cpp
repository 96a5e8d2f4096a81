/*
 * Wraps the C runtime's environment calls and the Win32 library loader, and answers the thread and
 * user queries with a constant false.
 */
#include "OperatingSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  if (value.empty())
    throw std::invalid_argument("Windows cannot set " + name + " to an empty value");
  // Goes through the C runtime because getenv reads the runtime's own copy, which
  // SetEnvironmentVariable would leave unchanged.
  _putenv_s(name.c_str(), value.c_str());
}

// An empty value is how _putenv_s is told to remove a variable.
void RemoveEnvironmentValue(const std::string& name) { _putenv_s(name.c_str(), ""); }

void* OpenLibrary(const std::string& path, std::string& error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) error = "cannot load " + path + ": error " + std::to_string(GetLastError());
  return library;
}

void* FindLibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

const bool kSystemTellsAWaitingThread = false;

long CurrentThreadNumber() { return static_cast<long>(GetCurrentThreadId()); }

bool ThreadWaits(long) { return false; }

bool NobodyReaches(const std::vector<std::string>&) { return false; }
