// COPY's work in the database: copies of entities made together, moved by an offset. Each copy
// gets fresh handles for itself, its sub-entities and the objects it owns; references among the
// copied records follow to the copies, and what the copies cannot share with their originals
// (reactors of objects left behind) is left out.
#include <algorithm>
#include <unordered_map>

#include "cadhost/db/database_impl.h"
#include "cadhost/io/long_work.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/dimension_block.h"
#include "cadhost/db/edit/displacement.h"
#include "cadhost/db/edit/edit_access.h"
#include "cadhost/db/edit/edit_state.h"
#include "cadhost/db/edit/flat_map.h"
#include "cadhost/db/edit/handles.h"
#include "cadhost/db/edit/links.h"
#include "cadhost/db/edit/owned.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

namespace {

// Kinds drawn by an anonymous block of their own.
bool hasOwnBlock(std::string_view type) {
  return type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION" || type == "ACAD_TABLE";
}

// One record to copy; a copy of everything holds one per record. The copies' handles and
// records are kept apart, as runs: they are taken one after another.
struct Planned {
  std::uint32_t original = 0;
  std::uint32_t frame : 30 = 0; // for a sub-entity: its entity's frame, in frames_
  std::uint32_t entity : 1 = 0; // the entity chosen, not a sub-entity or an owned object
  std::uint32_t follower : 1 = 0;
};
static_assert(sizeof(Planned) == 8);

// Planned records from first on whose copies have the numbers (handles, or records) from value
// on, one each.
struct Run {
  std::uint32_t first = 0;
  std::uint64_t value = 0;
};

// A number per planned record, most of them one above the one before.
class Runs {
public:
  void add(std::uint32_t index, std::uint64_t value) {
    if (runs_.empty() || at(index - 1) + 1 != value) runs_.push_back({index, value});
  }
  // The number of a planned record that has one (0 where none was given).
  std::uint64_t at(std::size_t index) const {
    if (runs_.empty()) return 0;
    auto run = std::upper_bound(runs_.begin(), runs_.end(), index,
                                [](std::size_t i, const Run& r) { return i < r.first; });
    --run;
    return run->value + (index - run->first);
  }

private:
  std::vector<Run> runs_;
};

// Which records are planned, and where in the plan: a table over all records where most of
// them are copied, else a map of the few.
class PlannedIds {
public:
  PlannedIds(std::size_t records, std::size_t expected) {
    if (expected * 4 >= records) dense_.assign(records, kNone);
    else sparse_.reserve(expected);
  }
  std::optional<std::uint32_t> find(std::uint32_t id) const {
    if (!dense_.empty()) {
      if (id < dense_.size() && dense_[id] != kNone) return dense_[id];
      return std::nullopt;
    }
    const std::uint32_t* found = sparse_.find(id);
    return found ? std::optional<std::uint32_t>(*found) : std::nullopt;
  }
  bool contains(std::uint32_t id) const { return find(id).has_value(); }
  void set(std::uint32_t id, std::uint32_t index) {
    if (dense_.empty()) {
      sparse_.set(id, index);
      return;
    }
    if (id >= dense_.size()) dense_.resize(id + 1, kNone);
    dense_[id] = index;
  }

private:
  static constexpr std::uint32_t kNone = ~0u;
  std::vector<std::uint32_t> dense_;
  FlatMap<std::uint32_t, std::uint32_t> sparse_;
};

class Copier {
public:
  Copier(Database::Impl& db, const Vector3& offset, std::size_t expected)
      : db_(db), edit_{db}, handles_(db), offset_(offset), planned_(db.records.size(), expected) {}

