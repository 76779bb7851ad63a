// The spatial index of model space: a box (plan view, world coordinates) sure to hold each
// entity's shape, a block reference's placed by its transform, in a packed tree over the boxes.
// It follows the drawing's changes (Database::changedSince) and is read again whole only when a
// definition changed or too much did. Picks, windows, the default pick tolerance and the drawing's
// extents ask it which entities may lie where; the exact tests stay with the shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/geometry/shape.h"
#include "cadhost/editor/spatial/left_unset.h"

namespace cadhost {

class SpatialIndex {
public:
  explicit SpatialIndex(const Database& db);
  // Made without reading the drawing: read at the first update or on other threads from
  // startReading on.
  struct Unread {};
  SpatialIndex(const Database& db, Unread);
  ~SpatialIndex();
  SpatialIndex(const SpatialIndex&) = delete;
  SpatialIndex& operator=(const SpatialIndex&) = delete;

  // Reads the drawing on other threads; the caller sees to it that nothing changes the drawing
  // and nothing asks this index until finishReading. Nothing when it is read already.
  void startReading();
  // Waits for what startReading began.
  void finishReading();

  // Brings the index up to the drawing's present revision.
  void update();

  // Model-space entities whose box meets the rectangle, and those that have no box (rays, xlines,
  // invisible objects, kinds without a shape), in no particular order.
  std::vector<EntityName> meeting(const Rectangle& region) const;
  // The entity's box; nothing for one that has none or is not in the index.
  std::optional<Rectangle> boxOf(const EntityName& entity) const;
  // The plan extents of what picks and windows see (visible objects of model space), as
  // currentSpaceExtents tells them; nothing for none. Kept from change to change.
  std::optional<Rectangle> visibleExtents();

  // The boxes that the entities changed since a revision had before, as updates took them out
  // (erased or moved objects leave them): for what follows the drawing's picture in parts.
  // Nothing when the index was read anew since, or kept no record back so far.
  std::optional<std::vector<std::pair<EntityName, Rectangle>>> boxesTakenOutSince(const Database::Revision& since) const;

  std::size_t size() const { return live_; }
  // Bytes held, for the record of what the index costs.
  std::size_t bytes() const;

  struct Box {
    float minX, minY, maxX, maxY;
  };
  struct Item {
    Box box;
    EntityName entity;
  };

private:
  void rebuild();
  void place(const EntityName& entity, std::optional<Rectangle> box);
  // A part [from, to) of a list of items, read by one thread.
  struct Run {
    std::size_t from, to;
  };
  void repack(UnsetVector<Item> items);
  // Packs the live items that the runs of source hold; what is unbounded is in unbounded_ already.
  void pack(std::span<const Item> source, std::span<const Run> runs);
  // Takes the entity out; the box it had, if it had one.
  std::optional<Box> remove(const EntityName& entity);
  template <typename Visit>
  void visitItems(const Box& region, Visit visit) const;

  const Database& db_;
  Database::Revision revision_;
  UnsetVector<Item> items_;              // leaves in tree order; a removed one has entity {0, 0}
  std::vector<std::vector<Box>> levels_; // levels_[0] bounds each group of items, and so up
  std::vector<Item> extra_;              // placed since the tree was packed
  std::unordered_map<std::int64_t, EntityName> unbounded_; // by the entity's first word
  UnsetVector<std::uint32_t> where_; // by record: kNone, kUnbounded, an item, or kExtra | an extra
  std::size_t live_ = 0;
  std::optional<Rectangle> extents_;
  struct TakenOut {
    std::uint64_t upTo; // the revision's count of changes that the update brought the index to
    Item item;
  };
  std::vector<TakenOut> takenOut_; // bounded; from the revision below on
  Database::Revision takenOutFrom_;
  bool extentsKnown_ = false;
  bool unread_ = false;
  std::thread reading_; // last: it ends before the rest goes
};

// The index of the drawing, made on first use and brought up to date.
SpatialIndex& spatialIndex(const Database& db);
// The index of a drawing just opened, to be read while the program waits at its next prompt
// (readSpatialIndexMeanwhile, then settleSpatialIndex when the wait ends), so that neither the
// open nor the first pick waits for it.
void deferSpatialIndex(const Database& db);
void readSpatialIndexMeanwhile(const Database& db);
void settleSpatialIndex(const Database& db);

} // namespace cadhost
