// Layers: the LAYER records of the TABLES section.
#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

// Finds, changes and adds layers directly in the LAYER records of the TABLES section; a Layer is a
// copy made on each pass, so changing one does not touch the drawing. Lookups share eachLayer,
// which skips erased records and goes on until the visitor returns false. The setters find the
// record by name and then write one field through setField. makeLayer does its checks first, then
// takes a handle, inserts the record and raises the table's count.
template <typename Visit>
void eachLayer(const Database::Impl& db, Visit visit) {
  const auto tables = db.findSection(SectionKind::tables);
  if (!tables) return;
  for (const std::uint32_t id : db.sections[*tables].body) {
    if (db.records[id].erased() || db.type(id) != "LAYER") continue;
    Layer layer;
    // The 0 tag is skipped. The first name that is not empty counts, but the last 70 and 62;
    // unreadable numbers give flags 0 and colour 7.
    for (const Tag& t : db.recordTags(id).subspan(1)) {
      if (t.code == 2 && layer.name.empty()) layer.name = db.utf8(t.value());
      if (t.code == 70) layer.flags = static_cast<int>(parseInteger(t.value()).value_or(0));
      if (t.code == 62) layer.colour = static_cast<int>(parseInteger(t.value()).value_or(7));
    }
    if (!visit(id, layer)) return;
  }
}

// Names are compared without regard to case, and the first match ends the walk, so of two records
// with the same name the later one is not reached.
std::optional<std::uint32_t> layerRecord(const Database::Impl& db, std::string_view name) {
  std::optional<std::uint32_t> found;
  eachLayer(db, [&](std::uint32_t id, const Layer& layer) {
    if (!equalsNoCase(layer.name, name)) return true;
    found = id;
    return false;
  });
  return found;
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

std::optional<Layer> Database::layer(std::string_view name) const {
  std::optional<Layer> out;
  eachLayer(*impl_, [&](std::uint32_t, const Layer& layer) {
    if (!equalsNoCase(layer.name, name)) return true;
    out = layer;
    return false;
  });
  return out;
}

bool Database::setLayerFlags(std::string_view name, int flags) {
  const auto found = layerRecord(*impl_, name);
  if (!found) return false;
  return setField(impl_->nameOf(*found), Field{70, std::int64_t{flags}});
}

bool Database::setLayerColour(std::string_view name, int colour) {
  const auto found = layerRecord(*impl_, name);
  return found && setField(impl_->nameOf(*found), Field{62, std::int64_t{colour}});
}

} // namespace cadhost

namespace cadhost {

namespace {

// A layer name a drawing can hold: no characters that DXF or the layer table forbid.
bool allowedLayerName(std::string_view name) {
  // The limit is in bytes of UTF-8, not characters: 128 letters of two bytes each make 256 and are
  // refused.
  if (name.empty() || name.size() > 255) return false;
  // Without the cast, bytes of UTF-8 letters are negative where char is signed and would be
  // refused as control characters.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos)
      return false;
  return name.find_first_not_of(' ') != std::string_view::npos;
}

} // namespace

// Gives the new layer, or nullopt with the reason in error if the caller passed one. The checks
// come before takeHandle, so a refused name uses up no handle.
std::optional<Layer> Database::makeLayer(std::string_view name, int flags, int colour, std::string* error) {
  Impl& db = *impl_;
  const auto fail = [&](std::string why) -> std::optional<Layer> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!allowedLayerName(name)) return fail("\"" + std::string(name) + "\" is no valid layer name");
  if (layer(name)) return fail("a layer " + std::string(name) + " exists already");
  // Text values carry other characters as \U+XXXX, but a layer's name is matched by other
  // programs as it stands in the file: it must be of the drawing's code page.
  const std::string inFile = db.fileText(name);
  const bool escaped = inFile.find("\\U+") != std::string::npos && name.find("\\U+") == std::string_view::npos;
  // Reading the written form back must give the same name; this also catches characters lost
  // without an escape.
  if (escaped || db.utf8(inFile) != name)
    return fail("the layer name " + std::string(name) + " cannot be written in the drawing's code page");
  const auto tables = db.findSection(SectionKind::tables);
  if (!tables) return fail("the drawing has no layer table");
  // The new record goes before the ENDTAB of the LAYER table, whose count grows by one.
  const auto& body = db.sections[*tables].body;
  // table is a record id, but end is a position in the section's body, as addRecord is given
  // below.
  std::optional<std::uint32_t> table, end;
  std::optional<std::string_view> lineType;
  for (std::uint32_t p = 0; p < body.size() && !end; ++p) {
    const std::uint32_t id = body[p];
    const std::string_view type = db.type(id);
    if (type == "TABLE" && !table) {
      // Only the first 2 tag names the table. An ENDTAB counts only once the LAYER table has been
      // found, so those of earlier tables are passed over.
      for (const Tag& t : db.recordTags(id).subspan(1))
        if (t.code == 2) {
          if (t.value() == "LAYER") table = id;
          break;
        }
    } else if (type == "ENDTAB" && table) {
      end = p;
    }
  }
  if (!table || !end) return fail("the drawing has no layer table");
  // The drawing's own spelling of the line type is used, for example Continuous; CONTINUOUS is
  // written if no LTYPE record has it.
  for (const std::uint32_t id : body)
    if (db.type(id) == "LTYPE")
      for (const Tag& t : db.recordTags(id).subspan(1))
        if (t.code == 2 && equalsNoCase(t.value(), "CONTINUOUS")) lineType = t.value();

  // AC1009 drawings get neither the 100 subclass markers nor the 330 with the table's handle.
  const bool subclasses = version() != "AC1009";
  std::vector<Tag> tags{db.makeTag(0, "LAYER")};
  if (db.handles) {
    tags.push_back(db.makeTag(5, formatHandle(db.takeHandle())));
    if (subclasses && db.records[*table].handle != 0)
      tags.push_back(db.makeTag(330, formatHandle(db.records[*table].handle)));
  }
  if (subclasses) {
    tags.push_back(db.makeTag(100, "AcDbSymbolTableRecord"));
    tags.push_back(db.makeTag(100, "AcDbLayerTableRecord"));
  }
  tags.push_back(db.makeTag(2, inFile));
  tags.push_back(db.makeTag(70, std::to_string(flags)));
  tags.push_back(db.makeTag(62, std::to_string(colour)));
  tags.push_back(db.makeTag(6, lineType.value_or("CONTINUOUS")));
  db.addRecord(tags, *tables, *end);

  // Read after addRecord, since adding tags can move the array that this span views.
  const auto tableTags = db.recordTags(*table);
  for (std::size_t i = 1; i < tableTags.size(); ++i)
    if (tableTags[i].code == 70) {
      // A count of 12 becomes 13; an unreadable one is taken as 0 and becomes 1. A table without a
      // 70 tag gets none.
      const auto count = parseInteger(tableTags[i].value()).value_or(0);
      db.setTag(*table, i, db.makeTag(70, std::to_string(count + 1)));
      break;
    }
  return Layer{std::string(name), flags, colour};
}

} // namespace cadhost
