#ifndef QORReadMostlyTable_h
#define QORReadMostlyTable_h

// Inside the platform: the dictionary's hash table.

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// A hash table of node pointers that readers search without a lock and
// without writing anything shared, while writers, one at a time (the caller
// serialises them), add or replace entries.
//
// A node is the caller's, has a member `hash`, and must neither change nor
// go away once put in: a reader may hold it at any time. Readers see a node
// whole, since every slot is published with release and read with acquire.
// A grown table's old slot arrays are kept for the same reason; they add up
// to less than the current one.
template <class Node>
class QORReadMostlyTable {
public:
  QORReadMostlyTable() { current_.store(Add(kInitialCapacity), std::memory_order_release); }
  QORReadMostlyTable(const QORReadMostlyTable&) = delete;
  QORReadMostlyTable& operator=(const QORReadMostlyTable&) = delete;

  // The node with `hash` that `matches` accepts, or null. Any thread.
  template <class Matches>
  const Node* Find(std::size_t hash, Matches matches) const {
    const Slots* slots = current_.load(std::memory_order_acquire);
    for (std::size_t i = hash & slots->mask;; i = (i + 1) & slots->mask) {
      const Node* node = slots->nodes[i].load(std::memory_order_acquire);
      if (!node) return nullptr;
      if (node->hash == hash && matches(*node)) return node;
    }
  }

  // Writers only: puts `node` in the place of the node that `matches`
  // accepts and returns that one, or adds `node` and returns null.
  template <class Matches>
  const Node* Put(const Node* node, Matches matches) {
    Slots* slots = tables_.back().get();
    std::size_t i = Probe(*slots, node->hash, matches);
    if (const Node* replaced = slots->nodes[i].load(std::memory_order_relaxed)) {
      slots->nodes[i].store(node, std::memory_order_release);
      return replaced;
    }
    // At most half full, so that a search ends soon at an empty slot.
    if (2 * (count_ + 1) > slots->mask + 1) {
      slots = Grow(*slots);
      i = Probe(*slots, node->hash, matches);
    }
    slots->nodes[i].store(node, std::memory_order_release);
    ++count_;
    return nullptr;
  }

private:
  static constexpr std::size_t kInitialCapacity = 64;  // a power of two

  struct Slots {
    explicit Slots(std::size_t capacity)
        : mask(capacity - 1), nodes(new std::atomic<const Node*>[capacity]) {
      for (std::size_t i = 0; i < capacity; ++i) nodes[i].store(nullptr, std::memory_order_relaxed);
    }
    std::size_t mask;
    std::unique_ptr<std::atomic<const Node*>[]> nodes;
  };

  // The slot of the node that `matches` accepts, or the empty slot where
  // one with `hash` goes.
  template <class Matches>
  static std::size_t Probe(const Slots& slots, std::size_t hash, Matches matches) {
    for (std::size_t i = hash & slots.mask;; i = (i + 1) & slots.mask) {
      const Node* node = slots.nodes[i].load(std::memory_order_relaxed);
      if (!node || (node->hash == hash && matches(*node))) return i;
    }
  }

  Slots* Add(std::size_t capacity) {
    tables_.push_back(std::make_unique<Slots>(capacity));
    return tables_.back().get();
  }

  // Copies every node into slots of twice the size and makes them current.
  Slots* Grow(const Slots& old) {
    Slots* grown = Add(2 * (old.mask + 1));
    for (std::size_t i = 0; i <= old.mask; ++i) {
      const Node* node = old.nodes[i].load(std::memory_order_relaxed);
      if (!node) continue;
      std::size_t j = node->hash & grown->mask;
      while (grown->nodes[j].load(std::memory_order_relaxed)) j = (j + 1) & grown->mask;
      grown->nodes[j].store(node, std::memory_order_relaxed);
    }
    current_.store(grown, std::memory_order_release);
    return grown;
  }

  std::atomic<const Slots*> current_{nullptr};
  std::vector<std::unique_ptr<Slots>> tables_;  // every one made, the current one last
  std::size_t count_ = 0;
};

#endif
