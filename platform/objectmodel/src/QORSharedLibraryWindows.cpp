/*
 * Implements the library loader's operations on the Win32 module functions. Open loads a library
 * and then pins it, so Close gives back a reference without unmapping the code, and addresses
 * inside it stay valid for FileOf.
 */
#include "QORSharedLibrary.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace QORSharedLibrary {

namespace {

std::string LastErrorText(const std::string& path) {
  // Read before any other system call, since a later one may overwrite the thread's error code.
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = path + ": error " + std::to_string(code);
  if (length > 0) message += ": " + std::string(text, length);
  // When no text was found the pointer is still null, which LocalFree accepts.
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

void* Open(const std::string& path, std::string& error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) {
    error = LastErrorText(path);
    return nullptr;
  }
  // Pinned, the library stays mapped whatever FreeLibrary calls follow.
  HMODULE pinned = nullptr;
  // A module handle is the image's base address, so it serves as the address to look up.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(library), &pinned)) {
    // The text is taken before FreeLibrary, which could replace the error code.
    error = LastErrorText(path);
    FreeLibrary(library);
    return nullptr;
  }
  return library;
}

bool Close(void* handle) { return FreeLibrary(static_cast<HMODULE>(handle)) != 0; }

void* FindSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

std::string FileOf(const void* address) {
  HMODULE library = nullptr;
  if (!address || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      static_cast<LPCSTR>(address), &library))
    return std::string();
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(library, path, sizeof path);
  // A length equal to the buffer size means the path was cut short, so it counts as not found.
  if (length == 0 || length == sizeof path) return std::string();
  return std::string(path, length);
}

}  // namespace QORSharedLibrary
