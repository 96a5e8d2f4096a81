#ifndef WindowsProcess_h
#define WindowsProcess_h

// What starting a process on Windows takes, shared by the tool and the
// tests' support: a handle that is closed when it goes, a command line that
// the child's C runtime parses back into the arguments given, and a start
// that survives Wine losing it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

class OwnedHandle {
public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE Get() const { return handle_; }
  HANDLE* Out() { return &handle_; }
  void Reset() {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = nullptr;
  }

private:
  HANDLE handle_ = nullptr;
};

// One argument, in quotes when it is empty or holds blanks or quotes, with
// the backslashes before a quote doubled.
inline std::string QuotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

inline std::string CommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line.push_back(' ');
    line += QuotedArgument(argument);
  }
  return line;
}

// Runs `start`, a CreateProcess call, again while it fails with
// ERROR_INTERNAL_ERROR, three times in all. Wine fails a start so when the
// new process went before its start was complete, without an exit code of
// its own: it ran none of the program's code and took nothing of ours for
// good, so starting it again is the same start. Under load it happens to
// about one start in ten thousand there; Windows itself does not fail a
// start with this error, and any other error is given back at once.
template <class Start>
BOOL StartProcess(const Start& start) {
  for (int attempt = 1;; ++attempt) {
    if (start()) return TRUE;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) return FALSE;
  }
}

#endif
