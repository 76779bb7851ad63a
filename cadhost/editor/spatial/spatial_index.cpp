#include "cadhost/editor/spatial/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <thread>

#include "cadhost/editor/spatial/entity_box.h"

namespace cadhost {
namespace {

constexpr std::size_t kFanOut = 16;
constexpr std::size_t kPerThread = 16384; // fewer entities than this a thread are not worth one
constexpr std::size_t kMostThreads = 8;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kUnbounded = 0xFFFFFFFEu;
constexpr std::uint32_t kExtra = 0x80000000u;

// Floats rounded outwards: the box still holds what the exact one held.
float below(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
float above(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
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

void sortAlongCurve(std::vector<SpatialIndex::Item>& items) {
  if (items.size() < 2) return;
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& i : items) {
    const float cx = i.box.minX / 2 + i.box.maxX / 2, cy = i.box.minY / 2 + i.box.maxY / 2;
    minX = std::min(minX, cx), maxX = std::max(maxX, cx), minY = std::min(minY, cy), maxY = std::max(maxY, cy);
  }
  const double spanX = std::max(1e-30, static_cast<double>(maxX) - minX);
  const double spanY = std::max(1e-30, static_cast<double>(maxY) - minY);
  const auto cell = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 65535.0)); };
  // The key above, the item's place below: the items move once, after the keys are sorted.
  std::vector<std::uint64_t> keys(items.size()), other(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    const auto& b = items[k].box;
    const double cx = (b.minX / 2.0 + b.maxX / 2.0 - minX) / spanX, cy = (b.minY / 2.0 + b.maxY / 2.0 - minY) / spanY;
    keys[k] = static_cast<std::uint64_t>(curveKey(cell(cx * 65535), cell(cy * 65535))) << 32 | k;
  }
  for (int shift = 32; shift < 64; shift += 11) {
    std::vector<std::size_t> counts(2049);
    for (const std::uint64_t key : keys) ++counts[((key >> shift) & 2047) + 1];
    for (std::size_t d = 0; d < 2048; ++d) counts[d + 1] += counts[d];
    for (const std::uint64_t key : keys) other[counts[(key >> shift) & 2047]++] = key;
    keys.swap(other);
  }
  std::vector<SpatialIndex::Item> sorted;
  sorted.reserve(items.size());
  for (const std::uint64_t key : keys) sorted.push_back(items[key & 0xFFFFFFFFu]);
  items = std::move(sorted);
}

std::size_t recordOf(const EntityName& e) { return static_cast<std::size_t>(e[0] - 1); }

// The boxes of a piece of the drawing's entities, with a reader of its own.
struct Piece {
  std::vector<SpatialIndex::Item> items;
  std::vector<EntityName> unbounded;
};

void readPiece(const Database& db, std::span<const EntityName> entities, Piece& piece) {
  ShapeReader reader = boxReader(db);
  piece.items.reserve(entities.size());
  for (const EntityName& e : entities) {
    if (db.space(e).paper) continue;
    const auto box = indexBox(reader, e);
    if (const auto kept = box ? stored(*box) : std::nullopt) piece.items.push_back({*kept, e});
    else piece.unbounded.push_back(e);
  }
}

bool indexed(const Database& db, const EntityName& e) {
  return db.isValid(e) && db.isGraphical(e) && !db.space(e).paper;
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
  // The boxes are read in pieces on several threads, each with a reader of its own: reading
  // entities changes nothing in the drawing, and nothing else runs on it meanwhile.
  const std::vector<EntityName> all = db_.entities();
  const std::size_t threads = std::clamp<std::size_t>(all.size() / kPerThread, 1, kMostThreads);
  std::vector<Piece> pieces(threads);
  std::vector<std::exception_ptr> failures(threads);
  const auto read = [&](std::size_t k) {
    const std::size_t from = all.size() * k / threads, to = all.size() * (k + 1) / threads;
    try {
      readPiece(db_, std::span(all).subspan(from, to - from), pieces[k]);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> others;
    for (std::size_t k = 1; k < threads; ++k) others.emplace_back(read, k);
    read(0);
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::vector<Item> items;
  std::size_t count = 0;
  for (const Piece& piece : pieces) count += piece.items.size();
  items.reserve(count);
  for (Piece& piece : pieces) {
    items.insert(items.end(), piece.items.begin(), piece.items.end());
    piece.items = {};
    for (const EntityName& e : piece.unbounded) {
      if (where_.size() <= recordOf(e)) where_.resize(recordOf(e) + 1, kNone);
      where_[recordOf(e)] = kUnbounded;
      unbounded_.emplace(e[0], e);
    }
  }
  repack(std::move(items));
  visibleExtents(); // now rather than at the first pick
}

// Packed along the Z-order curve over the boxes' centres, so that each group of the tree covers a
// compact piece of the plane; the keys are sorted by radix and the items move once.
void SpatialIndex::repack(std::vector<Item> items) {
  std::erase_if(items, removed);
  sortAlongCurve(items);
  items_ = std::move(items);
  extra_.clear();
  levels_.clear();
  std::size_t most = 0;
  for (const Item& i : items_) most = std::max<std::size_t>(most, recordOf(i.entity) + 1);
  for (const auto& [first, e] : unbounded_) most = std::max<std::size_t>(most, recordOf(e) + 1);
  std::vector<std::uint32_t> where(std::max(most, where_.size()), kNone);
  for (const auto& [first, e] : unbounded_) where[recordOf(e)] = kUnbounded;
  for (std::size_t k = 0; k < items_.size(); ++k) where[recordOf(items_[k].entity)] = static_cast<std::uint32_t>(k);
  where_ = std::move(where);
  live_ = items_.size() + unbounded_.size();
  // Each level bounds groups of the one below, up to a single root.
  std::vector<Box> level;
  for (std::size_t k = 0; k < items_.size(); k += kFanOut) {
    Box b = items_[k].box;
    for (std::size_t j = k + 1; j < std::min(items_.size(), k + kFanOut); ++j) b = joined(b, items_[j].box);
    level.push_back(b);
  }
  while (!level.empty()) {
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
  ShapeReader reader = boxReader(db_);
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
    std::vector<Item> all = std::move(items_);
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
  // Only what reaches past the extents found so far can widen them.
  const auto adds = [&](const Box& b) { return !all || !within(b, *all); };
  if (!levels_.empty()) {
    std::vector<std::pair<std::size_t, std::size_t>> stack{{levels_.size() - 1, 0}};
    while (!stack.empty()) {
      const auto [level, index] = stack.back();
      stack.pop_back();
      if (!adds(levels_[level][index])) continue;
      const std::size_t from = index * kFanOut;
      if (level == 0) {
        for (std::size_t k = from; k < std::min(items_.size(), from + kFanOut); ++k)
          if (!removed(items_[k]) && adds(items_[k].box)) consider(items_[k].entity);
        continue;
      }
      for (std::size_t k = std::min(levels_[level - 1].size(), from + kFanOut); k-- > from;)
        stack.push_back({level - 1, k});
    }
  }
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
