#include "cadhost/db/edit/dimension_block.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/displacement.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

namespace {

std::string_view nameOf(std::span<const Tag> t) {
  const auto at = findTag(t, 2);
  return at ? trimBlanks(t[*at].value()) : std::string_view{};
}

// The next free anonymous name of this kind ("*D" for dimensions, "*T" for tables) among the
// block records and the blocks (a file of R12 has no block records).
std::string freeName(const Database::Impl& db, std::uint32_t tables, std::uint32_t blocks, char kind) {
  long largest = 0;
  const auto see = [&](std::uint32_t id, std::string_view wanted) {
    if (db.records[id].erased() || db.type(id) != wanted) return;
    const std::string_view name = nameOf(db.recordTags(id));
    if (name.size() > 2 && name[0] == '*' && std::toupper(static_cast<unsigned char>(name[1])) == kind)
      if (const auto n = parseInteger(name.substr(2))) largest = std::max(largest, static_cast<long>(*n));
  };
  for (const std::uint32_t id : db.sections[tables].body) see(id, "BLOCK_RECORD");
  for (const std::uint32_t id : db.sections[blocks].body) see(id, "BLOCK");
  return std::string("*") + kind + std::to_string(largest + 1);
}

// A record's tags for the copy: a new handle, the owner given, names (2 and 3) replaced, the
// 102 groups left out (reactors and dictionaries are the original's).
std::vector<Tag> copiedTags(Database::Impl& db, std::span<const Tag> t, std::uint64_t handle,
                            std::optional<std::uint64_t> owner, std::string_view oldName, const std::string& name) {
  const auto inside = insideGroups(t);
  const auto ownerAt = ownerTag(t);
  std::vector<Tag> out{t[0]};
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (inside[i]) continue;
    if (t[i].code == 5) out.push_back(db.makeTag(5, formatHandle(handle)));
    else if (owner && ownerAt && i == *ownerAt) out.push_back(db.makeTag(330, formatHandle(*owner)));
    else if ((t[i].code == 2 || t[i].code == 3) && trimBlanks(t[i].value()) == oldName) out.push_back(db.makeTag(t[i].code, name));
    else out.push_back(t[i]);
  }
  return out;
}

} // namespace

std::optional<OwnBlock> copyOwnBlock(Database::Impl& db, HandleSource& handles, std::uint32_t entity,
                                     const Vector3& offset) {
  const auto dim = db.recordTags(entity);
  const std::string oldName(nameOf(dim));
  const auto tables = db.findSection(SectionKind::tables);
  const auto blocks = db.findSection(SectionKind::blocks);
  if (oldName.size() < 2 || oldName[0] != '*' || !tables || !blocks) return std::nullopt;
  // A dimension's block is placed at the origin unless the dimension says where (12); a table's
  // at its insertion point. Read before any record is added: adding can move the entity's tags.
  const bool moveContents = db.type(entity) != "ACAD_TABLE" && !findTag(dim, 12);
  std::optional<std::uint32_t> record, begin;
  for (const std::uint32_t id : db.sections[*tables].body)
    if (!db.records[id].erased() && db.type(id) == "BLOCK_RECORD" && nameOf(db.recordTags(id)) == oldName) record = id;
  const auto& body = db.sections[*blocks].body;
  for (const std::uint32_t id : body)
    if (!db.records[id].erased() && db.type(id) == "BLOCK" && nameOf(db.recordTags(id)) == oldName) begin = id;
  if (!begin) return std::nullopt;

  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(oldName[1])));
  const std::string name = freeName(db, *tables, *blocks, kind);
  // In a drawing without handles a 5 that a record brings along gets a fresh one of the file.
  const auto fresh = [&] { return db.handles ? handles.take() : handles.takeUntracked(); };
  std::optional<std::uint64_t> recordHandle;
  OwnBlock made{name, {}, {}};
  if (record) {
    if ((db.records[*record].flags & Record::kHasHandle) != 0) made.oldRecord = db.records[*record].handle;
    recordHandle = fresh();
    db.addRecord(copiedTags(db, db.recordTags(*record), *recordHandle, std::nullopt, oldName, name), *tables,
                 db.records[*record].position + 1);
    made.newRecord = recordHandle;
  }
  std::vector<std::uint32_t> members;
  for (std::uint32_t p = db.records[*begin].position; p < body.size(); ++p) {
    if (db.records[body[p]].erased()) continue;
    members.push_back(body[p]);
    if (db.type(body[p]) == "ENDBLK") break;
  }
  // Contents of a block other than a paper space are no entities of a space (they are not
  // kInPaperBlock).
  for (const std::uint32_t member : members) {
    const std::string_view type = db.type(member);
    std::vector<Tag> tags = copiedTags(db, db.recordTags(member), fresh(), recordHandle, oldName, name);
    if (type != "BLOCK" && type != "ENDBLK" && moveContents) displace(db, tags, offset);
    db.addRecord(tags, *blocks);
  }
  return made;
}

} // namespace cadhost
