// The journal of steps and the putting back of one. Putting a step back gives the step that
// takes it again, so U and REDO are the same work in both directions.
#include "cadhost/db/undo_journal.h"

#include <algorithm>

#include "cadhost/db/edit/edit_state.h"
#include "cadhost/io/long_work.h"

namespace cadhost {
namespace {

// The open step of a journal that may be written to; a change made outside any step (there is
// none while a drawing is in use) makes the history untrue, so it is forgotten.
UndoStep* openStep(Database::Impl& db) {
  if (!db.undo) return nullptr;
  UndoJournal& journal = *db.undo;
  if (!journal.open) {
    journal.done.clear();
    journal.undone.clear();
    return nullptr;
  }
  return &*journal.open;
}

void saveRecord(const Database::Impl& db, UndoStep& step, std::uint32_t id) {
  step.records.push_back({id, db.records[id], static_cast<std::uint32_t>(step.tags.size())});
  const auto t = db.recordTags(id);
  step.tags.insert(step.tags.end(), t.begin(), t.end());
}

// A saved record's tags where the step holds them.
struct SavedTags {
  std::deque<Tag>::const_iterator from, to;
  auto begin() const { return from; }
  auto end() const { return to; }
  std::size_t size() const { return static_cast<std::size_t>(to - from); }
};

SavedTags savedTags(const UndoStep& step, const UndoStep::SavedRecord& saved) {
  const auto from = step.tags.begin() + saved.first;
  return {from, from + saved.record.count};
}

void restoreBody(std::vector<std::uint32_t>& body, const UndoStep::SavedBody& saved) {
  body.resize(saved.keep);
  body.insert(body.end(), saved.items.begin(), saved.items.end());
}

void renumber(Database::Impl& db, const Section& section, std::size_t from) {
  for (std::size_t p = from; p < section.body.size(); ++p)
    db.records[section.body[p]].position = static_cast<std::uint32_t>(p);
}

bool emptyStep(const Database::Impl& db, const UndoStep& step) {
  return step.records.empty() && step.bodies.empty() && !step.sections && step.recordCount == db.records.size() &&
         step.nextMemoryHandle == db.nextMemoryHandle;
}

bool sameTags(std::span<const Tag> a, const SavedTags& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Tag& x, const Tag& y) { return x.sameAs(y); });
}

// How many items apply goes through in each of its two halves.
std::uint64_t itemsOf(const Database::Impl& db, const UndoStep& step) {
  return step.records.size() + (db.records.size() > step.recordCount ? db.records.size() - step.recordCount : 0);
}

