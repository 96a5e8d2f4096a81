#include "QORComponentStorage.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace QORComponentStorage {
namespace {

// What precedes every component: where its memory came from. Its size keeps
// the component aligned as new aligns.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Header {
  struct Block* block;  // null for a heap block of its own
};

// A block of components laid out together, its data right after it. It
// goes when the last of them has gone and its thread no longer lays out
// into it.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Block {
  std::atomic<std::size_t> holders{1};  // its components, and its thread while it fills it
  std::size_t used = 0;
  std::size_t capacity = 0;

  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }

  void Drop() noexcept {
    // Acquire-release, so that whoever frees the block sees every write
    // made to its components before their last references went.
    if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~Block();
      ::operator delete(static_cast<void*>(this));
    }
  }
};

constexpr std::size_t kBlockData = std::size_t{64} << 10;
constexpr std::size_t kAlignment = alignof(Header);

std::size_t Rounded(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

// The thread's block being filled, given up when the thread ends.
struct Filling {
  Block* block = nullptr;
  bool together = false;  // the next Allocate lays out together
  ~Filling() {
    if (block) block->Drop();
  }
};

thread_local Filling filling;

void* Together(std::size_t size) {
  const std::size_t needed = sizeof(Header) + Rounded(size);
  Block* block = filling.block;
  if (!block || block->capacity - block->used < needed) {
    const std::size_t capacity = needed > kBlockData ? needed : kBlockData;
    void* memory = ::operator new(sizeof(Block) + capacity);
    auto* const fresh = new (memory) Block;
    fresh->capacity = capacity;
    if (block) block->Drop();
    filling.block = block = fresh;
  }
  unsigned char* const at = block->Data() + block->used;
  block->used += needed;
  block->holders.fetch_add(1, std::memory_order_relaxed);
  return new (at) Header{block} + 1;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (filling.together) {
    filling.together = false;
    return Together(size);
  }
  void* const memory = ::operator new(sizeof(Header) + size);
  return new (memory) Header{nullptr} + 1;
}

void Free(void* memory) noexcept {
  if (!memory) return;
  Header* const header = static_cast<Header*>(memory) - 1;
  if (Block* const block = header->block)
    block->Drop();
  else
    ::operator delete(static_cast<void*>(header));
}

void LayOutNextTogether() noexcept { filling.together = true; }

}  // namespace QORComponentStorage
