// Records of the symbol tables by type and name.
#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

// Gives the first live record of that type whose name matches, or nothing if there is no TABLES
// section or no match. The type is compared exactly, the name without regard to case.
std::optional<EntityName> Database::tableEntry(std::string_view type, std::string_view name) const {
  const Impl& db = *impl_;
  const auto tables = db.findSection(SectionKind::tables);
  if (!tables) return std::nullopt;
  for (const std::uint32_t id : db.sections[*tables].body) {
    if (db.records[id].erased() || db.type(id) != type) continue;
    for (const Tag& t : db.recordTags(id).subspan(1))
      if (t.code == 2) {
        if (equalsNoCase(db.utf8(trimBlanks(t.value())), name)) return db.nameOf(id);
        // Just the first tag with code 2 counts as the name.
        break;
      }
  }
  return std::nullopt;
}

} // namespace cadhost
