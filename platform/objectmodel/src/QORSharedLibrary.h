#ifndef QORSharedLibrary_h
#define QORSharedLibrary_h

// Inside the platform: the operating system's loader, as the module loader
// uses it. QORSharedLibraryPosix.cpp and QORSharedLibraryWindows.cpp hold
// the two implementations; the build picks one.

#include <string>

namespace QORSharedLibrary {

// Loads the library at `path`, running its static initialisers on this
// thread, and gives its handle. The library is never unmapped, not even
// when every handle to it is closed, since the dictionary keeps pointers
// into it. Null, with the loader's message in `error`, on failure.
void* Open(const std::string& path, std::string& error);

// Gives back a handle from Open; true when the loader accepted it.
bool Close(void* handle);

// Address of the name `name` that the library of `handle` exports, or null.
void* FindSymbol(void* handle, const char* name);

// The file of the loaded library that holds `address`; empty when none does.
std::string FileOf(const void* address);

}  // namespace QORSharedLibrary

#endif
