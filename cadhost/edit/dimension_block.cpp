/*
 * Gives a copied dimension a drawing block of its own under a fresh "*Dn" name. The name in the
 * dimension leads to a BLOCK_RECORD in the tables section and a BLOCK in the blocks section; both
 * must be found before anything is added. The record is copied first, because its new handle
 * becomes the owner of the copied BLOCK, contents and ENDBLK. The dimension itself is not changed:
 * the caller gets the new name back.
 */
#include "cadhost/edit/dimension_block.h"

#include <string_view>
#include <vector>

#include "cadhost/dxf/numbers.h"
#include "cadhost/edit/displacement.h"
#include "cadhost/edit/tag_tools.h"

namespace cadhost {

namespace {

std::string_view nameOf(std::span<const Tag> t) {
  const auto at = findTag(t, 2);
  return at ? trimBlanks(t[*at].value()) : std::string_view{};
}

// The next free "*Dn" among the block records.
std::string freeName(const Database::Impl& db, std::uint32_t tables) {
  // One above the largest number in use, without filling gaps: "*D3" and "*D12" give "*D13", and a
  // drawing with none starts at "*D1".
  long largest = 0;
  for (const std::uint32_t id : db.sections[tables].body) {
    if (db.records[id].erased() || db.type(id) != "BLOCK_RECORD") continue;
    const std::string_view name = nameOf(db.recordTags(id));
    if (name.size() > 2 && (name[0] == '*') && (name[1] == 'D' || name[1] == 'd'))
      if (const auto n = parseInteger(name.substr(2))) largest = std::max(largest, static_cast<long>(*n));
  }
  return "*D" + std::to_string(largest + 1);
}

// A record's tags for the copy: a new handle, the owner given, names (2 and 3) replaced, the
// 102 groups left out (reactors and dictionaries are the original's).
std::vector<Tag> copiedTags(Database::Impl& db, std::span<const Tag> t, std::uint64_t handle,
                            std::optional<std::uint64_t> owner, std::string_view oldName, const std::string& name) {
  const auto inside = insideGroups(t);
  const auto ownerAt = ownerTag(t);
  std::vector<Tag> out{t[0]};
  // An owner is replaced where the record has one, never added; without a given owner the old one
  // stays, as for the BLOCK_RECORD, whose copy belongs to the same table.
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

std::optional<std::string> copyDimensionBlock(Database::Impl& db, HandleSource& handles, std::uint32_t dimension,
                                              const Vector3& offset) {
  if (!db.handles) return std::nullopt;
  const auto dim = db.recordTags(dimension);
  const std::string oldName(nameOf(dim));
  const auto tables = db.findSection(SectionKind::tables);
  const auto blocks = db.findSection(SectionKind::blocks);
  if (oldName.empty() || !tables || !blocks) return std::nullopt;
  std::optional<std::uint32_t> record, begin;
  for (const std::uint32_t id : db.sections[*tables].body)
    if (!db.records[id].erased() && db.type(id) == "BLOCK_RECORD" && nameOf(db.recordTags(id)) == oldName) record = id;
  const auto& body = db.sections[*blocks].body;
  for (const std::uint32_t id : body)
    if (!db.records[id].erased() && db.type(id) == "BLOCK" && nameOf(db.recordTags(id)) == oldName) begin = id;
  // Nothing has been added and no handle taken up to here, so giving up leaves the drawing as it
  // was.
  if (!record || !begin) return std::nullopt;

  const std::string name = freeName(db, *tables);
  const std::uint64_t recordHandle = handles.take();
  db.addRecord(copiedTags(db, db.recordTags(*record), recordHandle, std::nullopt, oldName, name), *tables,
               db.records[*record].position + 1);
  // The block is placed at the origin unless the dimension says where (12).
  const bool moveContents = !findTag(dim, 12);
  std::vector<std::uint32_t> members;
  // The members are gathered before the first of them is copied, since the copies go into the
  // section walked here. ENDBLK is taken along before the loop stops, so the new block is closed
  // too.
  for (std::uint32_t p = db.records[*begin].position; p < body.size(); ++p) {
    if (db.records[body[p]].erased()) continue;
    members.push_back(body[p]);
    if (db.type(body[p]) == "ENDBLK") break;
  }
  // Contents of a block other than a paper space are no entities of a space (they are not
  // kInPaperBlock).
  for (const std::uint32_t member : members) {
    const std::string_view type = db.type(member);
    std::vector<Tag> tags =
        copiedTags(db, db.recordTags(member), handles.take(), recordHandle, oldName, name);
    // BLOCK holds the base point, which is subtracted when the block is placed: moved along with
    // the contents, it would cancel the move.
    if (type != "BLOCK" && type != "ENDBLK" && moveContents) displace(db, tags, offset);
    db.addRecord(tags, *blocks);
  }
  return name;
}

} // namespace cadhost
