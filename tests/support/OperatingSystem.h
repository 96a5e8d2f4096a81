#ifndef OperatingSystem_h
#define OperatingSystem_h

// The few services of the operating system that tests and their host
// programs call directly, in one form for POSIX and Windows.
// OperatingSystemPosix.cpp and OperatingSystemWindows.cpp implement them.

#include <string>
#include <vector>

// Sets `name` to `value` in this process's environment, where getenv, and so
// QORGetEnv, sees it. Windows' C runtime cannot hold an empty value (it
// removes the variable instead), so there an empty value raises
// std::invalid_argument rather than quietly meaning something else.
void SetEnvironmentValue(const std::string& name, const std::string& value);

// Removes `name` from this process's environment.
void RemoveEnvironmentValue(const std::string& name);

// Loads the shared library at `path` with the system's loader alone: its
// static initialisers run, and nothing of the platform's. Null, with the
// loader's message in `error`, on failure.
void* OpenLibrary(const std::string& path, std::string& error);

// Address of the name `name` that the library exports, or null.
void* FindLibrarySymbol(void* library, const char* name);

// Gives back a handle from OpenLibrary.
void CloseLibrary(void* library);

// Whether the system tells whether a thread waits (ThreadWaits): Linux does,
// through /proc; Windows has no such query that Wine answers.
extern const bool kSystemTellsAWaitingThread;

// The calling thread's number in the system, for ThreadWaits.
long CurrentThreadNumber();

// True when the thread `thread` (CurrentThreadNumber) of this process is
// asleep in the system, waiting to be woken, as a thread held back by a
// lock is; false when it runs or is ready to, and where the system does not
// tell.
bool ThreadWaits(long thread);

// Whether the unprivileged user nobody may reach each of `paths` (search
// every folder above it, and open it for reading): what a test that runs
// a program as an ordinary user needs of the build. A tree cloned under a
// folder closed to others, as root's home is, it may not. Asked of a
// process of its own, which drops to nobody; false for a test that is no
// privileged process, and on Windows, which has no such user.
bool NobodyReaches(const std::vector<std::string>& paths);

#endif
