#ifndef CapturedStdout_h
#define CapturedStdout_h

// Captures what the process writes to standard output, at the level of file
// descriptor 1, from construction to Stop(); C stdio is flushed at both ends.
// One capture at a time; other threads' writes in the meantime are captured
// too.

#include <cstdio>
#include <string>

class CapturedStdout {
public:
  CapturedStdout();   // raises std::runtime_error if fd 1 cannot be redirected
  ~CapturedStdout();  // puts standard output back if Stop was not called
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  // Puts standard output back and gives what was written meanwhile.
  std::string Stop();

private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

#endif
