// Linked into every Windows test program and host: the tests compare the
// bytes that programs write, and in its default text mode the C runtime
// would write each line feed to standard output or standard error as CR LF.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// Set by a static initialiser, so that it holds before the first output of
// any main, GoogleTest's included.
[[maybe_unused]] const bool binaryStandardStreams = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
