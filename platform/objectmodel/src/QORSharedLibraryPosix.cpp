#include "QORSharedLibrary.h"

#include <dlfcn.h>

namespace QORSharedLibrary {

void* Open(const std::string& path, std::string& error) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* message = dlerror();
    error = message ? message : "cannot load " + path;
  }
  return handle;
}

bool Close(void* handle) { return dlclose(handle) == 0; }

void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }

std::string FileOf(const void* address) {
  Dl_info info{};
  if (address && dladdr(address, &info) && info.dli_fname) return info.dli_fname;
  return std::string();
}

}  // namespace QORSharedLibrary
