#include "Library.h"

#include "Descriptors.h"
#include "MappedFile.h"

#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <link.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

link_map* LinkMapOfHandle(void* handle) {
  link_map* map = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// The library that `address` lies in, or null.
link_map* LinkMapOfAddress(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
  return map;
}

}  // namespace

std::string PlatformLibraryFile() {
  // Asked of the loader by the platform's file name: the address of a
  // platform symbol could name this program, through a copy relocation or
  // a PLT slot.
  void* platform = dlopen(QOR_PLATFORM_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!platform) return std::string();
  link_map* map = LinkMapOfHandle(platform);
  std::string file;
  if (map && map->l_name) file = fs::path(map->l_name).lexically_normal().string();
  dlclose(platform);
  return file;
}

std::string LoaderCacheFile() { return "/etc/ld.so.cache"; }

std::vector<std::string> LoadedLibraryFiles() {
  std::vector<std::string> files;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const char* name = info->dlpi_name;
        // The program has no name here, the vDSO none that is a path, and a
        // library opened through /proc/self/fd is the module's own file. A
        // library found through a relative folder (a RUNPATH of "lib", say)
        // is named relative to the current folder, which is the tool's.
        if (!name || !std::strchr(name, '/') || std::strncmp(name, "/proc/", 6) == 0) return 0;
        std::error_code error;
        const fs::path absolute = fs::absolute(name, error);
        if (!error)
          static_cast<std::vector<std::string>*>(data)->push_back(
              absolute.lexically_normal().string());
        return 0;
      },
      &files);
  return files;
}

std::string PathToOpen(const std::string& path) {
  return path.find('/') == std::string::npos ? "./" + path : path;
}

void* OwnFunction(void* handle, const std::string& symbol) {
  void* address = dlsym(handle, symbol.c_str());
  if (!address) return nullptr;
  Dl_info info{};
  void* symbolEntry = nullptr;
  if (!dladdr1(address, &info, &symbolEntry, RTLD_DL_SYMENT) || !symbolEntry) return nullptr;
  const auto* entry = static_cast<const ElfW(Sym)*>(symbolEntry);
  const unsigned char type = ELF64_ST_TYPE(entry->st_info);
  // A function chosen at load (an IFUNC) is one too: dlsym gives the one
  // chosen.
  if (type != STT_FUNC && type != STT_GNU_IFUNC) return nullptr;
  return InLibrary(handle, address) ? address : nullptr;
}

bool InLibrary(void* handle, const void* address) {
  const link_map* library = LinkMapOfHandle(handle);
  return library && LinkMapOfAddress(address) == library;
}

bool IsLoaded(const std::string& name) {
  void* library = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  dlclose(library);
  return true;
}

bool LoadDependency(const std::string& path, std::string& loaderMessage) {
  if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return true;
  const char* message = dlerror();
  loaderMessage = message ? message : path + ": refused by the loader";
  return false;
}

std::vector<std::string> LoaderSearchFolders() {
  // Asked for libc, which names no folder of its own: what is left is
  // LD_LIBRARY_PATH's and the system's.
  void* libc = dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD);
  if (!libc) return {};
  std::vector<std::string> folders;
  Dl_serinfo size{};
  if (dlinfo(libc, RTLD_DI_SERINFOSIZE, &size) == 0) {
    // Dl_serinfo ends in an array that the loader fills past the struct.
    std::vector<std::max_align_t> storage(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* information = reinterpret_cast<Dl_serinfo*>(storage.data());
    information->dls_size = size.dls_size;
    information->dls_cnt = size.dls_cnt;
    if (dlinfo(libc, RTLD_DI_SERINFO, information) == 0)
      for (unsigned int at = 0; at < information->dls_cnt; ++at)
        folders.emplace_back(information->dls_serpath[at].dls_name);
  }
  dlclose(libc);
  return folders;
}

bool IsHandedOverLibrary(void* handle) {
  const link_map* library = LinkMapOfHandle(handle);
  struct stat file {};
  if (!library || fstat(kModuleFileDescriptor, &file) != 0) return false;
  // The mapping that holds the library's dynamic section.
  const std::optional<MappedFileIdentity> mapped = FileMappedAt(library->l_ld);
  return mapped && mapped->device == file.st_dev && mapped->inode == file.st_ino;
}
