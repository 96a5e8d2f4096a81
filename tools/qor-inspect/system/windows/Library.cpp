/*
 * Answers questions about the libraries loaded in this process and loads further ones. Addresses
 * are traced back to the library that holds them, which lets a symbol be accepted only when it is
 * code of the very library asked. Queries by name or address leave reference counts alone, so
 * their handles are not to be freed.
 */
#include "Library.h"

#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The library that `address` lies in, or null.
HMODULE LibraryOfAddress(const void* address) {
  HMODULE library = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &library))
    return nullptr;
  return library;
}

// True when `address` lies in code: an exported object's page cannot be
// run, a function's must.
bool IsCode(const void* address) {
  MEMORY_BASIC_INFORMATION page{};
  if (VirtualQuery(address, &page, sizeof page) != sizeof page || page.State != MEM_COMMIT)
    return false;
  constexpr DWORD executable =
      PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // A mask test, since the protection can carry modifier bits such as PAGE_GUARD beside the access
  // kind.
  return (page.Protect & executable) != 0;
}

}  // namespace

std::string PlatformLibraryFile() {
  // Finds the library only if it is already loaded, and does not load it.
  const HMODULE platform = GetModuleHandleA(QOR_PLATFORM_SONAME);
  if (!platform) return std::string();
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(platform, path, sizeof path);
  // A length equal to the buffer's size means that the path was cut off.
  if (length == 0 || length == sizeof path) return std::string();
  return fs::path(std::string(path, length)).lexically_normal().string();
}

std::string LoaderCacheFile() { return std::string(); }

std::vector<std::string> LoadedLibraryFiles() {
  std::vector<HMODULE> modules(256);
  DWORD needed = 0;
  // Grows until the list fits: with 8-byte handles, 256 take 2048 bytes, and if 2400 are needed
  // the next round has room for 300. It asks again because libraries may be loaded in between.
  for (;;) {
    const DWORD size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!K32EnumProcessModules(GetCurrentProcess(), modules.data(), size, &needed)) return {};
    if (needed <= size) break;
    modules.resize(needed / sizeof(HMODULE));
  }
  // Drops the unused slots, which hold null; a null handle would name the program itself.
  modules.resize(needed / sizeof(HMODULE));
  std::vector<std::string> files;
  const HMODULE program = GetModuleHandleA(nullptr);
  for (const HMODULE module : modules) {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, name, sizeof name);
    if (module != program && length > 0 && length < sizeof name)
      files.push_back(fs::path(std::string(name, length)).lexically_normal().string());
  }
  return files;
}

std::string PathToOpen(const std::string& path) {
  // A bare "a.dll" would be looked up on the loader's search path; ".\a.dll" names the one in the
  // current folder.
  return path.find_first_of("/\\:") == std::string::npos ? ".\\" + path : path;
}

void* OwnFunction(void* handle, const std::string& symbol) {
  void* address =
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), symbol.c_str()));
  if (!address || !IsCode(address)) return nullptr;
  // An export can be forwarded to another library, and its address then lies there, so it is not
  // this library's own.
  return InLibrary(handle, address) ? address : nullptr;
}

bool InLibrary(void* handle, const void* address) {
  // The null check matters: an address in no library gives null too, which would equal a null
  // handle.
  return handle && LibraryOfAddress(address) == static_cast<HMODULE>(handle);
}

bool IsLoaded(const std::string& name) { return GetModuleHandleA(name.c_str()) != nullptr; }

// The handle is not kept, so a loaded library stays for the life of the process. The message is
// written only on failure.
bool LoadDependency(const std::string& path, std::string& loaderMessage) {
  if (LoadLibraryA(path.c_str())) return true;
  loaderMessage = path + ": " + WindowsErrorText(GetLastError());
  return false;
}

std::vector<std::string> LoaderSearchFolders() { return {}; }

bool IsHandedOverLibrary(void*) { return true; }
