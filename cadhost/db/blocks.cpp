// Block definitions and the sub-entities of POLYLINE and INSERT, read-only.
#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

// Finds blocks and their parts by walking a section's body, where a container is followed directly
// by what belongs to it. A block runs to its ENDBLK, and a POLYLINE or INSERT to its SEQEND. Block
// contents leave sub-entities out; those are reached through their parent.
bool isSubEntity(std::string_view type) { return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND"; }

} // namespace

std::optional<EntityName> Database::blockDefinition(std::string_view name) const {
  const Impl& db = *impl_;
  const auto blocks = db.findSection(SectionKind::blocks);
  if (!blocks) return std::nullopt;
  for (const std::uint32_t id : db.sections[*blocks].body) {
    if (db.records[id].erased() || db.type(id) != "BLOCK") continue;
    for (const Tag& t : db.recordTags(id).subspan(1))
      if (t.code == 2) {
        // Only the first code 2 tag is compared; the break then moves on to the next record.
        if (equalsNoCase(db.utf8(trimBlanks(t.value())), name)) return db.nameOf(id);
        break;
      }
  }
  return std::nullopt;
}

std::vector<EntityName> Database::blockContents(const EntityName& block) const {
  std::vector<EntityName> out;
  const Impl& db = *impl_;
  const auto id = db.idOf(block);
  if (!id || db.type(*id) != "BLOCK") return out;
  const auto& body = db.sections[db.records[*id].section].body;
  for (std::uint32_t p = db.records[*id].position + 1; p < body.size(); ++p) {
    const std::string_view type = db.type(body[p]);
    // A new BLOCK also ends the contents, in case ENDBLK is missing.
    if (type == "ENDBLK" || type == "BLOCK") break;
    if (!db.records[body[p]].erased() && !isSubEntity(type)) out.push_back(db.nameOf(body[p]));
  }
  return out;
}

std::vector<std::uint32_t> Database::Impl::followers(std::uint32_t id) const {
  std::vector<std::uint32_t> out;
  const std::string_view type = this->type(id);
  if (type != "POLYLINE" && type != "INSERT") return out;
  const auto& body = sections[records[id].section].body;
  for (std::uint32_t p = records[id].position + 1; p < body.size(); ++p) {
    // Erased records are skipped before the type test, so one in the middle does not cut the run
    // short.
    if (records[body[p]].erased()) continue;
    const std::string_view sub = this->type(body[p]);
    if (!isSubEntity(sub)) break;
    out.push_back(body[p]);
    // SEQEND is included here and filtered out by subEntities: POLYLINE, VERTEX, VERTEX, SEQEND,
    // LINE gives three followers but two sub-entities.
    if (sub == "SEQEND") break;
  }
  return out;
}

std::vector<EntityName> Database::subEntities(const EntityName& entity) const {
  std::vector<EntityName> out;
  const Impl& db = *impl_;
  const auto id = db.idOf(entity);
  if (!id) return out;
  for (const std::uint32_t sub : db.followers(*id))
    if (db.type(sub) != "SEQEND") out.push_back(db.nameOf(sub));
  return out;
}

} // namespace cadhost