// Puts the drawing into the state the step holds; returns the step that takes it back there.
// What the step held is reused for the way back where it is the same (the tags of an erased
// record), so that putting a big step back costs little more than the step itself. The first
// half only reads the drawing: a cancel there (thrown by work) leaves the drawing and the step
// as they were; the second half changes the drawing and runs to its end.
UndoStep apply(Database::Impl& db, UndoStep&& step, LongWork& work) {
  std::uint64_t done = 0;
  UndoJournal& journal = *db.undo;
  UndoStep back;
  back.recordCount = db.records.size();
  back.tagCount = db.tags.size();
  back.compactions = journal.compactions;
  back.nextMemoryHandle = db.nextMemoryHandle;
  back.name = step.name;
  const bool samePool = step.compactions == journal.compactions;
  std::vector<std::size_t> reused; // entries of back whose tags are the step's own
  for (const auto& saved : step.records) {
    work.advance(done++);
    if (saved.id >= db.records.size()) continue;
    if (!saved.inPool && sameTags(db.recordTags(saved.id), savedTags(step, saved))) {
      reused.push_back(back.records.size());
      back.records.push_back({saved.id, db.records[saved.id], saved.first});
    } else {
      saveRecord(db, back, saved.id);
    }
  }
  for (std::size_t id = step.recordCount; id < db.records.size(); ++id) {
    work.advance(done++);
    // The pool is not cut back below what the step found: the tags of the records it takes
    // away stay where they are.
    const Record& r = db.records[id];
    if (samePool && r.first >= step.tagCount) back.records.push_back({static_cast<std::uint32_t>(id), r, 0, true});
    else saveRecord(db, back, static_cast<std::uint32_t>(id));
  }
  if (step.sections) {
    back.sections = db.sections;
  } else {
    for (const auto& saved : step.bodies) {
      const auto& body = db.sections[saved.section].body;
      back.bodies.push_back({saved.section, saved.keep, {body.begin() + saved.keep, body.end()}});
    }
  }

  work.stopCancels();
  // The records the step made are erased, not taken out: their names stay unusable, as no
  // name is ever given to another object, and REDO gives them back under the same ones.
  if (db.records.size() < step.recordCount) db.records.resize(step.recordCount);
  std::vector<bool> gone;
  const auto markGone = [&](std::uint32_t id) {
    if (gone.empty()) gone.assign(db.records.size(), false);
    gone[id] = true;
  };
  for (std::size_t id = step.recordCount; id < db.records.size(); ++id) {
    work.advance(done++);
    db.records[id].flags |= Record::kErased;
    markGone(static_cast<std::uint32_t>(id));
    db.changed(static_cast<std::uint32_t>(id)); // for those who follow the changes (the spatial index)
  }
  // In the pool's own layout every record goes back to its own range; after a compaction the
  // ranges are new ones at the end.
  if (samePool && db.tags.size() < step.tagCount) db.tags.resize(step.tagCount);
  for (const auto& saved : step.records) {
    work.advance(done++);
    Record r = saved.record;
    if (saved.inPool) {
      db.records[saved.id] = r;
      continue;
    }
    const auto t = savedTags(step, saved);
    if (!samePool) r.first = static_cast<std::uint32_t>(db.tags.size());
    if (!samePool || r.first + t.size() > db.tags.size()) db.tags.resize(std::max<std::size_t>(db.tags.size(), r.first + t.size()));
    std::copy(t.begin(), t.end(), db.tags.begin() + r.first);
    db.records[saved.id] = r;
  }
  if (step.sections) {
    db.sections = *step.sections;
    for (const Section& section : db.sections) renumber(db, section, 0);
  } else {
    for (const auto& saved : step.bodies) {
      Section& section = db.sections[saved.section];
      restoreBody(section.body, saved);
      renumber(db, section, saved.keep);
    }
  }
  for (const auto& saved : step.records) db.changed(saved.id);
  db.nextMemoryHandle = step.nextMemoryHandle;
  db.handSeedAt = 0;
  db.staleSortEntries.clear();
  // The handles of records that went are free again for what the next command makes.
  for (const auto& saved : step.records)
    if (saved.record.erased()) markGone(saved.id);
  if (!gone.empty()) db.byHandle.dropIf([&](std::uint32_t id) { return gone[id]; });
  for (const auto& saved : step.records)
    if (!saved.record.erased() && (saved.record.flags & Record::kStructure) == 0) db.byHandle.add(saved.id);
  // What the editing code kept may name records that went or links that changed.
  if (db.editing) {
    forgetFarLinks(db);
    db.editing->cursors.clear();
    std::erase_if(db.editing->standIns,
                  [&](const auto& pair) { return db.records[pair.first].erased() || db.records[pair.second].erased(); });
  }
  db.changed();
  // The step's tags serve the way back: its own saved ones after them.
  std::deque<Tag> own = std::move(back.tags);
  const auto offset = static_cast<std::uint32_t>(step.tags.size());
  std::vector<bool> isReused(back.records.size(), false);
  for (const std::size_t k : reused) isReused[k] = true;
  for (std::size_t k = 0; k < back.records.size(); ++k)
    if (!isReused[k] && !back.records[k].inPool) back.records[k].first += offset;
  back.tags = std::move(step.tags);
  back.tags.insert(back.tags.end(), own.begin(), own.end());
  return back;
}

} // namespace

void journalRecord(Database::Impl& db, std::uint32_t id) {
  UndoStep* step = openStep(db);
  if (!step || id >= step->recordCount) return;
  auto& touched = db.undo->touched;
  const std::uint64_t bit = std::uint64_t{1} << (id % 64);
  if ((touched[id / 64] & bit) != 0) return;
  touched[id / 64] |= bit;
  saveRecord(db, *step, id);
}

void journalBody(Database::Impl& db, std::uint32_t section, std::uint32_t from) {
  UndoStep* step = openStep(db);
  if (!step || step->sections) return;
  const auto& body = db.sections[section].body;
  auto saved = std::find_if(step->bodies.begin(), step->bodies.end(), [&](const auto& b) { return b.section == section; });
  if (saved == step->bodies.end()) {
    step->bodies.push_back({section, static_cast<std::uint32_t>(body.size()), {}});
    saved = step->bodies.end() - 1;
  }
  // What stands before keep is still as it was: the items from there on join the saved ones.
  if (from < saved->keep) {
    saved->items.insert(saved->items.begin(), body.begin() + from, body.begin() + saved->keep);
    saved->keep = from;
  }
}