  // Per original the record of its copy, or kNone. Until the copies are made, each chosen
  // original holds its own place in the plan instead: no second list of a million entries.
  static constexpr std::uint32_t kNone = ~0u;
  // The originals without a copy go to notCopied; a list given up is freed after the plan.
  std::vector<std::uint32_t> run(std::span<const EntityName> originals, std::vector<EntityName>& notCopied,
                                 std::vector<EntityName>* givenUp) {
    std::vector<std::uint32_t> result(originals.size(), kNone);
    plan_.reserve(originals.size());
    std::size_t units = 0;
    for (std::size_t k = 0; k < originals.size(); ++k) {
      const auto id = db_.idOf(originals[k]);
      if (!id || (db_.records[*id].flags & Record::kGraphical) == 0 || planned_.contains(*id)) continue;
      // What cannot be moved has no copy elsewhere; in its original's place any kind has one.
      if (!(offset_ == Vector3{}) && !canBeMoved(db_.type(*id))) continue;
      result[k] = static_cast<std::uint32_t>(plan_.size());
      plan(*id);
      ++units;
    }
    for (std::size_t k = 0; k < originals.size(); ++k)
      if (result[k] == kNone) notCopied.push_back(originals[k]);
    if (givenUp) std::vector<EntityName>().swap(*givenUp);
    std::size_t tagCount = 0;
    for (const Planned& p : plan_) tagCount += db_.recordTags(p.original).size() + 1;
    db_.reserve(plan_.size(), tagCount);
    // The handle index takes every copy: grown once here, not doubled midway.
    if (db_.handles) db_.byHandle.reserve(db_.records.size() + plan_.size());
    // A cancel stops between two copies; the command's undo step takes back those made.
    LongWork work("Copying", plan_.size());
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      work.advance(i);
      copies_.add(static_cast<std::uint32_t>(i), place(i));
    }
    for (const auto& [target, handles] : newReactors_) addReactors(db_, target, handles);
    for (std::size_t i = 0; i < plan_.size(); ++i) relinkFar(db_, copyOf(i));
    if (offset_ == Vector3{}) {
      EditState& state = editState(db_);
      state.standIns.reserve(state.standIns.size() + units);
      for (std::size_t i = 0; i < plan_.size(); ++i)
        if (plan_[i].entity) state.standIns[plan_[i].original] = copyOf(i);
    }
    for (std::uint32_t& first : result)
      if (first != kNone) first = copyOf(first);
    handles_.finish();
    return result;
  }

private:
  void plan(std::uint32_t entity) {
    const std::size_t first = plan_.size();
    add(entity, true, false, {});
    const std::vector<std::uint32_t> followers = db_.followers(entity);
    if (!followers.empty()) {
      // Most entities hand on the frame of the one before (or none): each frame is kept once in a row.
      const ParentFrame frame = frameOf(db_.recordTags(entity));
      const ParentFrame& last = frames_.back();
      if (!(frame.extrusion == last.extrusion) || frame.polylineFlags != last.polylineFlags) frames_.push_back(frame);
      const auto frameIndex = static_cast<std::uint32_t>(frames_.size() - 1);
      for (const std::uint32_t sub : followers) add(sub, false, true, frameIndex);
    }
    const std::size_t end = plan_.size();
    for (std::size_t i = first; i < end; ++i)
      for (const std::uint32_t object : ownedObjects(db_, plan_[i].original, false)) add(object, false, false, 0);
  }

  void add(std::uint32_t id, bool entity, bool follower, std::uint32_t frame) {
    if (planned_.contains(id)) return;
    Planned p;
    p.original = id;
    p.entity = entity ? 1 : 0;
    p.follower = follower ? 1 : 0;
    p.frame = frame & ((1u << 30) - 1);
    const Record& r = db_.records[id];
    const std::uint64_t handle = db_.handles ? handles_.take() : 0;
    const auto index = static_cast<std::uint32_t>(plan_.size());
    if (db_.handles) copyHandles_.add(index, handle);
    if (db_.handles && (r.flags & Record::kHasHandle) != 0) {
      // A handle that the index gives to another record (it holds the first record of a
      // handle) is translated by a map of its own; where one exists, the last copy made wins.
      if (db_.byHandle.find(r.handle) != id || strays_.contains(r.handle)) strays_.set(r.handle, handle);
    }
    planned_.set(id, index);
    plan_.push_back(p);
  }

  // The handle of a planned record's copy (0 in a drawing without handles).
  std::uint64_t handleOf(std::size_t index) const { return copyHandles_.at(index); }
  // The record of a planned record's copy, once placed.
  std::uint32_t copyOf(std::size_t index) const { return static_cast<std::uint32_t>(copies_.at(index)); }

  // Most copies name the same few records (their space's block record above all): the last
  // answer is kept, as nothing it rests on changes once the plan is made.
  std::optional<std::uint64_t> translate(std::uint64_t handle) {
    if (lastAsked_ && lastAsked_->first == handle) return lastAsked_->second;
    const std::optional<std::uint64_t> answer = translateAnew(handle);
    lastAsked_.emplace(handle, answer);
    return answer;
  }
  // The handle of the copy of the record with this handle, where that record is copied.
  std::optional<std::uint64_t> translateAnew(std::uint64_t handle) const {
    if (const std::uint64_t* stray = strays_.find(handle)) return *stray;
    const auto id = db_.byHandle.find(handle);
    if (!id) return std::nullopt;
    const Record& r = db_.records[*id];
    if ((r.flags & Record::kHasHandle) == 0 || r.handle != handle) return std::nullopt;
    const auto index = planned_.find(*id);
    if (!index) return std::nullopt;
    return handleOf(*index);
  }

