// What each command changed in a drawing, kept so that U and REDO can put it back exactly. The
// database's own primitives write here before they change a record that was there when the
// command began, a section's body or the list of sections; a record made by the command needs
// nothing, as it simply goes again. A step holds the old records by value (their tags are
// texts that live as long as the database), so it stays true when the tag pool is compacted.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

struct UndoStep {
  struct SavedRecord {
    std::uint32_t id = 0;
    Record record;
    std::uint32_t first = 0; // into tags
    // The tags are where the record says in the pool, not in tags: a record the step takes
    // away, whose tags stay in the pool until a compaction (which ends the way of REDO).
    bool inPool = false;
  };
  // A body is body[0, keep) followed by items.
  struct SavedBody {
    std::uint32_t section = 0;
    std::uint32_t keep = 0;
    std::vector<std::uint32_t> items;
  };
  std::size_t recordCount = 0;
  std::size_t tagCount = 0;
  std::uint64_t compactions = 0; // the pool's layout this state was taken in
  std::uint64_t nextMemoryHandle = 0;
  // In blocks, not one array: a step that erases a million records grows without copying what
  // it saved so far, and takes no room twice its size.
  std::deque<SavedRecord> records;
  std::deque<Tag> tags;
  std::vector<SavedBody> bodies;
  std::optional<std::vector<Section>> sections; // all of them, when the list itself changed
  std::string name;                            // the command's name, for the messages of U
};

struct UndoJournal {
  std::deque<UndoStep> done;   // oldest first
  std::deque<UndoStep> undone; // what REDO takes, latest undone last
  std::optional<UndoStep> open;
  int depth = 0;               // nested commands run inside the step of the outermost
  std::vector<std::uint64_t> touched; // one bit per record saved in the open step
  std::uint64_t compactions = 0;
};

// Called by the primitives before they change what the open step must be able to put back.
void journalRecord(Database::Impl& db, std::uint32_t id);
// A body about to change from this position on (its size: only by adding at its end).
void journalBody(Database::Impl& db, std::uint32_t section, std::uint32_t from);
// The list of sections (and every record's section index) about to change.
void journalSections(Database::Impl& db);
// Compaction is about to rebuild the pool. True where steps still name the texts and spills of
// the storage: it then stays as it is (a copy beside it would only double it), else compaction
// rebuilds it with the live values alone.
bool journalCompaction(Database::Impl& db);

} // namespace cadhost
