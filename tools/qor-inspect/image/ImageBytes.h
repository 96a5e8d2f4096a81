#ifndef ImageBytes_h
#define ImageBytes_h

// The bytes of a module file as its reader asks for them: the file itself,
// read in parts through the descriptor that the tool opened, or bytes in
// memory (the fuzzers, the tests, the benchmarks). A reader asks only for
// the headers and tables that it needs, so that reading a file costs the
// same whatever its size.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ImageBytes {
public:
  virtual ~ImageBytes() = default;

  virtual std::uint64_t Size() const = 0;
  // Copies the `size` bytes at `offset` to `into`; false, copying nothing,
  // when they do not all lie within Size(). A source that cannot read them
  // raises its own exception, which the readers let through.
  virtual bool Read(std::uint64_t offset, std::size_t size, void* into) const = 0;
};

// Bytes in memory, which the caller keeps while this lives.
class BytesInMemory final : public ImageBytes {
public:
  explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::size_t size, void* into) const override;

private:
  std::string_view bytes_;
};

// The bytes of `source` through a few blocks of it kept in memory: what a
// reader asks for one part after another (a header, then the table it
// points to, an entry, then its name) mostly lies in the first block or
// the last, each then read from the source once. A part that does not fit
// in one block is read from the source itself. Not for use by two threads.
class BlockCachedBytes final : public ImageBytes {
public:
  explicit BlockCachedBytes(const ImageBytes& source) : source_(source) {}
  std::uint64_t Size() const override { return source_.Size(); }
  bool Read(std::uint64_t offset, std::size_t size, void* into) const override;

  static constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
  static constexpr std::size_t kBlocks = 4;

private:
  struct Block {
    std::uint64_t start = 0;
    std::vector<char> bytes;  // empty until first used
    std::uint64_t lastUse = 0;
  };
  const ImageBytes& source_;
  mutable Block blocks_[kBlocks];
  mutable std::uint64_t uses_ = 0;
};

#endif
