// Changes to objects: modify, make entities, objects and classes, and an image's reactor.
#include <algorithm>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/fields.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/db/edit/edit_access.h"
#include "cadhost/db/edit/edit_state.h"
#include "cadhost/db/edit/links.h"
#include "cadhost/db/edit/tag_tools.h"

namespace cadhost {

namespace {

// Gives false in every case, so a bool function can return it directly; those that return an
// optional call it for the text alone and then return nullopt. A null error means the caller does
// not want the reason.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Types that frame sections, tables and blocks, or that only make sense inside another record's
// sequence, so none can be made alone. The comparison is exact; entityType turns its name to upper
// case before it asks.
bool isStructuralType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"SECTION", "ENDSEC", "EOF",    "BLOCK",  "ENDBLK",
                                                "TABLE",   "ENDTAB", "VERTEX", "SEQEND", "ATTRIB"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

} // namespace

// Rebuilds the record's tags from the list and stores them only if they differ from the present
// ones. The error paths come before replaceTags, so a refused list leaves the object's own fields
// as they were.
bool Database::modify(const EntityName& name, std::span<const Field> fields, std::string* error) {
  const auto id = impl_->idOf(name);
  if (!id) return fail(error, "no such object");
  // Has to run before old is read, so that the comparison and the rewrite below start from the
  // tags it leaves behind.
  impl_->dropStaleSortEntries(*id);
  const auto old = impl_->recordTags(*id);
  std::vector<Field> list(fields.begin(), fields.end());
  for (Field& f : list) {
    // In DXF a group 0 starts the next record, so one in the middle of the list would cut the
    // object in two.
    if (f.code == 0) return fail(error, "group code 0 inside an object");
    // The handle stays what it is.
    if ((f.code == 5 || f.code == 105) && (impl_->records[*id].flags & Record::kHasHandle) != 0 &&
        std::holds_alternative<std::string>(f.value))
      if (parseHandle(std::get<std::string>(f.value)) != impl_->records[*id].handle)
        return fail(error, "the handle of an object cannot be changed");
  }
  // The type tag is carried over from the old record and rewriteFields adds the rest after it, so
  // modify cannot change an object's type.
  std::vector<Tag> updated{old[0]};
  if (!rewriteFields(*impl_, old.subspan(1), list, updated, error)) return false;
  // With different lengths same starts as false and the loop does not run, so updated is never
  // read past its end.
  bool same = updated.size() == old.size();
  for (std::size_t i = 0; same && i < old.size(); ++i)
    same = updated[i].sameAs(old[i]);
  // A list that changes nothing writes nothing. After a real change relinkFar adds the far links
  // of the new tags; links of the old tags stay in the index, which its readers allow for.
  if (!same) {
    impl_->replaceTags(*id, updated);
    relinkFar(*impl_, *id);
  }
  return true;
}

// Reads the whole list, changes one field and sends it through modify, so modify's checks hold
// here too: a code 0 or another handle is refused. Where a code occurs several times only the
// first is replaced; a code the object lacks goes to the end of the list.
bool Database::setField(const EntityName& name, const Field& field, std::string* error) {
  if (!isValid(name)) return fail(error, "no such object");
  std::vector<Field> list = fields(name);
  const auto found = std::find_if(list.begin(), list.end(), [&](const Field& f) { return f.code == field.code; });
  if (found != list.end())
    *found = field;
  else
    list.push_back(field);
  return modify(name, list, error);
}

namespace {

// Common fields of every entity (subclass AcDbEntity).
bool isCommonCode(int code) {
  // Only membership counts here. The order in which these fields are written is the caller's, as
  // inSubclasses copies them in the order it meets them.
  static constexpr int kCodes[] = {67, 410, 8, 6, 62, 370, 48, 60, 420, 430, 440, 284, 347, 390};
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// How a type's own fields are split over subclass markers. Codes in secondCodes go under second,
// all others under first. Unused places hold 0, which matches no field because callersFields
// refuses code 0.
struct SubclassLayout {
  std::string_view type;
  std::string_view first;
  std::string_view second; // a second subclass, for the codes below
  int secondCodes[3];
};

// An ARC's 50 and 51 go under AcDbArc while its 10 and 40 stay under AcDbCircle. TEXT has the same
// marker twice, the second one holding 73. A type without a row here gets no marker of its own.
constexpr SubclassLayout kLayouts[] = {
    {"LINE", "AcDbLine", {}, {}},
    {"POINT", "AcDbPoint", {}, {}},
    {"CIRCLE", "AcDbCircle", {}, {}},
    {"ARC", "AcDbCircle", "AcDbArc", {50, 51, 0}},
    {"TEXT", "AcDbText", "AcDbText", {73, 0, 0}},
    {"IMAGE", "AcDbRasterImage", {}, {}},
    {"LWPOLYLINE", "AcDbPolyline", {}, {}},
    {"MTEXT", "AcDbMText", {}, {}},
    {"SOLID", "AcDbTrace", {}, {}},
};

// The order of an IMAGE's own fields as a host writes them.
constexpr int kImageOrder[] = {90, 10, 11, 12, 13, 340, 70, 280, 281, 282, 283, 290, 360, 71, 91, 14};

bool hasCode(std::span<const Field> fields, int code) {
  return std::any_of(fields.begin(), fields.end(), [&](const Field& f) { return f.code == code; });
}

// The entity type named by the list's first field, upper case; nullopt (with the error) for a
// list that names none or a type that is no entity of its own.
std::optional<std::string> entityType(std::span<const Field> input, std::string* error) {
  if (input.empty() || input[0].code != 0 || !std::holds_alternative<std::string>(input[0].value)) {
    fail(error, "the list does not begin with the entity type");
    return std::nullopt;
  }
  std::string type = std::get<std::string>(input[0].value);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can have.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A DXF file gives each value a line of its own, so a line break in the type would shift every
  // code and value after it.
  if (type.empty() || isStructuralType(type) || type.find_first_of(" \r\n") != std::string::npos) {
    fail(error, "cannot make an entity of type " + type);
    return std::nullopt;
  }
  return type;
}

// The caller's fields without what the host decides itself: handle, owner, reactors and
// extension dictionaries (and subclass markers where the drawing has none).
std::optional<std::vector<Field>> callersFields(std::span<const Field> input, std::string_view type,
                                                bool subclasses, std::string* error) {
  std::vector<Field> fields;
  bool inGroup = false;
  for (const Field& f : input.subspan(1)) {
    if (f.code == 0) {
      fail(error, "group code 0 inside an entity");
      return std::nullopt;
    }
    // A 102 that begins with '{' opens a group and any other 102 closes it. The 102 tags and what
    // stands between them are left out: 102 "{ACAD_REACTORS", 330, 102 "}" leaves nothing.
    if (f.code == 102) {
      const auto* v = std::get_if<std::string>(&f.value);
      inGroup = v && !v->empty() && v->front() == '{';
      continue;
    }
    // makeEntity writes the 5 and the 330 itself, so the caller's would come out double. An
    // IMAGE's 360 names its reactor, which addImageReactor makes later.
    if (inGroup || f.code == 5 || f.code == 330 || (type == "IMAGE" && f.code == 360)) continue;
    if (!subclasses && f.code == 100) continue;
    fields.push_back(f);
  }
  return fields;
}

// An IMAGE needs a drawing that can hold images and an IMAGEDEF to show.
bool imageCanBeMade(const Database::Impl& db, std::string_view version, std::span<const Field> fields,
                    std::string* error) {
  // Version strings compare as text, which gives the right order because they share the prefix and
  // the length: "AC1009" comes before "AC1014".
  if (version < "AC1014") return fail(error, "this drawing is older than R14 and cannot hold images");
  std::optional<std::uint32_t> imageDef;
  for (const Field& f : fields)
    if (f.code == 340)
      if (const auto* n = std::get_if<EntityName>(&f.value))
        if (const auto id = db.idOf(*n); id && db.type(*id) == "IMAGEDEF") imageDef = id;
  // The 340 counts only if it is given as an entity name that leads to an IMAGEDEF; a handle as
  // text does not do.
  if (!imageDef) return fail(error, "an IMAGE needs its IMAGEDEF (340)");
  return true;
}

// Only an integer 67 equal to 1 means paper space; a missing 67 or any other value means model
// space. The answer picks the owner that makeEntity writes.
bool inPaperSpace(std::span<const Field> fields) {
  return std::any_of(fields.begin(), fields.end(), [](const Field& f) {
    const auto* v = std::get_if<std::int64_t>(&f.value);
    return f.code == 67 && v && *v == 1;
  });
}

// What the caller left out and the drawing's settings give: the layer, and a TEXT's style,
// height, text and position.
void addDefaults(const Database& drawing, std::string_view type, std::vector<Field>& fields) {
  // Defaults fill only codes that are absent, so a value from the caller is never overridden. If
  // the drawing has no $CLAYER, the layer is "0".
  if (!hasCode(fields, 8)) fields.insert(fields.begin(), Field{8, drawing.textVariable("$CLAYER").value_or("0")});
  if (type != "TEXT") return;
  const Field defaults[] = {{7, drawing.textVariable("$TEXTSTYLE").value_or("STANDARD")},
                            {40, drawing.realVariable("$TEXTSIZE").value_or(2.5)},
                            {1, std::string()},
                            {10, Vector3{}}};
  for (const Field& f : defaults)
    if (!hasCode(fields, f.code)) fields.push_back(f);
}

// The fields in subclasses as a host writes them: the common part first, then the type's own
// subclasses (the caller's order where it gave the subclasses itself).
std::vector<Field> inSubclasses(std::string_view type, std::span<const Field> fields) {
  std::vector<Field> ordered;
  ordered.push_back(Field{100, std::string("AcDbEntity")});
  for (const Field& f : fields)
    if (isCommonCode(f.code)) ordered.push_back(f);
  // Where the caller gave markers, its order stands, except that common fields move up and its own
  // AcDbEntity marker is skipped, being written already. So 8, 100 AcDbLine, 10, 62, 11 becomes
  // 100 AcDbEntity, 8, 62, 100 AcDbLine, 10, 11.
  if (hasCode(fields, 100)) {
    for (const Field& f : fields) {
      const auto* marker = std::get_if<std::string>(&f.value);
      if (isCommonCode(f.code) || (f.code == 100 && marker && *marker == "AcDbEntity")) continue;
      ordered.push_back(f);
    }
    return ordered;
  }
  const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                   [&](const SubclassLayout& l) { return l.type == type; });
  std::vector<Field> own, second;
  for (const Field& f : fields) {
    if (isCommonCode(f.code)) continue;
    const bool inSecond = layout != std::end(kLayouts) &&
                          std::find(std::begin(layout->secondCodes), std::end(layout->secondCodes), f.code) !=
                              std::end(layout->secondCodes);
    (inSecond ? second : own).push_back(f);
  }
  if (type == "IMAGE") {
    // A code that is not in kImageOrder gets the rank of the array's end and so goes after all
    // listed ones.
    const auto rank = [](int code) {
      const auto at = std::find(std::begin(kImageOrder), std::end(kImageOrder), code);
      return at - std::begin(kImageOrder);
    };
    // The sort must be stable: the 14 points of a clip boundary all have the same rank, and their
    // sequence is the shape.
    std::stable_sort(own.begin(), own.end(), [&](const Field& a, const Field& b) { return rank(a.code) < rank(b.code); });
  }
  if (layout != std::end(kLayouts)) ordered.push_back(Field{100, std::string(layout->first)});
  ordered.insert(ordered.end(), own.begin(), own.end());
  // The second marker is written even when no field falls under it. An ARC given as 8, 10, 40, 50,
  // 51 comes out as AcDbEntity with 8, AcDbCircle with 10 and 40, then AcDbArc with 50 and 51.
  if (layout != std::end(kLayouts) && !layout->second.empty()) {
    ordered.push_back(Field{100, std::string(layout->second)});
    ordered.insert(ordered.end(), second.begin(), second.end());
  }
  return ordered;
}

} // namespace

// Works in two halves: the list is checked, completed and turned into tags first, and only then
// are a handle taken and the record added. Keep new checks in the first half.
std::optional<EntityName> Database::makeEntity(std::span<const Field> input, std::string* error) {
  Impl& db = *impl_;
  EditAccess edit{db};
  const auto type = entityType(input, error);
  if (!type) return std::nullopt;
  const bool subclasses = version() > "AC1009";
  auto fields = callersFields(input, *type, subclasses, error);
  if (!fields) return std::nullopt;
  if (*type == "IMAGE" && !imageCanBeMade(db, version(), *fields, error)) return std::nullopt;
  const bool paper = inPaperSpace(*fields);
  // Defaults go in before the fields are sorted into subclasses, so that an added layer lands in
  // the common part.
  addDefaults(*this, *type, *fields);
  const std::vector<Field> ordered = subclasses ? inSubclasses(*type, *fields) : *fields;

  // Checked before anything changes, so that a refused list leaves $HANDSEED as it was.
  std::vector<Tag> body;
  if (!rewriteFields(db, {}, ordered, body, error)) return std::nullopt;
  std::vector<Tag> tags{db.makeTag(0, *type)};
  const std::uint64_t handle = db.handles ? db.takeHandle() : 0;
  if (db.handles) tags.push_back(db.makeTag(5, formatHandle(handle)));
  if (subclasses)
    if (const auto owner = edit.spaceOwner(paper)) tags.push_back(db.makeTag(330, formatHandle(*owner)));
  tags.insert(tags.end(), body.begin(), body.end());
  const auto entities = edit.ensureSection(SectionKind::entities, "ENTITIES");
  const std::uint32_t id = db.addRecord(tags, *entities);
  // dropPointer reads this flag: a graphical record loses a tag that points to something gone,
  // where other objects keep the tag with a null handle.
  db.records[id].flags |= Record::kGraphical;
  // Needed only when the far link index is already built; otherwise relinkFar does nothing and the
  // first farLinks call finds the record in its scan.
  relinkFar(db, id);
  return db.nameOf(id);
}

// Unlike makeEntity, this keeps the type's spelling, the order of the fields and the caller's
// owner and reactor groups, and adds no defaults or markers.
std::optional<EntityName> Database::makeObject(std::span<const Field> input, std::string* error) {
  Impl& db = *impl_;
  EditAccess edit{db};
  if (input.empty() || input[0].code != 0 || !std::holds_alternative<std::string>(input[0].value)) {
    fail(error, "the list does not begin with the object type");
    return std::nullopt;
  }
  const std::string type = std::get<std::string>(input[0].value);
  if (type.empty() || isStructuralType(type) || type.find_first_of(" \r\n") != std::string::npos) {
    fail(error, "cannot make an object of type " + type);
    return std::nullopt;
  }
  std::vector<Field> fields;
  std::optional<std::uint64_t> given;
  for (const Field& f : input.subspan(1)) {
    if (f.code == 0) {
      fail(error, "group code 0 inside an object");
      return std::nullopt;
    }
    if (f.code == 5) {
      const auto* text = std::get_if<std::string>(&f.value);
      const auto value = text ? parseHandle(*text) : std::nullopt;
      // A caller's handle is used only if it is not null and no object has it yet. One that fails
      // this is passed over without an error, and the object gets a fresh handle instead.
      if (value && *value != 0 && !db.byHandle.contains(*value)) given = value;
      continue;
    }
    fields.push_back(f);
  }
  std::vector<Tag> body;
  if (!rewriteFields(db, {}, fields, body, error)) return std::nullopt;
  std::vector<Tag> tags{db.makeTag(0, type)};
  // In a drawing without handles even a usable given handle is dropped and no 5 tag is written.
  const std::uint64_t handle = !db.handles ? 0 : given ? *given : db.takeHandle();
  if (db.handles) tags.push_back(db.makeTag(5, formatHandle(handle)));
  tags.insert(tags.end(), body.begin(), body.end());
  const auto objects = edit.ensureSection(SectionKind::objects, "OBJECTS");
  const std::uint32_t id = db.addRecord(tags, *objects);
  relinkFar(db, id);
  return db.nameOf(id);
}

// Calling it again is harmless: an image whose 360 leads to a reactor gets that one back and
// nothing changes. It gives nullopt for a name that is no IMAGE or an image without its IMAGEDEF.
std::optional<EntityName> Database::addImageReactor(const EntityName& name) {
  Impl& db = *impl_;
  EditAccess edit{db};
  const auto id = db.idOf(name);
  if (!id || db.type(*id) != "IMAGE") return std::nullopt;
  const auto imageDef = edit.imageDefOf(*id);
  if (!imageDef) return std::nullopt;
  const auto t = db.recordTags(*id);
  if (const auto at = findTag(t, 360))
    if (const auto reactor = referenced(db, t[*at])) return db.nameOf(*reactor);
  const std::uint64_t reactor = db.takeHandle();
  edit.makeReactor(reactor, db.records[*id].handle);
  // The tags are read anew instead of copied from t, because makeReactor has changed the database
  // since t was taken.
  std::vector<Tag> tags(db.recordTags(*id).begin(), db.recordTags(*id).end());
  // A 360 that is still here leads to nothing, or the function would have returned above, so it is
  // overwritten in place and the image keeps a single one.
  if (const auto old = findTag(tags, 360)) {
    tags[*old] = db.makeTag(360, formatHandle(reactor));
  } else {
    // After the image's own fields up to 283, before the clip boundary.
    std::size_t at = tags.size();
    // The first of these codes marks the place: in 283, 71, 91, 14 the 360 goes between 283 and
    // 71. Without any of them it goes to the end.
    for (std::size_t i = 1; i < tags.size(); ++i)
      if (tags[i].code == 71 || tags[i].code == 91 || tags[i].code == 14) {
        at = i;
        break;
      }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), db.makeTag(360, formatHandle(reactor)));
  }
  db.replaceTags(*id, tags);
  // The link runs both ways: the image names the reactor in its 360, and the IMAGEDEF lists it
  // among its reactors.
  addReactors(db, *imageDef, std::span<const std::uint64_t>(&reactor, 1));
  return db.nameOf(db.byHandle.find(reactor).value());
}

