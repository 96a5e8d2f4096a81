// The bytes that the image readers read: in memory, and through the cache
// of blocks that the file check puts before the file.

#include "CountingBytes.h"
#include "ImageBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>(at * 7 + at / 251);
  return bytes;
}

TEST(ImageBytesTest, MemoryIsReadInBoundsOnly) {
  const std::string bytes = "0123456789";
  const BytesInMemory memory(bytes);
  char part[4] = {};
  EXPECT_TRUE(memory.Read(6, 4, part));
  EXPECT_EQ(std::string(part, 4), "6789");
  EXPECT_TRUE(memory.Read(10, 0, part));
  EXPECT_FALSE(memory.Read(7, 4, part));
  EXPECT_FALSE(memory.Read(11, 0, part));
  EXPECT_FALSE(memory.Read(UINT64_MAX, 2, part));
}

TEST(ImageBytesTest, TheBlockCacheGivesTheSourcesBytesReadingEachBlockOnce) {
  constexpr std::size_t kBlock = BlockCachedBytes::kBlockSize;
  const std::string bytes = Pattern(3 * kBlock + 100);
  const CountingBytes source(bytes);
  const BlockCachedBytes cached(source);
  struct Part {
    std::uint64_t offset;
    std::size_t size;
  };
  // Within blocks, across a boundary, at the short last block, larger than
  // a block, and past the end.
  const Part parts[] = {{0, 64},
                        {100, 56},
                        {kBlock - 8, 16},
                        {kBlock, 8},
                        {3 * kBlock, 100},
                        {3 * kBlock + 99, 1},
                        {10, 2 * kBlock},
                        {0, 0},
                        {3 * kBlock + 100, 0}};
  for (int round = 0; round < 2; ++round)
    for (const Part& part : parts) {
      SCOPED_TRACE(std::to_string(part.offset) + "+" + std::to_string(part.size));
      std::string got(part.size, '\0');
      ASSERT_TRUE(cached.Read(part.offset, part.size, got.data()));
      EXPECT_EQ(got, bytes.substr(part.offset, part.size));
    }
  // Blocks 0, 1 and 3 once each, and the two parts that no block holds
  // twice each.
  EXPECT_EQ(source.reads, 3u + 2u * 2u);
  char past[2];
  EXPECT_FALSE(cached.Read(3 * kBlock + 99, 2, past));
}

// A source that fails on its first read, as a file whose read fails once.
class FailingOnce final : public ImageBytes {
public:
  explicit FailingOnce(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::size_t size, void* into) const override {
    if (!failed_) {
      failed_ = true;
      throw std::runtime_error("read failed");
    }
    return BytesInMemory(bytes_).Read(offset, size, into);
  }

private:
  std::string bytes_;
  mutable bool failed_ = false;
};

TEST(ImageBytesTest, ABlockWhoseReadFailedIsNeverTakenForTheBytes) {
  const std::string bytes = Pattern(1000);
  const FailingOnce source(bytes);
  const BlockCachedBytes cached(source);
  char part[8] = {};
  EXPECT_THROW(cached.Read(0, sizeof part, part), std::runtime_error);
  ASSERT_TRUE(cached.Read(0, sizeof part, part));
  EXPECT_EQ(std::string(part, sizeof part), bytes.substr(0, sizeof part));
}

}  // namespace
