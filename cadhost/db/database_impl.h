// The inside of a Database, shared by the files of cadhost/db. Not for use elsewhere.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/handle_index.h"
#include "cadhost/dxf/file_bytes.h"
#include "cadhost/dxf/file_code_page.h"
#include "cadhost/dxf/text_store.h"
#include "cadhost/dxf/writer.h"

namespace cadhost {

// One record: its 0 tag and what follows up to the next 0 tag, as a range of Impl::tags.
struct Record {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint64_t handle = 0;
  std::uint32_t position = 0;    // index in that section's body
  std::uint32_t section : 24 = 0; // index of its section
  std::uint32_t flags : 8 = 0;

  static constexpr std::uint8_t kErased = 1;
  static constexpr std::uint8_t kMemoryHandle = 2; // given in memory, never written
  static constexpr std::uint8_t kGraphical = 4;    // an entity of model or paper space
  static constexpr std::uint8_t kStructure = 8;    // SECTION, ENDSEC, EOF, the tags before the first
  static constexpr std::uint8_t kHasHandle = 16;
  static constexpr std::uint8_t kInPaperBlock = 32; // an entity inside a paper space's block
  static constexpr std::uint32_t kMaxSections = (1u << 24) - 1;

  bool erased() const { return (flags & kErased) != 0; }
};
static_assert(sizeof(Record) == 24); // a drawing holds one per object

struct Section {
  std::string name; // upper case
  std::uint32_t head = 0;
  std::vector<std::uint32_t> body;
  std::uint32_t end = 0;
};

struct EditState;
struct UndoJournal;

enum class SectionKind { header, classes, tables, blocks, entities, objects, other };
SectionKind sectionKind(std::string_view upperName);

struct Database::Impl {
  FileBytes buffer;                // the file as read; tags point into it
  TextStore strings;               // texts of values written since, and of a binary file's numbers
  std::deque<TagSpill> spills;     // where the tags that are not held in place have their values
  std::vector<std::deque<TagSpill>> partSpills; // the same for the parts of a file read side by side
  std::vector<Tag> tags;
  std::vector<Record> records;
  std::vector<Section> sections;
  std::optional<std::uint32_t> preamble; // tags before the first 0 tag
  std::uint32_t eof = 0;
  std::string_view prefix;  // a UTF-8 byte order mark in front of the first tag, kept as it is
  std::string_view trailer; // whatever follows the EOF tag, kept as it is
  HandleIndex byHandle{records};
  bool crLf = false;
  FileFormat format = FileFormat::text; // how save writes the tags: as they were read
  bool unicode = false;
  // The code page of a file before R2007 other than Windows-1252 ($DWGCODEPAGE); null for that one.
  std::unique_ptr<const FileCodePage> codePage;
  bool handles = true;
  std::uint32_t serial = 0;
  bool modified = false;
  std::uint64_t changes = 0; // counts every change (see changed())
  std::uint64_t nextMemoryHandle = 1;
  // Where the 9 $HANDSEED tag sits in the header record (0: not known yet). Every copy takes a
  // handle, so the seed is found without a scan of the header; positions move only when the
  // header changes size, which forgets it.
  mutable std::uint32_t handSeedAt = 0;
  // What the editing code (cadhost/edit) keeps between edits; made on first use.
  std::shared_ptr<EditState> editing;
  // Per SORTENTSTABLE: the erased entities whose entries it still holds. They leave together
  // before anything reads or writes the drawing again (sort_entries.cpp): taken out one at a
  // time, each erasure would move half of a long table.
  std::unordered_map<std::uint32_t, std::vector<std::uint64_t>> staleSortEntries;
  // What the commands changed, for U and REDO (undo_journal.h); made by the first command.
  std::shared_ptr<UndoJournal> undo;

