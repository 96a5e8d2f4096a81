#include "QORSharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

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
  if (!address) return std::string();
  // The loader keeps a sorted table of the loaded objects' ranges for the
  // unwinder, filled before a library's initialisers run, so a module object
  // constructed there is found too. dladdr would also search the object's
  // symbols for the nearest one, which made up a fifth of a module's load.
  dl_find_object found{};
  if (_dl_find_object(const_cast<void*>(address), &found) == 0 && found.dlfo_link_map &&
      found.dlfo_link_map->l_name)
    return found.dlfo_link_map->l_name;
  return std::string();
}

}  // namespace QORSharedLibrary
