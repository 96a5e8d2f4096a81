#ifndef StdoutInMemory_h
#define StdoutInMemory_h

// Points C's stdout at a memory stream for the length of a call, so that a
// fuzzer reads what the call printed without touching a file or a pipe.
// Single-threaded use only: stdout is the process's.

#include <cstdio>
#include <string_view>

class StdoutInMemory {
public:
  StdoutInMemory();
  ~StdoutInMemory();
  StdoutInMemory(const StdoutInMemory&) = delete;
  StdoutInMemory& operator=(const StdoutInMemory&) = delete;

  // From here on stdout writes into the memory stream, which starts empty.
  void Start();
  // Puts stdout back and gives what was written since Start; valid until
  // the next Start. Output longer than the capacity is cut, which the
  // callers' checks reject as too long.
  std::string_view Stop();

  static constexpr std::size_t kCapacity = 4096;

private:
  char buffer_[kCapacity];
  std::FILE* stream_;
  std::FILE* saved_ = nullptr;
};

#endif
