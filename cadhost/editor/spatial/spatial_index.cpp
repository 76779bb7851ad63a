#include "cadhost/editor/spatial/spatial_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <queue>
#include <span>
#include <thread>
#include <utility>

#include "cadhost/editor/spatial/entity_box.h"

namespace cadhost {
namespace {

constexpr std::size_t kFanOut = 16;
constexpr std::size_t kPerThread = 16384; // fewer entities than this a thread are not worth one
constexpr std::size_t kMostThreads = 16;
constexpr std::size_t kPerPiece = 4096; // entities a thread reads before it takes the next piece
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kUnbounded = 0xFFFFFFFEu;
constexpr std::uint32_t kExtra = 0x80000000u;

// The float next to f upwards or downwards, as std::nextafter gives it, but without a call for
// a finite one: every box is rounded so.
float nextFloat(float f, bool up) {
  constexpr float kTiniest = std::numeric_limits<float>::denorm_min();
  if (f == 0) return up ? kTiniest : -kTiniest;
  if (!std::isfinite(f)) return std::nextafter(f, up ? INFINITY : -INFINITY);
  // Away from zero the bits count up, towards it down.
  const auto bits = std::bit_cast<std::uint32_t>(f);
  return std::bit_cast<float>((f > 0) == up ? bits + 1 : bits - 1);
}
// Floats rounded outwards: the box still holds what the exact one held.
float below(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? nextFloat(f, false) : f;
}
float above(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? nextFloat(f, true) : f;
}

std::optional<SpatialIndex::Box> stored(const Rectangle& r) {
  const SpatialIndex::Box b{below(r.minX), below(r.minY), above(r.maxX), above(r.maxY)};
  if (!std::isfinite(b.minX) || !std::isfinite(b.minY) || !std::isfinite(b.maxX) || !std::isfinite(b.maxY))
    return std::nullopt;
  return b;
}

Rectangle widened(const SpatialIndex::Box& b) { return {b.minX, b.minY, b.maxX, b.maxY}; }

bool meets(const SpatialIndex::Box& a, const SpatialIndex::Box& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}
bool within(const SpatialIndex::Box& inner, const Rectangle& outer) {
  return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}
bool strictlyWithin(const SpatialIndex::Box& inner, const Rectangle& outer) {
  return inner.minX > outer.minX && inner.maxX < outer.maxX && inner.minY > outer.minY && inner.maxY < outer.maxY;
}
SpatialIndex::Box joined(const SpatialIndex::Box& a, const SpatialIndex::Box& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

bool removed(const SpatialIndex::Item& item) { return item.entity[0] == 0; }

// The bits of v spread to every second place.
std::uint64_t spread(std::uint32_t v) {
  std::uint64_t x = v;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  x = (x | (x << 1)) & 0x5555555555555555ull;
  return x;
}

// The position of the cell (x, y), each below 2^16, along the Z-order curve (the bits of x and
// y taken in turn): cells near on the curve are near in the plane.
std::uint32_t curveKey(std::uint32_t x, std::uint32_t y) {
  return static_cast<std::uint32_t>(spread(x) | (spread(y) << 1));
}

// Runs work(k) for each k below count, each on a thread of its own (k = 0 on this one); the
// first failure goes on to the caller once every thread is done.
template <typename Work>
void onThreads(std::size_t count, Work work) {
  std::vector<std::exception_ptr> failures(count);
  const auto run = [&](std::size_t k) {
    try {
      work(k);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> others;
    others.reserve(count);
    for (std::size_t k = 1; k < count; ++k) others.emplace_back(run, k);
    run(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// As many threads as the machine has cores, up to kMostThreads: the reading is bound by memory,
// and more threads than cores only take turns.
std::size_t threadsFor(std::size_t count) {
  static const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
  return std::clamp<std::size_t>(count / kPerThread, 1, cores);
}

// Runs work(k) for each k below count on that many threads, each taking the next k when it is
// done with one: a thread slowed by others on the machine takes fewer.
template <typename Work>
void inTurns(std::size_t threads, std::size_t count, Work work) {
  std::atomic<std::size_t> next{0};
  onThreads(threads, [&](std::size_t) {
    for (std::size_t k = next++; k < count; k = next++) work(k);
  });
}

std::size_t recordOf(const EntityName& e) { return static_cast<std::size_t>(e[0] - 1); }

// The boxes of a piece of the drawing's entities, written to out one after the other; the count
// of those that have one. What has none is added to unbounded.
std::size_t readPiece(const Database& db, std::span<const EntityName> entities, SpatialIndex::Item* out,
                      BoxReader& reader, std::vector<EntityName>& unbounded) {
  std::size_t count = 0;
  for (const EntityName& e : entities) {
    if (db.isInPaperSpace(e)) continue;
    const auto box = indexBox(reader, e);
    if (const auto kept = box ? stored(*box) : std::nullopt) out[count++] = {*kept, e};
    else unbounded.push_back(e);
  }
  return count;
}

// Sorts pairs (a 24-bit key in bits 32 to 55, a place below) by their keys, stably, through
// spare (as large); three passes of a byte each.
void sortByLowKey(std::span<std::uint64_t> pairs, std::span<std::uint64_t> spare) {
  std::span<std::uint64_t> from = pairs, to = spare;
  for (int shift = 32; shift < 56; shift += 8) {
    std::size_t counts[257] = {};
    for (const std::uint64_t p : from) ++counts[((p >> shift) & 255) + 1];
    for (std::size_t d = 0; d < 256; ++d) counts[d + 1] += counts[d];
    for (const std::uint64_t p : from) to[counts[(p >> shift) & 255]++] = p;
    std::swap(from, to);
  }
  // An odd count of passes leaves them in spare.
  std::copy(from.begin(), from.end(), pairs.begin());
}

bool indexed(const Database& db, const EntityName& e) {
  return db.isValid(e) && db.isGraphical(e) && !db.isInPaperSpace(e);
}

} // namespace

SpatialIndex::SpatialIndex(const Database& db) : db_(db) { rebuild(); }

SpatialIndex::SpatialIndex(const Database& db, Unread) : db_(db), revision_(db.revision()), unread_(true) {}

SpatialIndex::~SpatialIndex() { finishReading(); }

void SpatialIndex::startReading() {
  if (!unread_ || reading_.joinable()) return;
  unread_ = false;
  reading_ = std::thread([this] {
    try {
      rebuild();
    } catch (...) {
      unread_ = true; // read again where a failure can be told
    }
  });
}

void SpatialIndex::finishReading() {
  if (reading_.joinable()) reading_.join();
}

std::size_t SpatialIndex::bytes() const {
  std::size_t total = items_.capacity() * sizeof(Item) + extra_.capacity() * sizeof(Item) +
                      where_.capacity() * sizeof(std::uint32_t) + unbounded_.size() * 48;
  for (const auto& level : levels_) total += level.capacity() * sizeof(Box);
  return total;
}

void SpatialIndex::rebuild() {
  revision_ = db_.revision();
  takenOut_.clear();
  takenOutFrom_ = revision_;
  where_.clear();
  unbounded_.clear();
  extra_.clear();
  live_ = 0;
  extentsKnown_ = false;
  // The boxes are read in pieces on several threads, each with a reader of its own, into the
  // piece's own part of one list: reading entities changes nothing in the drawing, and nothing
  // else runs on it meanwhile.
  const std::size_t places = db_.entityPlaces();
  const std::size_t threads = threadsFor(places);
  UnsetVector<Item> boxes(places);
  std::vector<Run> runs((places + kPerPiece - 1) / kPerPiece);
  std::vector<std::vector<EntityName>> unbounded(threads);
  std::vector<BoxReader> readers;
  readers.reserve(threads);
  for (std::size_t k = 0; k < threads; ++k) readers.push_back(boxReader(db_));
  std::atomic<std::size_t> next{0};
  onThreads(threads, [&](std::size_t t) {
    std::vector<EntityName> piece;
    piece.reserve(kPerPiece);
    for (std::size_t k = next++; k < runs.size(); k = next++) {
      const std::size_t from = k * kPerPiece, to = std::min(places, from + kPerPiece);
      piece.clear();
      db_.entitiesAt(from, to, piece);
      runs[k] = {from, from + readPiece(db_, piece, boxes.data() + from, readers[t], unbounded[t])};
    }
  });
  readers.clear();
  for (const auto& some : unbounded)
    for (const EntityName& e : some) unbounded_.emplace(e[0], e);
  pack(boxes, runs);
  visibleExtents(); // now rather than at the first pick
}

void SpatialIndex::repack(UnsetVector<Item> items) {
  std::erase_if(items, removed);
  std::vector<Run> runs((items.size() + kPerPiece - 1) / kPerPiece);
  for (std::size_t k = 0; k < runs.size(); ++k) runs[k] = {k * kPerPiece, std::min(items.size(), (k + 1) * kPerPiece)};
  pack(items, runs);
}

// Packed along the Z-order curve over the boxes' centres, so that each group of the tree covers a
// compact piece of the plane. The keys are sorted by radix on the runs' threads: first spread by
// their top byte, then each byte's share on its own, and the items move once, to their place.
void SpatialIndex::pack(std::span<const Item> source, std::span<const Run> runs) {
  std::vector<std::size_t> offsets(runs.size() + 1, 0); // of each run among the keys
  for (std::size_t k = 0; k < runs.size(); ++k) offsets[k + 1] = offsets[k] + (runs[k].to - runs[k].from);
  const std::size_t count = offsets[runs.size()];
  const std::size_t threads = threadsFor(count);
  // The centres' bounds, and the most records any item names.
  struct Reach {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    std::size_t records = 0;
  };
  std::vector<Reach> reaches(runs.size());
  inTurns(threads, runs.size(), [&](std::size_t k) {
    Reach r;
    for (const Item& i : source.subspan(runs[k].from, runs[k].to - runs[k].from)) {
      const float cx = i.box.minX / 2 + i.box.maxX / 2, cy = i.box.minY / 2 + i.box.maxY / 2;
      r.minX = std::min(r.minX, cx), r.maxX = std::max(r.maxX, cx);
      r.minY = std::min(r.minY, cy), r.maxY = std::max(r.maxY, cy);
      r.records = std::max(r.records, recordOf(i.entity) + 1);
    }
    reaches[k] = r;
  });
  Reach all;
  for (const Reach& r : reaches) {
    all.minX = std::min(all.minX, r.minX), all.maxX = std::max(all.maxX, r.maxX);
    all.minY = std::min(all.minY, r.minY), all.maxY = std::max(all.maxY, r.maxY);
    all.records = std::max(all.records, r.records);
  }
  for (const auto& [first, e] : unbounded_) all.records = std::max(all.records, recordOf(e) + 1);
  const double spanX = std::max(1e-30, static_cast<double>(all.maxX) - all.minX);
  const double spanY = std::max(1e-30, static_cast<double>(all.maxY) - all.minY);
  const auto cell = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 65535.0)); };

  // Each run's keys and how many fall to each top byte; then where each run's share of each
  // byte starts.
  UnsetVector<std::uint32_t> keys(count);
  std::vector<std::array<std::size_t, 256>> tops(runs.size());
  inTurns(threads, runs.size(), [&](std::size_t k) {
    std::array<std::size_t, 256> top{};
    for (std::size_t j = runs[k].from, at = offsets[k]; j < runs[k].to; ++j, ++at) {
      const auto& b = source[j].box;
      const double cx = (b.minX / 2.0 + b.maxX / 2.0 - all.minX) / spanX;
      const double cy = (b.minY / 2.0 + b.maxY / 2.0 - all.minY) / spanY;
      keys[at] = curveKey(cell(cx * 65535), cell(cy * 65535));
      ++top[keys[at] >> 24];
    }
    tops[k] = top;
  });
  std::array<std::size_t, 257> byteStarts{};
  std::size_t at = 0;
  for (std::size_t d = 0; d < 256; ++d) {
    byteStarts[d] = at;
    for (std::size_t k = 0; k < runs.size(); ++k) at += std::exchange(tops[k][d], at);
  }
  byteStarts[256] = at;
  // Pairs of the key's lower 24 bits and the item's place in source, spread by the top byte.
  UnsetVector<std::uint64_t> pairs(count), spare(count);
  inTurns(threads, runs.size(), [&](std::size_t k) {
    std::array<std::size_t, 256>& next = tops[k];
    for (std::size_t j = runs[k].from, at = offsets[k]; j < runs[k].to; ++j, ++at)
      pairs[next[keys[at] >> 24]++] = static_cast<std::uint64_t>(keys[at] & 0xFFFFFFu) << 32 | j;
  });
  keys = {};

  UnsetVector<std::uint32_t> where(std::max(all.records, where_.size()));
  UnsetVector<Item> packed(count);
  // Each thread a run of top bytes holding about as many items as the others.
  std::vector<std::size_t> firstByte(threads + 1, 256);
  for (std::size_t t = 0, d = 0; t < threads; ++t) {
    while (d < 256 && byteStarts[d] < count * t / threads) ++d;
    firstByte[t] = d;
  }
  onThreads(threads, [&](std::size_t t) {
    const std::size_t from = where.size() * t / threads, to = where.size() * (t + 1) / threads;
    std::fill(where.begin() + static_cast<std::ptrdiff_t>(from), where.begin() + static_cast<std::ptrdiff_t>(to),
              kNone);
  });
  for (const auto& [first, e] : unbounded_) where[recordOf(e)] = kUnbounded;
  // Where each item of source goes; then the items go there in source order, which reads them
  // in a row and their records' places mostly so too.
  UnsetVector<std::uint32_t> places(source.size());
  onThreads(threads, [&](std::size_t t) {
    for (std::size_t d = firstByte[t]; d < firstByte[t + 1]; ++d) {
      const std::size_t from = byteStarts[d], size = byteStarts[d + 1] - from;
      sortByLowKey(std::span(pairs).subspan(from, size), std::span(spare).subspan(from, size));
      for (std::size_t k = from; k < from + size; ++k)
        places[pairs[k] & 0xFFFFFFFFu] = static_cast<std::uint32_t>(k);
    }
  });
  pairs = {};
  spare = {};
  inTurns(threads, runs.size(), [&](std::size_t k) {
    for (std::size_t j = runs[k].from; j < runs[k].to; ++j) {
      packed[places[j]] = source[j];
      where[recordOf(source[j].entity)] = places[j];
    }
  });
  places = {};
  items_ = std::move(packed);
  where_ = std::move(where);
  extra_.clear();
  levels_.clear();
  live_ = items_.size() + unbounded_.size();
  if (items_.empty()) return;
  // Each level bounds groups of the one below, up to a single root.
  std::vector<Box> level((items_.size() + kFanOut - 1) / kFanOut);
  onThreads(threads, [&](std::size_t t) {
    for (std::size_t g = level.size() * t / threads; g < level.size() * (t + 1) / threads; ++g) {
      const std::size_t k = g * kFanOut;
      Box b = items_[k].box;
      for (std::size_t j = k + 1; j < std::min(items_.size(), k + kFanOut); ++j) b = joined(b, items_[j].box);
      level[g] = b;
    }
  });
  for (;;) {
    levels_.push_back(level);
    if (level.size() == 1) break;
    std::vector<Box> up;
    for (std::size_t k = 0; k < level.size(); k += kFanOut) {
      Box b = level[k];
      for (std::size_t j = k + 1; j < std::min(level.size(), k + kFanOut); ++j) b = joined(b, level[j]);
      up.push_back(b);
    }
    level = std::move(up);
  }
}

std::optional<SpatialIndex::Box> SpatialIndex::remove(const EntityName& entity) {
  const std::size_t id = recordOf(entity);
  if (id >= where_.size() || where_[id] == kNone) return std::nullopt;
  const std::uint32_t at = where_[id];
  where_[id] = kNone;
  --live_;
  if (at == kUnbounded) {
    unbounded_.erase(entity[0]);
    return std::nullopt;
  }
  Item& item = (at & kExtra) != 0 ? extra_[at & ~kExtra] : items_[at];
  item.entity = {0, 0};
  return item.box;
}

void SpatialIndex::place(const EntityName& entity, std::optional<Rectangle> box) {
  const std::size_t id = recordOf(entity);
  if (where_.size() <= id) where_.resize(id + 1, kNone);
  ++live_;
  const auto kept = box ? stored(*box) : std::nullopt;
  if (!kept) {
    where_[id] = kUnbounded;
    unbounded_.emplace(entity[0], entity);
    return;
  }
  where_[id] = kExtra | static_cast<std::uint32_t>(extra_.size());
  extra_.push_back({*kept, entity});
}

void SpatialIndex::update() {
  finishReading();
  if (unread_) {
    unread_ = false;
    return rebuild();
  }
  if (db_.revision() == revision_) return;
  const auto changes = db_.changedSince(revision_);
  if (!changes || changes->definitions) return rebuild();
  BoxReader reader = boxReader(db_);
  ShapeReader exact(db_, std::numeric_limits<double>::infinity());
  constexpr std::size_t kMostTakenOut = 1 << 16;
  if (takenOut_.size() + changes->entities.size() > kMostTakenOut) {
    takenOut_.clear();
    takenOutFrom_ = db_.revision();
  }
  const bool keepTakenOut = changes->entities.size() <= kMostTakenOut;
  for (const EntityName& e : changes->entities) {
    const auto old = remove(e);
    if (old && keepTakenOut) takenOut_.push_back({db_.revision().changes, {*old, e}});
    // What stood on the edge of the extents may have made them.
    if (extentsKnown_ && extents_ && (!old || !strictlyWithin(*old, *extents_))) extentsKnown_ = false;
    if (!indexed(db_, e)) continue;
    place(e, indexBox(reader, e));
    if (extentsKnown_ && !exact.hidden(e))
      if (const auto one = exactExtents(exact, e)) addTo(extents_, *one);
  }
  revision_ = db_.revision();
  if (extra_.size() > 4096 + items_.size() / 8) {
    UnsetVector<Item> all = std::move(items_);
    all.insert(all.end(), extra_.begin(), extra_.end());
    repack(std::move(all));
  }
}

template <typename Visit>
void SpatialIndex::visitItems(const Box& region, Visit visit) const {
  if (!levels_.empty()) {
    // Depth first from the root; a group is entered only where its box meets the region.
    struct Node {
      std::size_t level, index;
    };
    std::vector<Node> stack{{levels_.size() - 1, 0}};
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      if (!meets(levels_[node.level][node.index], region)) continue;
      const std::size_t from = node.index * kFanOut;
      if (node.level == 0) {
        for (std::size_t k = from; k < std::min(items_.size(), from + kFanOut); ++k)
          if (!removed(items_[k]) && meets(items_[k].box, region)) visit(items_[k]);
        continue;
      }
      for (std::size_t k = std::min(levels_[node.level - 1].size(), from + kFanOut); k-- > from;)
        stack.push_back({node.level - 1, k});
    }
  }
  for (const Item& item : extra_)
    if (!removed(item) && meets(item.box, region)) visit(item);
}

std::vector<EntityName> SpatialIndex::meeting(const Rectangle& region) const {
  std::vector<EntityName> out;
  for (const auto& [first, e] : unbounded_) out.push_back(e);
  const auto box = stored(region);
  if (!box) {
    for (const Item& i : items_)
      if (!removed(i)) out.push_back(i.entity);
    for (const Item& i : extra_)
      if (!removed(i)) out.push_back(i.entity);
    return out;
  }
  visitItems(*box, [&](const Item& item) { out.push_back(item.entity); });
  return out;
}

std::optional<std::vector<std::pair<EntityName, Rectangle>>>
SpatialIndex::boxesTakenOutSince(const Database::Revision& since) const {
  if (since.drawing != takenOutFrom_.drawing || since.changes < takenOutFrom_.changes) return std::nullopt;
  std::vector<std::pair<EntityName, Rectangle>> out;
  for (auto it = takenOut_.rbegin(); it != takenOut_.rend() && it->upTo > since.changes; ++it)
    out.emplace_back(it->item.entity, widened(it->item.box));
  return out;
}

std::optional<Rectangle> SpatialIndex::boxOf(const EntityName& entity) const {
  const std::size_t id = recordOf(entity);
  if (id >= where_.size() || where_[id] == kNone || where_[id] == kUnbounded) return std::nullopt;
  const Item& item = (where_[id] & kExtra) != 0 ? extra_[where_[id] & ~kExtra] : items_[where_[id]];
  if (item.entity != entity) return std::nullopt;
  return widened(item.box);
}

std::optional<Rectangle> SpatialIndex::visibleExtents() {
  if (extentsKnown_) return extents_;
  ShapeReader exact(db_, std::numeric_limits<double>::infinity());
  std::optional<Rectangle> all;
  const auto consider = [&](const EntityName& e) {
    if (exact.hidden(e)) return;
    if (const auto one = exactExtents(exact, e)) addTo(all, *one);
  };
  for (const auto& [first, e] : unbounded_) consider(e);
  // Side by side, the groups and items whose boxes reach farthest out first, until no box left
  // reaches past what was found: an entity lies within its box.
  if (!levels_.empty()) {
    constexpr std::size_t kItems = std::numeric_limits<std::size_t>::max();
    struct Node {
      double reach;
      std::size_t level, index; // level kItems: an item
      // Among equal reaches the nearest to the items first: where many boxes end on one line
      // (a row of lines on a border) the search goes down to one of them, not across the tree.
      std::size_t depth() const { return level == kItems ? 0 : level + 1; }
      bool operator<(const Node& other) const {
        return reach < other.reach || (reach == other.reach && depth() > other.depth());
      }
    };
    for (int side = 0; side < 4; ++side) {
      const auto reach = [side](const auto& b) -> double {
        switch (side) {
        case 0: return -static_cast<double>(b.minX);
        case 1: return -static_cast<double>(b.minY);
        case 2: return b.maxX;
        default: return b.maxY;
        }
      };
      std::priority_queue<Node> next;
      next.push({reach(levels_.back()[0]), levels_.size() - 1, 0});
      while (!next.empty()) {
        const Node node = next.top();
        if (all && node.reach <= reach(*all)) break;
        next.pop();
        if (node.level == kItems) {
          consider(items_[node.index].entity);
          continue;
        }
        const std::size_t from = node.index * kFanOut;
        if (node.level == 0) {
          for (std::size_t k = from; k < std::min(items_.size(), from + kFanOut); ++k)
            if (!removed(items_[k])) next.push({reach(items_[k].box), kItems, k});
          continue;
        }
        for (std::size_t k = from; k < std::min(levels_[node.level - 1].size(), from + kFanOut); ++k)
          next.push({reach(levels_[node.level - 1][k]), node.level - 1, k});
      }
    }
  }
  const auto adds = [&](const Box& b) { return !all || !within(b, *all); };
  for (const Item& item : extra_)
    if (!removed(item) && adds(item.box)) consider(item.entity);
  extents_ = all;
  extentsKnown_ = true;
  return extents_;
}

SpatialIndex& spatialIndex(const Database& db) {
  auto& slot = db.spatialIndexSlot();
  if (!slot) slot = std::make_shared<SpatialIndex>(db);
  else slot->update();
  return *slot;
}

void deferSpatialIndex(const Database& db) {
  auto& slot = db.spatialIndexSlot();
  if (!slot) slot = std::make_shared<SpatialIndex>(db, SpatialIndex::Unread{});
}

void readSpatialIndexMeanwhile(const Database& db) {
  if (const auto& slot = db.spatialIndexSlot()) slot->startReading();
}

void settleSpatialIndex(const Database& db) {
  if (const auto& slot = db.spatialIndexSlot()) slot->finishReading();
}

} // namespace cadhost