  // The copy's tags: handles of copied records translated, reactors of records left behind
  // left out, and moved by the offset.
  // The list is the copier's own, used again by every copy: no heap call per copy.
  std::vector<Tag>& copyTags(std::size_t index) {
    const Planned& p = plan_[index];
    const std::uint64_t copyHandle = handleOf(index);
    const std::string_view type = db_.type(p.original);
    // The block is copied first: it adds records, which can move every record's tags, so
    // nothing of the original is held across it.
    std::optional<OwnBlock> ownBlock;
    if (hasOwnBlock(type) && p.entity && !(offset_ == Vector3{}))
      ownBlock = copyOwnBlock(db_, handles_, p.original, offset_);
    bool nameDone = false;
    const auto t = db_.recordTags(p.original);
    const std::uint64_t handle = db_.records[p.original].handle;
    const auto inside = insideGroups(t);
    const auto owner = ownerTag(t);
    std::vector<Tag>& out = tags_;
    out.clear();
    out.reserve(t.size() + 1);
    out.push_back(t[0]);
    bool handleDone = false;
    bool inReactors = false;
    bool droppedSource = false;
    const bool image = type == "IMAGE";
    for (std::size_t i = 1; i < t.size(); ++i) {
      const Tag& tag = t[i];
      if (ownBlock && !nameDone && tag.code == 2) {
        out.push_back(db_.makeTag(2, ownBlock->name));
        nameDone = true;
        continue;
      }
      // A table names its block's record too (343).
      if (ownBlock && ownBlock->newRecord && tag.code == 343 && parseHandle(tag.value()) == ownBlock->oldRecord) {
        out.push_back(db_.makeTag(343, formatHandle(*ownBlock->newRecord)));
        continue;
      }
      if (tag.code == 102) inReactors = trimBlanks(tag.value()) == "{ACAD_REACTORS";
      if (!handleDone && tag.code == 5) {
        handleDone = true;
        if (db_.handles) out.push_back(db_.makeTag(5, formatHandle(copyHandle)));
        else out.push_back(db_.makeTag(5, formatHandle(handles_.takeUntracked())));
        continue;
      }
      if (image && tag.code == 360 && !inside[i]) {
        // An image gets a reactor of its own in its definition's list (made when placed).
        imageReactorAt_ = out.size();
        out.push_back(tag);
        continue;
      }
      if (!isHandleReferenceCode(tag.code) && tag.code != 1005) {
        out.push_back(tag);
        continue;
      }
      const auto target = parseHandle(tag.value());
      const auto copied = target ? translate(*target) : std::nullopt;
      if (copied) {
        out.push_back(db_.makeTag(tag.code, formatHandle(*copied)));
        continue;
      }
      // A record left behind in the reactor list does not know the copy.
      if (inReactors && inside[i] && tag.code == 330) continue;
      if (target && !inside[i] && (!owner || i != *owner) && p.entity) {
        const auto linked = recordOfHandle(db_, *target);
        if (linked && mayListEntityReactors(db_, *linked) && hasReactor(db_, *linked, handle)) {
          if (offset_ == Vector3{}) {
            // In its original's place the copy shares the link: the other side learns of it.
            newReactors_[*linked].push_back(copyHandle);
          } else if (type == "HATCH" && tag.code == 330) {
            // Moved away, a hatch is no longer bound to a boundary that stayed.
            dropSourceCount(out);
            droppedSource = true;
            continue;
          }
        }
      }
      out.push_back(tag);
    }
    // A reactor group left empty goes.
    for (std::size_t i = 1; i + 1 < out.size(); ++i)
      if (out[i].code == 102 && trimBlanks(out[i].value()) == "{ACAD_REACTORS" && out[i + 1].code == 102 &&
          trimBlanks(out[i + 1].value()) == "}") {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        break;
      }
    if (droppedSource) unbindHatchIfFree(out);
    if (p.entity || p.follower) {
      displace(db_, out, offset_, frames_[p.frame]);
      if (!(offset_ == Vector3{})) dropProxyGraphics(out);
    }
    return out;
  }

