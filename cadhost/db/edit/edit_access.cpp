/*
 * Finds or adds the places in a drawing that edits write to. A missing section is inserted among
 * the existing ones and the section index stored in the records is renumbered to match. The
 * lookups walk the tables section or follow a handle, and give none when a link in the chain is
 * absent. Adding an image reactor goes through the section step first, so it can renumber sections
 * too.
 */
#include "cadhost/db/edit/edit_access.h"

#include "cadhost/db/undo_journal.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

std::optional<std::uint32_t> EditAccess::ensureSection(SectionKind kind, std::string_view name) {
  if (const auto s = db.findSection(kind)) return s;
  // After the last known section that comes before it, so the known ones stay in order.
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < db.sections.size(); ++i) {
    const SectionKind k = sectionKind(db.sections[i].name);
    // With three sections, if the last known one of a lower kind has index 1, the new one goes in
    // at 2 and the old 2 becomes 3.
    if (k != SectionKind::other && k < kind) at = i + 1;
  }
  journalSections(db);
  // Structure records are left out because the next loop shifts each section's head and end;
  // shifting them here too would count them twice.
  for (Record& r : db.records)
    if (r.section >= at && (r.flags & Record::kStructure) == 0) ++r.section;
  for (std::uint32_t s = at; s < db.sections.size(); ++s) {
    db.records[db.sections[s].head].section++;
    db.records[db.sections[s].end].section++;
  }
  Section section;
  section.name = std::string(name);
  const auto addStructure = [&](std::span<const Tag> t) {
    Record r;
    r.first = static_cast<std::uint32_t>(db.tags.size());
    r.count = static_cast<std::uint32_t>(t.size());
    r.flags = Record::kStructure;
    r.section = at;
    db.tags.insert(db.tags.end(), t.begin(), t.end());
    // Appended at the end, so existing record ids stay valid; file order comes from the sections,
    // not from the ids.
    db.records.push_back(r);
    return static_cast<std::uint32_t>(db.records.size() - 1);
  };
  const Tag head[] = {db.makeTag(0, "SECTION"), db.makeTag(2, name)};
  const Tag end[] = {db.makeTag(0, "ENDSEC")};
  section.head = addStructure(head);
  section.end = addStructure(end);
  // Section indexes from this position on that a caller took earlier are now one too low.
  db.sections.insert(db.sections.begin() + at, std::move(section));
  db.changed();
  return at;
}

std::optional<std::uint64_t> EditAccess::spaceOwner(bool paper) const {
  const auto tables = db.findSection(SectionKind::tables);
  if (!tables) return std::nullopt;
  const std::string_view wanted = paper ? "*Paper_Space" : "*Model_Space";
  for (const std::uint32_t id : db.sections[*tables].body) {
    if (db.records[id].erased() || db.type(id) != "BLOCK_RECORD") continue;
    const auto t = db.recordTags(id);
    const auto name = findTag(t, 2);
    // The whole name must match, so "*Paper_Space0" is not taken for the paper space.
    if (name && equalsNoCase(trimBlanks(t[*name].value()), wanted) && (db.records[id].flags & Record::kHasHandle) != 0)
      return db.records[id].handle;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> EditAccess::imageDefOf(std::uint32_t image) const {
  const auto t = db.recordTags(image);
  const auto def = findTag(t, 340);
  if (!def) return std::nullopt;
  const auto id = referenced(db, t[*def]);
  if (!id || db.type(*id) != "IMAGEDEF") return std::nullopt;
  return id;
}

void EditAccess::makeReactor(std::uint64_t reactor, std::uint64_t image) {
  const auto objects = ensureSection(SectionKind::objects, "OBJECTS");
  const std::string imageHandle = formatHandle(image);
  // The first 330 is the owner, which erasing follows from the reactor back to its image; the one
  // after the subclass marker names the same image.
  const Tag t[] = {db.makeTag(0, "IMAGEDEF_REACTOR"), db.makeTag(5, formatHandle(reactor)),
                   db.makeTag(330, imageHandle), db.makeTag(100, "AcDbRasterImageDefReactor"),
                   db.makeTag(90, "2"), db.makeTag(330, imageHandle)};
  db.addRecord(t, *objects);
}

} // namespace cadhost
