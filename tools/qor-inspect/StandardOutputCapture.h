#ifndef StandardOutputCapture_h
#define StandardOutputCapture_h

#include <cstdio>
#include <string>

// Sends what the process writes to file descriptor 1 into a temporary file,
// from construction to Finish(), so that a module's report lines can be
// shown as part of the tool's own output. C stdio's buffer is flushed at
// both ends: a module that writes with printf and never flushes is caught
// too. The tool itself writes nothing in the meantime; other threads'
// writes would be caught as well.
class StandardOutputCapture {
public:
  // Raises std::runtime_error when descriptor 1 cannot be redirected.
  StandardOutputCapture();
  // Puts descriptor 1 back when Finish() was not reached.
  ~StandardOutputCapture();
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Puts descriptor 1 back and gives what was written meanwhile. Raises
  // std::runtime_error when it cannot be put back or read.
  std::string Finish();

private:
  bool Restore();

  std::FILE* file_ = nullptr;
  int saved_ = -1;  // the original descriptor 1, while redirected
};

#endif
