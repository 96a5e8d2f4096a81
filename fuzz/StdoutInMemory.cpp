/*
 * Lends stdout one memory stream, opened once and rewound by each Start, so its position at Stop
 * is the length written.
 */
#include "StdoutInMemory.h"

#include <cstdlib>

StdoutInMemory::StdoutInMemory() : stream_(fmemopen(buffer_, sizeof buffer_, "w")) {
  if (!stream_) std::abort();
}

StdoutInMemory::~StdoutInMemory() {
  if (saved_) Stop();
  std::fclose(stream_);
}

void StdoutInMemory::Start() {
  std::rewind(stream_);
  saved_ = stdout;
  stdout = stream_;  // glibc's stdout is an assignable variable
}

std::string_view StdoutInMemory::Stop() {
  // Moves pending bytes into buffer_, which the returned view reads.
  std::fflush(stream_);
  const long length = std::ftell(stream_);
  stdout = saved_;
  saved_ = nullptr;
  return std::string_view(buffer_, length > 0 ? static_cast<std::size_t>(length) : 0);
}