std::vector<EntityName> Database::objects() const {
  std::vector<EntityName> out;
  const auto section = impl_->findSection(SectionKind::objects);
  if (!section) return out;
  // A section's body can still list erased records, so they are filtered out here; the result
  // keeps the order of the section.
  for (const std::uint32_t id : impl_->sections[*section].body)
    if (!impl_->records[id].erased()) out.push_back(impl_->nameOf(id));
  return out;
}

bool Database::hasClass(std::string_view dxfName) const {
  const auto section = impl_->findSection(SectionKind::classes);
  if (!section) return false;
  for (const std::uint32_t id : impl_->sections[*section].body) {
    if (impl_->records[id].erased() || impl_->type(id) != "CLASS") continue;
    // The name is in the CLASS record's group 1. Blanks around it are trimmed, but upper and lower
    // case must match dxfName.
    const auto t = impl_->recordTags(id);
    if (const auto at = findTag(t, 1); at && trimBlanks(t[*at].value()) == dxfName) return true;
  }
  return false;
}

// Does not look for a CLASS of the same name; hasClass answers that. The record gets no handle
// from here.
bool Database::addClass(std::span<const Field> fields, std::string* error) {
  Impl& db = *impl_;
  for (const Field& f : fields)
    if (f.code == 0) return fail(error, "group code 0 inside a class");
  std::vector<Tag> tags{db.makeTag(0, "CLASS")};
  // The fields are turned into tags before ensureSection runs, so a refused list does not leave a
  // new, empty CLASSES section.
  if (!rewriteFields(db, {}, fields, tags, error)) return false;
  const auto section = EditAccess{db}.ensureSection(SectionKind::classes, "CLASSES");
  db.addRecord(tags, *section);
  return true;
}

} // namespace cadhost
