/*
 * Has the system format a code's message, copies it and trims its end.
 */
#include "WindowsError.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string WindowsErrorText(unsigned long code) {
  char* text = nullptr;
  // The system allocates this buffer and stores its address in text, hence the cast; LocalFree
  // must wait until message holds a copy.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}
