#include "QORStandardOutputCapture.h"

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

std::runtime_error SystemError(const char* what) {
  return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A temporary file rather than a pipe: a call that writes much cannot block
// on a pipe that nobody reads until it returns.
std::FILE* OpenTemporaryFile() {
#ifdef _WIN32
  // Windows' tmpfile makes its file in the root folder, under a name that
  // processes running at once can share.
  char folder[MAX_PATH + 1];
  char path[MAX_PATH + 1];
  if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "bf", 0, path))
    return nullptr;
  return std::fopen(path, "w+bD");  // D: deleted when closed
#elif defined(__linux__)
  // In memory: no file system is written, so that a process that may write
  // no file (the tool's sandboxed child) captures all the same.
  const int file = memfd_create("standard output", MFD_CLOEXEC);
  if (file < 0) return nullptr;
  std::FILE* stream = fdopen(file, "w+b");
  if (!stream) close(file);
  return stream;
#else
  return std::tmpfile();
#endif
}

}  // namespace

QORStandardOutputCapture::QORStandardOutputCapture() {
  file_ = OpenTemporaryFile();
  if (!file_) throw SystemError("no temporary file for standard output");
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
    const std::runtime_error error = SystemError("standard output cannot be redirected");
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
    std::fclose(file_);
    throw error;  // NOLINT(cert-err09-cpp,cert-err61-cpp): made before close() could change errno
  }
}

QORStandardOutputCapture::~QORStandardOutputCapture() {
  Restore();
  if (file_) std::fclose(file_);
}

bool QORStandardOutputCapture::Restore() {
  if (saved_ < 0) return true;
  std::fflush(stdout);
  const bool restored = dup2(saved_, STDOUT_FILENO) >= 0;
  close(saved_);
  saved_ = -1;
  return restored;
}

std::string QORStandardOutputCapture::Stop() {
  if (!Restore()) throw SystemError("standard output cannot be put back");
  std::string text;
  std::rewind(file_);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
    text.append(buffer, got);
  const bool failed = std::ferror(file_) != 0;
  std::fclose(file_);
  file_ = nullptr;
  if (failed) throw std::runtime_error("captured standard output cannot be read");
  return text;
}
