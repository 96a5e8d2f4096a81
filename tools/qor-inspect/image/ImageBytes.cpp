/*
 * Both readers check the range first, so a failed read leaves the destination untouched; the
 * cached one then copies from a block, filling it from the source on a miss.
 */
#include "ImageBytes.h"

#include <algorithm>
#include <cstring>

namespace {

bool Holds(std::uint64_t total, std::uint64_t offset, std::size_t size) {
  // Subtracting avoids the wrap that offset + size could suffer: total 100, offset 90, size 20
  // compares 20 with 10 and fails.
  return offset <= total && size <= total - offset;
}

}  // namespace

bool BytesInMemory::Read(std::uint64_t offset, std::size_t size, void* into) const {
  if (!Holds(bytes_.size(), offset, size)) return false;
  if (size) std::memcpy(into, bytes_.data() + offset, size);
  return true;
}

bool BlockCachedBytes::Read(std::uint64_t offset, std::size_t size, void* into) const {
  const std::uint64_t total = source_.Size();
  if (!Holds(total, offset, size)) return false;
  if (size == 0) return true;
  const std::uint64_t start = offset - offset % kBlockSize;
  // At offset 131000, 100 bytes start in the block at 65536 but pass its end at 131072, so they
  // bypass the blocks.
  if (offset + size > start + kBlockSize) return source_.Read(offset, size, into);
  Block* block = nullptr;
  // An unused block also has start 0, so only its empty bytes keep it from matching.
  for (Block& candidate : blocks_)
    if (!candidate.bytes.empty() && candidate.start == start) block = &candidate;
  if (!block) {
    // The block used longest ago, or one never used, takes its place.
    block = std::min_element(std::begin(blocks_), std::end(blocks_),
                             [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    block->bytes.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, total - start)));
    block->start = start;
    // A block that could not be filled is never taken for one.
    bool filled = false;
    try {
      filled = source_.Read(start, block->bytes.size(), block->bytes.data());
    } catch (...) {
      // The block already carries the new start; left non-empty, it would match the next read.
      block->bytes.clear();
      throw;
    }
    if (!filled) {
      block->bytes.clear();
      return false;
    }
  }
  block->lastUse = ++uses_;
  std::memcpy(into, block->bytes.data() + (offset - start), size);
  return true;
}