  // The drawing that another program kept for an entity (its size, 92 or 160, and its 310
  // chunks in the AcDbEntity part) shows the original where it was: a moved copy goes without.
  static void dropProxyGraphics(std::vector<Tag>& out) {
    std::size_t entityPart = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
      if (out[i].code == 100) {
        if (entityPart != 0) break;
        if (trimBlanks(out[i].value()) == "AcDbEntity") entityPart = i;
      } else if (entityPart != 0 && (out[i].code == 92 || out[i].code == 160) && i + 1 < out.size() &&
                 out[i + 1].code == 310) {
        std::size_t end = i + 1;
        while (end < out.size() && out[end].code == 310) ++end;
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end));
        return;
      }
  }

  // The source count (97) before the 330 run being copied, one less.
  void dropSourceCount(std::vector<Tag>& out) {
    std::size_t at = out.size();
    while (at > 1 && out[at - 1].code == 330) --at;
    if (at > 1 && out[at - 1].code == 97) {
      const auto n = parseInteger(out[at - 1].value()).value_or(1);
      out[at - 1] = db_.makeTag(97, std::to_string(n > 0 ? n - 1 : 0));
    }
  }

  // A hatch with no source boundary left is not associative.
  void unbindHatchIfFree(std::vector<Tag>& out) {
    bool inHatch = false;
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (out[i].code == 100) inHatch = trimBlanks(out[i].value()) == "AcDbHatch";
      if (inHatch && out[i].code == 97 && parseInteger(out[i].value()).value_or(0) != 0) return;
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (out[i].code == 100) inHatch = trimBlanks(out[i].value()) == "AcDbHatch";
      if (inHatch && out[i].code == 71) {
        out[i] = db_.makeTag(71, "0");
        return;
      }
    }
  }

  std::uint32_t place(std::size_t index) {
    imageReactorAt_.reset();
    std::vector<Tag>& tags = copyTags(index);
    const Planned& p = plan_[index];
    const std::uint64_t copyHandle = handleOf(index);
    const Record original = db_.records[p.original];
    if (!findTag(tags, 5) && db_.handles) tags.insert(tags.begin() + 1, db_.makeTag(5, formatHandle(copyHandle)));
    if (imageReactorAt_) {
      // The 360 kept its place in the copy unless a 5 was put in front of it.
      std::size_t at = *imageReactorAt_;
      if (at >= tags.size() || tags[at].code != 360) at = findTag(tags, 360).value_or(tags.size());
      const auto def = edit_.imageDefOf(p.original);
      if (def && db_.handles) {
        const std::uint64_t reactor = handles_.take();
        reactorsToMake_.push_back({reactor, copyHandle});
        tags[at] = db_.makeTag(360, formatHandle(reactor));
        newReactors_[*def].push_back(reactor);
      } else if (at < tags.size()) {
        // An image whose definition is gone keeps no reactor it does not own.
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    std::uint32_t id = 0;
    if (inSection(db_, p.original, SectionKind::objects)) {
      id = db_.addRecord(tags, original.section);
    } else {
      // An entity comes last in its space: at the end of the entities, or before its block's
      // ENDBLK; its sub-entities right after it.
      std::optional<std::uint32_t> position;
      if (p.follower) {
        position = lastPlaced_ + 1;
      } else if ((original.flags & Record::kInPaperBlock) != 0) {
        const auto& body = db_.sections[original.section].body;
        for (std::uint32_t q = original.position + 1; q < body.size(); ++q)
          if (db_.type(body[q]) == "ENDBLK") {
            position = q;
            break;
          }
      }
      id = db_.addRecord(tags, original.section, position);
      db_.records[id].flags |= original.flags & Record::kInPaperBlock;
      if (p.entity) db_.records[id].flags |= Record::kGraphical;
      lastPlaced_ = db_.records[id].position;
    }
    for (const auto& [reactor, image] : reactorsToMake_) edit_.makeReactor(reactor, image);
    reactorsToMake_.clear();
    return id;
  }

  Database::Impl& db_;
  EditAccess edit_;
  HandleSource handles_;
  Vector3 offset_;
  std::vector<Planned> plan_;
  std::vector<ParentFrame> frames_{ParentFrame{}}; // the first is the frame of no entity
  Runs copyHandles_;
  Runs copies_;
  PlannedIds planned_;
  FlatMap<std::uint64_t, std::uint64_t> strays_;
  std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> newReactors_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reactorsToMake_;
  std::optional<std::size_t> imageReactorAt_;
  std::uint32_t lastPlaced_ = 0;
  std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> lastAsked_;
  std::vector<Tag> tags_; // the copy being made
};

} // namespace

CopyResults Database::copy(std::span<const EntityName> originals, const Vector3& offset) {
  static_assert(Copier::kNone == CopyResults::kNone);
  CopyResults results;
  results.ids_ = Copier(*impl_, offset, originals.size()).run(originals, results.notCopied_, nullptr);
  results.serial_ = impl_->serial;
  return results;
}

CopyResults Database::copy(std::vector<EntityName>&& originals, const Vector3& offset) {
  CopyResults results;
  results.ids_ = Copier(*impl_, offset, originals.size()).run(originals, results.notCopied_, &originals);
  results.serial_ = impl_->serial;
  return results;
}

std::optional<EntityName> Database::copy(const EntityName& name) {
  return copy(std::span<const EntityName>(&name, 1), Vector3{}).front();
}

} // namespace cadhost
