#ifndef CountingBytes_h
#define CountingBytes_h

// Bytes for a reader under test that count what it asks for: the real
// bytes of a file, which may be made to look longer, the rest of it zeros,
// as a sparse file's would be.

#include "ImageBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

class CountingBytes final : public ImageBytes {
public:
  explicit CountingBytes(std::string bytes, std::uint64_t size = 0)
      : bytes_(std::move(bytes)), size_(std::max<std::uint64_t>(size, bytes_.size())) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::size_t size, void* into) const override {
    if (offset > size_ || size > size_ - offset) return false;
    ++reads;
    bytesRead += size;
    auto* out = static_cast<char*>(into);
    std::memset(out, 0, size);
    if (offset < bytes_.size())
      std::memcpy(out, bytes_.data() + offset,
                  std::min<std::uint64_t>(size, bytes_.size() - offset));
    return true;
  }

  mutable std::uint64_t reads = 0;
  mutable std::uint64_t bytesRead = 0;

private:
  std::string bytes_;
  std::uint64_t size_;
};

#endif
