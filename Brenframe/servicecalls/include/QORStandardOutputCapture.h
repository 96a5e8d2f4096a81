#ifndef QORStandardOutputCapture_h
#define QORStandardOutputCapture_h

#include <cstdio>
#include <string>

// Sends what the process writes to file descriptor 1 into a temporary file,
// from construction to Stop(), so that a caller reads the report lines that
// a call printed. C stdio's buffer is flushed at both ends: a module that
// writes with printf and never flushes is caught too. One capture at a time;
// other threads' writes in the meantime are caught as well.
class QORStandardOutputCapture {
public:
  // Raises std::runtime_error when descriptor 1 cannot be redirected.
  QORStandardOutputCapture();
  // Puts descriptor 1 back when Stop() was not reached.
  ~QORStandardOutputCapture();
  QORStandardOutputCapture(const QORStandardOutputCapture&) = delete;
  QORStandardOutputCapture& operator=(const QORStandardOutputCapture&) = delete;

  // Puts descriptor 1 back and gives what was written meanwhile. Raises
  // std::runtime_error when it cannot be put back or read.
  std::string Stop();

private:
  bool Restore();

  std::FILE* file_ = nullptr;
  int saved_ = -1;  // the original descriptor 1, while redirected
};

#endif
