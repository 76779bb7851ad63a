// Layers: the LAYER records of the TABLES section.
#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

// Calls visit with the record index and the decoded layer until visit returns false. The first
// tag, which holds the record type, is skipped. The first name that is not empty is kept, while
// for flags and colour the last tag counts; unreadable flags read as 0 and an unreadable colour as
// 7.
template <typename Visit>
void eachLayer(const Database::Impl& db, Visit visit) {
  const auto tables = db.findSection(SectionKind::tables);
  if (!tables) return;
  for (const std::uint32_t id : db.sections[*tables].body) {
    if (db.records[id].erased() || db.type(id) != "LAYER") continue;
    Layer layer;
    for (const Tag& t : db.recordTags(id).subspan(1)) {
      if (t.code == 2 && layer.name.empty()) layer.name = db.utf8(t.value());
      if (t.code == 70) layer.flags = static_cast<int>(parseInteger(t.value()).value_or(0));
      if (t.code == 62) layer.colour = static_cast<int>(parseInteger(t.value()).value_or(7));
    }
    if (!visit(id, layer)) return;
  }
}

} // namespace

std::vector<Layer> Database::layers() const {
  std::vector<Layer> out;
  eachLayer(*impl_, [&](std::uint32_t, const Layer& layer) {
    out.push_back(layer);
    return true;
  });
  return out;
}

// Names compare without regard to case, and the walk stops at the first match.
std::optional<Layer> Database::layer(std::string_view name) const {
  std::optional<Layer> out;
  eachLayer(*impl_, [&](std::uint32_t, const Layer& layer) {
    if (!equalsNoCase(layer.name, name)) return true;
    out = layer;
    return false;
  });
  return out;
}

// The walk only notes the record index, and the edit follows once it has ended, so the records are
// not changed while eachLayer is still going through them.
bool Database::setLayerFlags(std::string_view name, int flags) {
  std::optional<std::uint32_t> found;
  eachLayer(*impl_, [&](std::uint32_t id, const Layer& layer) {
    if (!equalsNoCase(layer.name, name)) return true;
    found = id;
    return false;
  });
  if (!found) return false;
  return setField(impl_->nameOf(*found), Field{70, std::int64_t{flags}});
}

} // namespace cadhost