  // Tags of a record, its 0 tag first.
  std::span<const Tag> recordTags(std::uint32_t id) const {
    const Record& r = records[id];
    return {tags.data() + r.first, r.count};
  }
  std::string_view type(std::uint32_t id) const;
  // Marks the drawing changed: modified, and a new revision.
  void changed() {
    modified = true;
    ++changes;
  }
  // The same for a change of one record (made when made), which the journal keeps for those that
  // follow the drawing's changes (changedSince).
  void changed(std::uint32_t id, bool made = false);
  // A run of changes, one record each: change, change + 1, ... to id, id + 1, ... (a copy of
  // many makes one run, not an entry per copy).
  struct JournalEntry {
    std::uint64_t change;
    std::uint32_t id;
    std::uint32_t count : 31;
    std::uint32_t made : 1;
  };
  std::vector<JournalEntry> journal;
  std::uint64_t journalFrom = 0; // what came before this change is no longer in the journal
  mutable std::shared_ptr<SpatialIndex> spatialIndex;

  EntityName nameOf(std::uint32_t id) const;
  std::optional<std::uint32_t> idOf(const EntityName& name) const; // live, named objects only
  std::optional<std::uint32_t> idOfErasedToo(const EntityName& name) const;
  std::optional<std::uint32_t> findSection(SectionKind kind) const;
  std::optional<std::uint32_t> headerRecord() const;
  // The live sub-entities that follow a POLYLINE or INSERT (vertices or attributes, then their
  // SEQEND): they belong to it and go where it goes. Empty for any other record.
  std::vector<std::uint32_t> followers(std::uint32_t id) const;

  // Keeps a text for the life of the database.
  std::string_view store(std::string_view text) { return strings.add(text); }
  // A tag written anew, with the drawing's line ends.
  Tag makeTag(int code, std::string_view valueInFile);
  // Replaces a record's tags (they move to the end of the pool).
  void replaceTags(std::uint32_t id, std::span<const Tag> newTags);
  // Room for this many more records and tags, so that a large edit does not grow the pools
  // step by step.
  void reserve(std::size_t moreRecords, std::size_t moreTags);
  // Writes one tag of a record in place (index 0 is its 0 tag).
  void setTag(std::uint32_t id, std::size_t index, const Tag& tag);
  // Takes one tag out of a record; the tags after it move up.
  void dropTag(std::uint32_t id, std::size_t index);
  // Adds a record to a section's body before position (or at its end).
  std::uint32_t addRecord(std::span<const Tag> recordTags, std::uint32_t section,
                          std::optional<std::uint32_t> beforePosition = std::nullopt);
  // Gives back the memory of erased records and replaced tags (see compaction.cpp). Spans of
  // tags handed out before are no longer valid.
  void compact();
  // The entries of a SORTENTSTABLE that names an erased entity leave it later, together.
  void dropSortEntryLater(std::uint32_t table, std::uint64_t entity);
  // Takes out the entries left for later, of every table or of this record only: a write of the
  // drawing and a read or change of the table call it first.
  void dropStaleSortEntries();
  void dropStaleSortEntries(std::uint32_t table);
  // Reads the record's handle (5, or 105 for DIMSTYLE) into it and the handle index.
  void indexHandle(std::uint32_t id) { indexHandle(id, type(id)); }
  void indexHandle(std::uint32_t id, std::string_view type); // its type(id) known already

  // Header variables.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> variableRange(std::string_view name) const;
  bool setVariableTags(std::string_view name, std::span<const Field> values);
  std::uint64_t takeHandle(); // the next handle from $HANDSEED, which is advanced
  std::uint64_t handleSeed() const; // $HANDSEED, or above the largest handle where it is missing
  std::uint64_t freeHandleFrom(std::uint64_t handle) const; // the first free one from there
  std::optional<std::pair<std::uint32_t, std::uint32_t>> handSeedRange() const; // as variableRange
  std::string fileText(std::string_view utf8) const; // UTF-8 into the file's encoding
  std::string utf8(std::string_view fileText) const;
  // The same as a view: the text itself where it reads the same in UTF-8, else buffer filled.
  std::string_view utf8View(std::string_view fileText, std::string& buffer) const;
};

// The most tags a drawing may hold to be opened (and so to be saved), and what is said of one
// that holds more: both name the limit.
std::uint64_t mostTags();
std::string tooManyTags(std::uint64_t most);

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace cadhost
