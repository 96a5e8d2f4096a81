#include "ModuleLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>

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

std::string SourceName(const std::string& name) { return std::to_string(name.size()) + name; }

// A substitution's reference: S_, S0_, S1_, ... S9_, SA_, ... in base 36.
std::string Substitution(std::size_t index) {
  if (index == 0) return "S_";
  std::string digits;
  for (std::size_t n = index - 1;; n /= 36) {
    digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
    if (n < 36) break;
  }
  return "S" + digits + "_";
}

// `type` is a class name with trailing '*'s. Every class and pointer type
// met once becomes a substitution candidate, in the order the ABI numbers
// them, and is written as its reference when met again.
std::string EncodeType(const std::string& type, std::vector<std::string>& candidates) {
  const auto known = std::find(candidates.begin(), candidates.end(), type);
  if (known != candidates.end())
    return Substitution(static_cast<std::size_t>(known - candidates.begin()));
  const std::string encoded = type.back() == '*'
                                  ? "P" + EncodeType(type.substr(0, type.size() - 1), candidates)
                                  : SourceName(type);
  candidates.push_back(type);
  return encoded;
}

}  // namespace

std::string PlatformLibraryDirectory() {
  // Asked of the loader by the platform's file name: the address of a
  // platform symbol could name this program, through a copy relocation or
  // a PLT slot.
  void* platform = dlopen(QOR_PLATFORM_SONAME, RTLD_NOW | RTLD_NOLOAD);
  if (!platform) return std::string();
  link_map* map = LinkMapOfHandle(platform);
  std::string directory;
  if (map && map->l_name)
    directory = fs::path(map->l_name).parent_path().lexically_normal().string();
  dlclose(platform);
  return directory;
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
  if (ELF64_ST_TYPE(entry->st_info) != STT_FUNC) return nullptr;
  return InLibrary(handle, address) ? address : nullptr;
}

bool InLibrary(void* handle, const void* address) {
  const link_map* library = LinkMapOfHandle(handle);
  return library && LinkMapOfAddress(address) == library;
}

std::string StaticMemberSymbol(const std::string& className, const std::string& function,
                               const std::vector<std::string>& parameters) {
  std::vector<std::string> candidates{className};
  std::string symbol = "_ZN" + SourceName(className) + SourceName(function) + "E";
  if (parameters.empty()) return symbol + "v";
  for (const std::string& parameter : parameters) symbol += EncodeType(parameter, candidates);
  return symbol;
}