void journalSections(Database::Impl& db) {
  UndoStep* step = openStep(db);
  if (!step || step->sections) return;
  std::vector<Section> before = db.sections;
  for (const auto& saved : step->bodies) restoreBody(before[saved.section].body, saved);
  step->bodies.clear();
  step->sections = std::move(before);
  // Every record's section index moves.
  for (std::uint32_t id = 0; id < step->recordCount; ++id) journalRecord(db, id);
}

bool journalCompaction(Database::Impl& db) {
  if (!db.undo) return false;
  UndoJournal& journal = *db.undo;
  if (journal.open) {
    for (std::uint32_t s = 0; s < db.sections.size(); ++s) journalBody(db, s, 0);
  } else {
    journal.done.clear();
    journal.undone.clear();
  }
  ++journal.compactions;
  // Records taken away by U keep their tags in the pool only until now.
  journal.undone.clear();
  // The steps name texts of the storage: it stays as it is.
  return journal.open || !journal.done.empty();
}

bool Database::beginStep() {
  Impl& db = *impl_;
  if (!db.undo) db.undo = std::make_shared<UndoJournal>();
  UndoJournal& journal = *db.undo;
  if (journal.open) {
    ++journal.depth;
    return false;
  }
  UndoStep step;
  step.recordCount = db.records.size();
  step.tagCount = db.tags.size();
  step.compactions = journal.compactions;
  step.nextMemoryHandle = db.nextMemoryHandle;
  journal.open = std::move(step);
  journal.depth = 1;
  journal.touched.assign((db.records.size() + 63) / 64, 0);
  db.dropStaleSortEntries();
  return true;
}

void Database::endStep(bool outermost, bool keep, std::string_view name, std::size_t limit) {
  Impl& db = *impl_;
  if (!db.undo || !db.undo->open) return;
  UndoJournal& journal = *db.undo;
  if (!outermost) {
    if (journal.depth > 1) --journal.depth;
    return;
  }
  // Entries of erased entities leave their tables while the step can still take them back.
  db.dropStaleSortEntries();
  UndoStep step = std::move(*journal.open);
  journal.open.reset();
  journal.depth = 0;
  journal.touched = {};
  if (emptyStep(db, step)) return;
  if (!keep) {
    LongWork work("Undoing " + std::string(name), 2 * itemsOf(db, step));
    work.stopCancels(); // what gives up a command cannot itself be given up
    apply(db, std::move(step), work);
    return;
  }
  step.name = std::string(name);
  journal.done.push_back(std::move(step));
  journal.undone.clear();
  while (journal.done.size() > std::max<std::size_t>(limit, 1)) journal.done.pop_front();
}

std::vector<std::string> Database::undo(std::size_t steps, bool cancellable) {
  std::vector<std::string> names;
  Impl& db = *impl_;
  if (!db.undo || db.undo->open) return names;
  UndoJournal& journal = *db.undo;
  for (; steps > 0 && !journal.done.empty(); --steps) {
    LongWork work("Undoing " + journal.done.back().name, 2 * itemsOf(db, journal.done.back()));
    if (!cancellable) work.stopCancels();
    UndoStep back = apply(db, std::move(journal.done.back()), work);
    journal.done.pop_back();
    names.push_back(back.name);
    journal.undone.push_back(std::move(back));
  }
  return names;
}

std::vector<std::string> Database::redo(std::size_t steps, bool cancellable) {
  std::vector<std::string> names;
  Impl& db = *impl_;
  if (!db.undo || db.undo->open) return names;
  UndoJournal& journal = *db.undo;
  for (; steps > 0 && !journal.undone.empty(); --steps) {
    LongWork work("Redoing " + journal.undone.back().name, 2 * itemsOf(db, journal.undone.back()));
    if (!cancellable) work.stopCancels();
    UndoStep again = apply(db, std::move(journal.undone.back()), work);
    journal.undone.pop_back();
    names.push_back(again.name);
    journal.done.push_back(std::move(again));
  }
  return names;
}

std::size_t Database::undoSteps() const { return impl_->undo ? impl_->undo->done.size() : 0; }
std::size_t Database::redoSteps() const { return impl_->undo ? impl_->undo->undone.size() : 0; }

} // namespace cadhost
