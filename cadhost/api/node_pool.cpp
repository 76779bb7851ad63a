#include "cadhost/api/node_pool.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CADHOST_POISON_NODES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADHOST_POISON_NODES 1
#endif
#endif
#ifdef CADHOST_POISON_NODES
#include <sanitizer/asan_interface.h>
#endif

namespace cadhost {
namespace {

union Slot {
  EntityList node;
  Slot* next;
};

constexpr std::size_t kSlotsPerBlock = 4096;
// Blocks kept while no node is out: enough for the lists of a command, not a big one's peak.
constexpr std::size_t kBlocksKept = 4;

// The module calls the host from one thread, so the pool needs no lock. A node given back stays
// poisoned for the address sanitizer until it is taken again, so a use after acutRelRb is still
// caught.
class NodePool {
public:
  EntityList* take() {
    if (!free_ && !grow()) return nullptr;
    Slot* slot = free_;
    unpoison(slot);
    free_ = slot->next;
    ++out_;
    return new (&slot->node) EntityList{};
  }

  void giveBack(EntityList* node) {
    auto* slot = reinterpret_cast<Slot*>(node);
    slot->next = free_;
    free_ = slot;
    poison(slot);
    // With nothing out, every block is free: a big list's peak need not stay.
    if (--out_ == 0 && blocks_.size() > kBlocksKept) {
      for (auto& block : blocks_) unpoisonBlock(block.get());
      blocks_.clear();
      free_ = nullptr;
    }
  }

private:
  bool grow() {
    std::unique_ptr<Slot[]> block(new (std::nothrow) Slot[kSlotsPerBlock]);
    if (!block) return false;
    for (std::size_t i = kSlotsPerBlock; i-- > 0;) {
      block[i].next = free_;
      free_ = &block[i];
      poison(&block[i]);
    }
    blocks_.push_back(std::move(block));
    return true;
  }

  static void poison([[maybe_unused]] Slot* slot) {
#ifdef CADHOST_POISON_NODES
    // The link to the next free slot stays readable.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(slot) + sizeof(Slot*), sizeof(Slot) - sizeof(Slot*));
#endif
  }
  static void unpoison([[maybe_unused]] Slot* slot) {
#ifdef CADHOST_POISON_NODES
    ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(Slot));
#endif
  }
  static void unpoisonBlock([[maybe_unused]] Slot* block) {
#ifdef CADHOST_POISON_NODES
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(Slot) * kSlotsPerBlock);
#endif
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
  std::size_t out_ = 0;
};

// Never destroyed: a module may give back its lists while the program's statics go away.
NodePool& pool() {
  alignas(NodePool) static unsigned char storage[sizeof(NodePool)];
  static NodePool* const nodes = new (storage) NodePool;
  return *nodes;
}

} // namespace

EntityList* takeNode() { return pool().take(); }
void giveBackNode(EntityList* node) { pool().giveBack(node); }

} // namespace cadhost
