/*
 * Points file descriptor 1 at a temporary file and keeps a duplicate of the old descriptor, which
 * Stop copies back before it reads the file from its start.
 */
#include "CapturedStdout.h"

#include "OperatingSystem.h"

#include <unistd.h>

#include <stdexcept>

CapturedStdout::CapturedStdout() {
  // Text already buffered belongs to the old output; unflushed, it would land in the capture.
  std::fflush(stdout);
  file_ = OpenTemporaryFile();
  if (!file_) throw std::runtime_error("no temporary file for standard output");
  saved_ = dup(STDOUT_FILENO);
  if (saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    std::fclose(file_);
    throw std::runtime_error("standard output cannot be redirected");
  }
}

CapturedStdout::~CapturedStdout() {
  if (saved_ >= 0) Stop();
}

std::string CapturedStdout::Stop() {
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  saved_ = -1;
  std::string text;
  std::rewind(file_);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
    text.append(buffer, got);
  std::fclose(file_);
  file_ = nullptr;
  return text;
}
