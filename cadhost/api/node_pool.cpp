#include "cadhost/api/node_pool.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Under the address sanitizer every node is its own allocation, so that a list the module never
// gives back is reported as a leak and a use after acutRelRb as such.
#if defined(__SANITIZE_ADDRESS__)
#define CADHOST_NODE_BY_NODE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADHOST_NODE_BY_NODE 1
#endif
#endif

namespace cadhost {

#ifdef CADHOST_NODE_BY_NODE
EntityList* takeNode() { return new (std::nothrow) EntityList{}; }
void giveBackNode(EntityList* node) { delete node; }
#else
namespace {

union Slot {
  EntityList node;
  Slot* next;
};

constexpr std::size_t kSlotsPerBlock = 4096;
// Blocks kept while no node is out: enough for the lists of a command, not a big one's peak.
constexpr std::size_t kBlocksKept = 4;

// The module calls the host from one thread, so the pool needs no lock.
class NodePool {
public:
  EntityList* take() {
    if (!free_ && !grow()) return nullptr;
    Slot* slot = free_;
    free_ = slot->next;
    ++out_;
    return new (&slot->node) EntityList{};
  }

  void giveBack(EntityList* node) {
    auto* slot = reinterpret_cast<Slot*>(node);
    slot->next = free_;
    free_ = slot;
    // With nothing out, every block is free: a big list's peak need not stay.
    if (--out_ == 0 && blocks_.size() > kBlocksKept) {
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
    }
    blocks_.push_back(std::move(block));
    return true;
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
#endif

} // namespace cadhost
