#ifndef Library_h
#define Library_h

// Everything the tool asks of the operating system's dynamic loader, and the
// one rule by which it names what it looks up in a module.

#include <string>
#include <vector>

// The file of the platform library that this program runs on, as the
// loader found it, or empty when the loader cannot tell; and its folder.
std::string PlatformLibraryFile();
std::string PlatformLibraryDirectory();

// What the dynamic loader must be given to open the file `path` itself: a
// path without '/' would otherwise send it searching its own directories.
std::string PathToOpen(const std::string& path);

// The file in which the dynamic loader finds the libraries that no folder
// of a library names (Linux: ldconfig's cache, which an installed or
// removed library changes); empty where there is none (Windows).
std::string LoaderCacheFile();

// The files of the libraries loaded in this process, in the loader's
// order: each by the absolute path it was found at (none loaded through a
// descriptor's name, as the module is in its inspection's child, and not
// the program itself).
std::vector<std::string> LoadedLibraryFiles();

// Whether a library of the soname (on Windows, the file name) `name` is
// loaded in this process.
bool IsLoaded(const std::string& name);

// Loads the library `path` as a dependency of a module about to be loaded,
// for the rest of the process; false when the loader refuses it, with its
// words in `loaderMessage`.
bool LoadDependency(const std::string& path, std::string& loaderMessage);

// The folders where the loader looks for a library that another one needs,
// after those that the other names itself (DT_RPATH, DT_RUNPATH): those of
// LD_LIBRARY_PATH, then the system's, as the loader of this process has
// them. Empty where the system does not tell (Windows).
std::vector<std::string> LoaderSearchFolders();

// The folder `folder` of a library's search path as the loader reads it
// for a library in the folder `origin`: with $ORIGIN (or ${ORIGIN])
// replaced by it.
std::string WithOrigin(std::string folder, const std::string& origin);

// In the child: whether the library of `handle` is the file that the parent
// handed over (see ModuleFile): on Linux the device and inode of its
// mapping against the descriptor's; on Windows always, as the parent's
// handle keeps the file as it was.
bool IsHandedOverLibrary(void* handle);

// The address of the function `symbol` that the library of `handle` itself
// defines, or null: the loader's lookup also searches the library's
// dependencies, and an object that merely carries the name must not be
// called.
void* OwnFunction(void* handle, const std::string& symbol);

// True when `address` lies in the library of `handle`: a library may bring
// others in with it, whose module objects are theirs.
bool InLibrary(void* handle, const void* address);

// The exported name of the static member function `className::function`,
// whose parameters are each a class name followed by one or more '*', as
// the Itanium C++ ABI that both compilers use decorates it:
// StaticMemberSymbol("QORNewDimActivation", "Slope") gives
// "_ZN19QORNewDimActivation5SlopeEv".
std::string StaticMemberSymbol(const std::string& className, const std::string& function,
                               const std::vector<std::string>& parameters = {});

// The exported name of `int function()` at global scope with C++ linkage,
// decorated the same way: FreeFunctionSymbol("f") gives "_Z1fv".
std::string FreeFunctionSymbol(const std::string& function);

#endif
