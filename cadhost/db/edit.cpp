// Changes to objects: modify, make, erase and copy, with IMAGE reactors kept consistent.
#include <algorithm>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/fields.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

namespace {

// Returns false so that a function with a bool result can refuse in one statement, "return
// fail(...)". Functions that return an optional call it for the message alone and then return
// nullopt themselves. A null error pointer drops the text.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Gives nullopt where the text is no handle. An empty optional never equals a number, so comparing
// the result directly with a handle, as removeReactor does, passes over unreadable tags.
std::optional<std::uint64_t> handleValue(const Tag& tag) { return parseHandle(tag.value()); }

// Index of the first tag with this code after the 0 tag.
std::optional<std::size_t> findTag(std::span<const Tag> t, int code, std::size_t from = 1) {
  // The index counts from the start of the whole span, 0 tag included, so it can be used on the
  // same list as it stands. Tags inside 102 groups are found too: a search for 330 may hit a
  // reactor before the owner unless the groups were taken out first.
  for (std::size_t i = from; i < t.size(); ++i)
    if (t[i].code == code) return i;
  return std::nullopt;
}

// The record a handle-reference tag names, if it is live.
std::optional<std::uint32_t> referenced(const Database::Impl& db, const Tag& tag) {
  // Every failure on the way (no handle in the text, a handle not in the index, an erased record)
  // ends in nullopt, so callers treat a dangling reference like a missing one.
  const auto h = handleValue(tag);
  if (!h) return std::nullopt;
  const auto found = db.byHandle.find(*h);
  if (found == db.byHandle.end()) return std::nullopt;
  const Record& r = db.records[found->second];
  // Erasing only sets a flag and leaves the handle in byHandle, so finding the handle there does
  // not yet prove that the object is live.
  if (r.erased() || (r.flags & Record::kHasHandle) == 0) return std::nullopt;
  return found->second;
}

bool isStructuralType(std::string_view type) {
  // These records frame sections, tables and blocks or follow a parent entity. One made on its own
  // at the end of a section would break that framing, so makeEntity and makeObject refuse them.
  // The comparison is exact and expects upper case.
  static constexpr std::string_view kTypes[] = {"SECTION", "ENDSEC", "EOF",    "BLOCK",  "ENDBLK",
                                                "TABLE",   "ENDTAB", "VERTEX", "SEQEND", "ATTRIB"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// Removes 102 {NAME ... 102 } groups from a tag list.
std::vector<Tag> withoutGroups(std::span<const Tag> t) {
  // For 5 2A, 102 {ACAD_REACTORS, 330 1F, 102 }, 330 1B the result is 5 2A, 330 1B: the first 330
  // left is then the owner, which copy relies on for sub-entities.
  std::vector<Tag> out;
  out.reserve(t.size());
  bool inGroup = false;
  for (const Tag& tag : t) {
    if (tag.code == 102) {
      const std::string_view v = trimBlanks(tag.value());
      if (!v.empty() && v.front() == '{') inGroup = true;
      else if (v == "}") inGroup = false;
      // The 102 tags themselves are dropped whether they open or close a group. Groups are not
      // counted as nested: the first "}" ends the skipping, and a group that is never closed takes
      // the rest of the list with it.
      continue;
    }
    if (!inGroup) out.push_back(tag);
  }
  return out;
}

// The sub-entities that follow a POLYLINE or an INSERT: its vertices or attributes and their
// SEQEND. They belong to it and go where it goes.
std::vector<std::uint32_t> followersOf(const Database::Impl& db, std::uint32_t id) {
  std::vector<std::uint32_t> out;
  const std::string_view type = db.type(id);
  // The view returned by type() is compared at once; any other type owns no following records and
  // gives an empty list.
  if (type != "POLYLINE" && type != "INSERT") return out;
  const Record& r = db.records[id];
  const auto& body = db.sections[r.section].body;
  // Ownership is read from the order in the section body alone: the run of sub-entities right
  // behind the parent. It ends after the first SEQEND or before the first record of another type,
  // so an INSERT without attributes gets none. Erased sub-entities are listed too, and callers
  // have to expect them.
  for (std::uint32_t p = r.position + 1; p < body.size(); ++p) {
    const std::string_view sub = db.type(body[p]);
    if (sub != "VERTEX" && sub != "ATTRIB" && sub != "SEQEND") break;
    out.push_back(body[p]);
    if (sub == "SEQEND") break;
  }
  return out;
}

} // namespace

// Helpers that need the inside of the database.
struct EditAccess {
  // The helper keeps nothing but this reference, so it can be made afresh for a single call. The
  // Impl must outlive it.
  Database::Impl& db;

  // Gives the index of the section, making an empty one if there is none. An insertion raises the
  // index of each section at or behind it by one, so an index read before such a call may no
  // longer fit; callers fetch it right before addRecord.
  std::optional<std::uint32_t> ensureSection(SectionKind kind, std::string_view name) {
    if (const auto s = db.findSection(kind)) return s;
    // After the last known section that comes before it, so the known ones stay in order.
    std::uint32_t at = 0;
    // Relies on the enumerators of SectionKind standing in file order. With HEADER, TABLES and
    // ENTITIES present, asking for CLASSES gives at = 1: HEADER sorts before it, TABLES does not.
    // Sections of an unknown kind do not move the place.
    for (std::uint32_t i = 0; i < db.sections.size(); ++i) {
      const SectionKind k = sectionKind(db.sections[i].name);
      if (k != SectionKind::other && k < kind) at = i + 1;
    }
    // Each record holds the index of its section, so all those behind the gap move up by one
    // before the new section goes in. Structure records are left out here because the next loop
    // moves the heads and ends of the sections, and others such as EOF belong to none.
    for (Record& r : db.records)
      if (r.section >= at && (r.flags & Record::kStructure) == 0) ++r.section;
    for (std::uint32_t s = at; s < db.sections.size(); ++s) {
      db.records[db.sections[s].head].section++;
      db.records[db.sections[s].end].section++;
    }
    Section section;
    section.name = std::string(name);
    // Appends the tags to the pool and a record that covers them. The record is in no section's
    // body, only in the section's head or end field. The tags given must not lie in db.tags
    // itself, since the insertion may move that memory.
    const auto addStructure = [&](std::span<const Tag> t) {
      Record r;
      r.first = static_cast<std::uint32_t>(db.tags.size());
      r.count = static_cast<std::uint32_t>(t.size());
      r.flags = Record::kStructure;
      r.section = at;
      db.tags.insert(db.tags.end(), t.begin(), t.end());
      db.records.push_back(r);
      return static_cast<std::uint32_t>(db.records.size() - 1);
    };
    const Tag head[] = {db.makeTag(0, "SECTION"), db.makeTag(2, name)};
    const Tag end[] = {db.makeTag(0, "ENDSEC")};
    section.head = addStructure(head);
    section.end = addStructure(end);
    // Inserted last, since the loops above still count with the old indexes.
    db.sections.insert(db.sections.begin() + at, std::move(section));
    db.modified = true;
    return at;
  }

  // The handle of the block record of model space (or paper space).
  std::optional<std::uint64_t> spaceOwner(bool paper) const {
    // Without a TABLES section or a matching record there is no owner to name, and makeEntity then
    // leaves the 330 tag out.
    const auto tables = db.findSection(SectionKind::tables);
    if (!tables) return std::nullopt;
    // The whole name has to match, apart from case: "*MODEL_SPACE" is accepted, while the block of
    // a further layout such as "*Paper_Space0" is not.
    const std::string_view wanted = paper ? "*Paper_Space" : "*Model_Space";
    for (const std::uint32_t id : db.sections[*tables].body) {
      if (db.records[id].erased() || db.type(id) != "BLOCK_RECORD") continue;
      const auto t = db.recordTags(id);
      const auto name = findTag(t, 2);
      if (name && equalsNoCase(trimBlanks(t[*name].value()), wanted) &&
          (db.records[id].flags & Record::kHasHandle) != 0)
        return db.records[id].handle;
    }
    return std::nullopt;
  }

  // Takes a reactor's handle out of (or puts it into) an IMAGEDEF's reactor list.
  void removeReactor(std::uint32_t imageDef, std::uint64_t reactor) {
    // The tags are copied to a list of their own and put back with replaceTags, because the span
    // points into the pool that replaceTags changes.
    const auto t = db.recordTags(imageDef);
    std::vector<Tag> out;
    out.reserve(t.size());
    bool inReactors = false;
    bool changed = false;
    for (const Tag& tag : t) {
      // Each 102 tag sets the state anew: the opening of the reactor group turns it on, its "}" or
      // the opening of another group turns it off. So a 330 outside the group, the owner, stays
      // even if it holds the same handle.
      if (tag.code == 102) inReactors = trimBlanks(tag.value()) == "{ACAD_REACTORS";
      if (inReactors && tag.code == 330 && handleValue(tag) == reactor) {
        changed = true;
        continue;
      }
      out.push_back(tag);
    }
    // A definition that does not name the reactor keeps its tags untouched. When the last reactor
    // goes, the empty group stays in the record.
    if (changed) db.replaceTags(imageDef, out);
  }

  // Adds the handle at the end of an existing reactor group, or makes the group. It does not look
  // whether the handle is listed already, so call it once per reactor.
  void addReactor(std::uint32_t imageDef, std::uint64_t reactor) {
    const auto t = db.recordTags(imageDef);
    std::vector<Tag> out(t.begin(), t.end());
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (out[i].code != 102 || trimBlanks(out[i].value()) != "{ACAD_REACTORS") continue;
      std::size_t close = i + 1;
      while (close < out.size() && !(out[close].code == 102 && trimBlanks(out[close].value()) == "}")) ++close;
      // The new tag goes in front of the closing "}", behind the reactors already there. If the
      // group has no end, close is the size of the list and the tag is appended.
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(close), db.makeTag(330, formatHandle(reactor)));
      db.replaceTags(imageDef, out);
      return;
    }
    // A new group follows the handle: with 5 at index 1 it starts at index 2. A record without a 5
    // gives 0 + 1, right behind its 0 tag.
    const std::size_t at = findTag(out, 5).value_or(0) + 1;
    const Tag group[] = {db.makeTag(102, "{ACAD_REACTORS"), db.makeTag(330, formatHandle(reactor)), db.makeTag(102, "}")};
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), std::begin(group), std::end(group));
    db.replaceTags(imageDef, out);
  }

  // The type is checked as well as the reference, so a 340 that names some other live object
  // counts as no definition and no reactor list is written into it.
  std::optional<std::uint32_t> imageDefOf(std::uint32_t image) const {
    const auto t = db.recordTags(image);
    const auto def = findTag(t, 340);
    if (!def) return std::nullopt;
    const auto id = referenced(db, t[*def]);
    if (!id || db.type(*id) != "IMAGEDEF") return std::nullopt;
    return id;
  }

  // A new IMAGEDEF_REACTOR for an image, at the end of the OBJECTS section; its handle.
  std::uint64_t makeReactor(std::uint64_t image) {
    // Makes one side of the link only: the reactor names the image. The caller has to put the
    // returned handle into the image's 360 and into the IMAGEDEF's list with addReactor.
    const auto objects = ensureSection(SectionKind::objects, "OBJECTS");
    const std::uint64_t handle = db.takeHandle();
    const std::string imageHandle = formatHandle(image);
    const Tag t[] = {db.makeTag(0, "IMAGEDEF_REACTOR"), db.makeTag(5, formatHandle(handle)),
                     db.makeTag(330, imageHandle), db.makeTag(100, "AcDbRasterImageDefReactor"),
                     db.makeTag(90, "2"), db.makeTag(330, imageHandle)};
    db.addRecord(t, *objects);
    return handle;
  }

  // Erases a record and what it hard-owns (360), without recursion.
  void eraseTree(std::uint32_t root) {
    // A list of pending ids takes the place of recursion, so a long chain of owners cannot exhaust
    // the stack.
    std::vector<std::uint32_t> pending{root};
    while (!pending.empty()) {
      const std::uint32_t id = pending.back();
      pending.pop_back();
      // This reference stays valid through the pass because nothing below adds a record;
      // removeReactor only replaces tags.
      Record& r = db.records[id];
      // A record reached a second time is already marked and is skipped, so objects that own each
      // other in a ring do not keep the loop going.
      if (r.erased() || (r.flags & Record::kStructure) != 0) continue;
      // A reactor leaves the lists of the image definitions that name it, however it goes.
      if (db.type(id) == "IMAGEDEF_REACTOR" && (r.flags & Record::kHasHandle) != 0)
        if (const auto objects = db.findSection(SectionKind::objects))
          for (const std::uint32_t def : db.sections[*objects].body)
            if (!db.records[def].erased() && db.type(def) == "IMAGEDEF") removeReactor(def, r.handle);
      // Only the flag is set. The record, its tags and its place in the section body remain, which
      // is why every walk over a body has to test erased().
      db.records[id].flags |= Record::kErased;
      db.modified = true;
      // Only objects go with their owner; a hard-owner reference to anything else is not followed.
      for (const Tag& tag : db.recordTags(id))
        if (tag.code >= 360 && tag.code <= 369)
          if (const auto owned = referenced(db, tag);
              owned && sectionKind(db.sections[db.records[*owned].section].name) == SectionKind::objects)
            pending.push_back(*owned);
    }
  }
};

bool Database::modify(const EntityName& name, std::span<const Field> fields, std::string* error) {
  const auto id = impl_->idOf(name);
  if (!id) return fail(error, "no such object");
  const auto old = impl_->recordTags(*id);
  std::vector<Field> list(fields.begin(), fields.end());
  for (Field& f : list) {
    // All fields are checked before any tag is written, so a refusal leaves the record as it was.
    if (f.code == 0) return fail(error, "group code 0 inside an object");
    // The handle stays what it is.
    if ((f.code == 5 || f.code == 105) && (impl_->records[*id].flags & Record::kHasHandle) != 0 &&
        std::holds_alternative<std::string>(f.value))
      if (parseHandle(std::get<std::string>(f.value)) != impl_->records[*id].handle)
        return fail(error, "the handle of an object cannot be changed");
  }
  // The 0 tag is kept as read, so the type cannot change here; rewriteFields adds the tags for the
  // fields behind it and gets the old ones to reuse their texts.
  std::vector<Tag> updated{old[0]};
  if (!rewriteFields(*impl_, old.subspan(1), list, updated, error)) return false;
  // Comparing addresses is enough, because a value that did not change keeps its original text in
  // memory. If all tags point where they did, the record is left alone.
  bool same = updated.size() == old.size();
  for (std::size_t i = 0; same && i < old.size(); ++i)
    same = updated[i].valueData == old[i].valueData && updated[i].valueSize == old[i].valueSize;
  if (!same) impl_->replaceTags(*id, updated);
  return true;
}

bool Database::setField(const EntityName& name, const Field& field, std::string* error) {
  // Checked here because fields() gives an empty list for an invalid name, which would look like
  // an object without fields.
  if (!isValid(name)) return fail(error, "no such object");
  std::vector<Field> list = fields(name);
  const auto found = std::find_if(list.begin(), list.end(), [&](const Field& f) { return f.code == field.code; });
  if (found != list.end())
    *found = field;
  else
    list.push_back(field);
  // The whole list goes through modify, so its rules hold here too: a field with code 0 or another
  // handle is refused, and the other fields keep their text.
  return modify(name, list, error);
}

namespace {

// Common fields of every entity (subclass AcDbEntity).
bool isCommonCode(int code) {
  // makeEntity moves fields with these codes in front of the type's own ones, under AcDbEntity. A
  // code that is missing here ends up in the subclass of the type.
  static constexpr int kCodes[] = {67, 410, 8, 6, 62, 370, 48, 60, 420, 430, 440, 284, 347, 390};
  return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

struct SubclassLayout {
  // Upper case, as makeEntity turns the type to upper case before it looks here.
  std::string_view type;
  std::string_view first;
  std::string_view second; // a second subclass, for the codes below
  // Unused places hold 0. That matches no field, since makeEntity refuses code 0 inside the list.
  int secondCodes[3];
};

// Used only when the caller gives no 100 markers. An ARC with 10, 40, 50 and 51 becomes AcDbCircle
// with 10 and 40, then AcDbArc with 50 and 51.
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

} // namespace

std::optional<EntityName> Database::makeEntity(std::span<const Field> input, std::string* error) {
  Impl& db = *impl_;
  EditAccess edit{db};
  if (input.empty() || input[0].code != 0 || !std::holds_alternative<std::string>(input[0].value)) {
    fail(error, "the list does not begin with the entity type");
    return std::nullopt;
  }
  std::string type = std::get<std::string>(input[0].value);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can be as plain char.
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A blank or a line end in the type would damage the record's first line in the file, as a DXF
  // text is read line by line.
  if (type.empty() || isStructuralType(type) || type.find_first_of(" \r\n") != std::string::npos) {
    fail(error, "cannot make an entity of type " + type);
    return std::nullopt;
  }
  // Versions can be compared as texts because "AC" and four digits sort like the numbers. AC1009
  // has no subclass markers, so for it the 100 fields are dropped and no owner is written.
  const bool subclasses = version() > "AC1009";
  // What the host decides itself: handle, owner, reactors and extension dictionaries.
  std::vector<Field> fields;
  bool inGroup = false;
  for (const Field& f : input.subspan(1)) {
    if (f.code == 0) {
      fail(error, "group code 0 inside an entity");
      return std::nullopt;
    }
    if (f.code == 102) {
      const auto* v = std::get_if<std::string>(&f.value);
      // A 102 that begins with "{" starts a group and any other 102 ends it; what lies between is
      // left out along with the 102 fields.
      inGroup = v && !v->empty() && v->front() == '{';
      continue;
    }
    if (inGroup || f.code == 5 || f.code == 330 || (type == "IMAGE" && f.code == 360)) continue;
    if (!subclasses && f.code == 100) continue;
    fields.push_back(f);
  }
  if (type == "IMAGE") {
    std::optional<std::uint32_t> imageDef;
    if (version() < "AC1014") {
      fail(error, "this drawing is older than R14 and cannot hold images");
      return std::nullopt;
    }
    // The 340 has to be decoded to the name of a live IMAGEDEF. A handle given as text, or one
    // that names nothing, does not count, and the image is refused before anything changes.
    for (const Field& f : fields)
      if (f.code == 340)
        if (const auto* n = std::get_if<EntityName>(&f.value))
          if (const auto id = db.idOf(*n); id && db.type(*id) == "IMAGEDEF") imageDef = id;
    if (!imageDef) {
      fail(error, "an IMAGE needs its IMAGEDEF (340)");
      return std::nullopt;
    }
  }
  // Only an integer 67 equal to 1 means paper space. It decides which block record becomes the
  // owner.
  const bool paper = std::any_of(fields.begin(), fields.end(), [](const Field& f) {
    const auto* v = std::get_if<std::int64_t>(&f.value);
    return f.code == 67 && v && *v == 1;
  });

  if (!hasCode(fields, 8)) {
    const std::string layer = textVariable("$CLAYER").value_or("0");
    fields.insert(fields.begin(), Field{8, layer});
  }
  if (type == "TEXT") {
    // Each default is added only where its code is missing, so values from the caller win. The
    // header variables come first, then fixed values for a drawing without them.
    if (!hasCode(fields, 7)) fields.push_back(Field{7, textVariable("$TEXTSTYLE").value_or("STANDARD")});
    if (!hasCode(fields, 40)) fields.push_back(Field{40, realVariable("$TEXTSIZE").value_or(2.5)});
    if (!hasCode(fields, 1)) fields.push_back(Field{1, std::string()});
    if (!hasCode(fields, 10)) fields.push_back(Field{10, Vector3{}});
  }

  std::vector<Field> ordered;
  if (subclasses) {
    if (hasCode(fields, 100)) {
      // The caller gave the subclasses: keep its order after the common part.
      ordered.push_back(Field{100, std::string("AcDbEntity")});
      for (const Field& f : fields)
        if (isCommonCode(f.code)) ordered.push_back(f);
      // The caller's AcDbEntity marker is skipped since one was written above; otherwise the
      // record would hold it twice. Its other markers stay in front of the fields they introduce.
      for (const Field& f : fields) {
        const auto* marker = std::get_if<std::string>(&f.value);
        if (isCommonCode(f.code) || (f.code == 100 && marker && *marker == "AcDbEntity")) continue;
        ordered.push_back(f);
      }
    } else {
      ordered.push_back(Field{100, std::string("AcDbEntity")});
      for (const Field& f : fields)
        if (isCommonCode(f.code)) ordered.push_back(f);
      const auto layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                       [&](const SubclassLayout& l) { return l.type == type; });
      // Fields keep the caller's order within each of the two lists. A type that is not in
      // kLayouts gets all its own fields right behind the common ones, without a further marker.
      std::vector<Field> own, second;
      for (const Field& f : fields) {
        if (isCommonCode(f.code)) continue;
        const bool inSecond = layout != std::end(kLayouts) &&
                              std::find(std::begin(layout->secondCodes), std::end(layout->secondCodes), f.code) !=
                                  std::end(layout->secondCodes);
        (inSecond ? second : own).push_back(f);
      }
      if (type == "IMAGE") {
        const auto rank = [](int code) {
          const auto at = std::find(std::begin(kImageOrder), std::end(kImageOrder), code);
          return at - std::begin(kImageOrder);
        };
        // A code that is not in kImageOrder gets rank 16, the length of the table, and goes last.
        // The sort has to be stable: the repeated 14 tags are the points of the clip boundary, and
        // their order is its shape.
        std::stable_sort(own.begin(), own.end(), [&](const Field& a, const Field& b) { return rank(a.code) < rank(b.code); });
      }
      if (layout != std::end(kLayouts)) ordered.push_back(Field{100, std::string(layout->first)});
      ordered.insert(ordered.end(), own.begin(), own.end());
      if (layout != std::end(kLayouts) && !layout->second.empty()) {
        ordered.push_back(Field{100, std::string(layout->second)});
        ordered.insert(ordered.end(), second.begin(), second.end());
      }
    }
  } else {
    ordered = fields;
  }
  // Checked before anything changes, so that a refused list leaves $HANDSEED as it was.
  std::vector<Tag> body;
  if (!rewriteFields(db, {}, ordered, body, error)) return std::nullopt;
  std::vector<Tag> tags{db.makeTag(0, type)};
  const std::uint64_t handle = db.handles ? db.takeHandle() : 0;
  // A drawing without handles gets no 5 tag, and its $HANDSEED is not touched.
  if (db.handles) tags.push_back(db.makeTag(5, formatHandle(handle)));
  if (subclasses)
    if (const auto owner = edit.spaceOwner(paper)) tags.push_back(db.makeTag(330, formatHandle(*owner)));
  tags.insert(tags.end(), body.begin(), body.end());
  const auto entities = edit.ensureSection(SectionKind::entities, "ENTITIES");
  const std::uint32_t id = db.addRecord(tags, *entities);
  // addRecord is not told that this is an entity, so the flag is set here. Without it, erase and
  // copy would refuse the new record.
  db.records[id].flags |= Record::kGraphical;
  return db.nameOf(id);
}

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
      // A handle already in the index is not taken, even if its object was erased, because erased
      // records stay listed there. Such a handle, 0 or an unreadable one is passed over silently
      // and a new one is drawn.
      if (value && *value != 0 && !db.byHandle.contains(*value)) given = value;
      continue;
    }
    fields.push_back(f);
  }
  std::vector<Tag> body;
  // Rewritten before a handle is taken and before the section is made, so a refused list leaves no
  // trace.
  if (!rewriteFields(db, {}, fields, body, error)) return std::nullopt;
  std::vector<Tag> tags{db.makeTag(0, type)};
  const std::uint64_t handle = !db.handles ? 0 : given ? *given : db.takeHandle();
  if (db.handles) tags.push_back(db.makeTag(5, formatHandle(handle)));
  tags.insert(tags.end(), body.begin(), body.end());
  const auto objects = edit.ensureSection(SectionKind::objects, "OBJECTS");
  const std::uint32_t id = db.addRecord(tags, *objects);
  return db.nameOf(id);
}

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
  const std::uint64_t reactor = edit.makeReactor(db.records[*id].handle);
  // The tags are read again because makeReactor has added a record, which may have moved the pool
  // that t points into.
  std::vector<Tag> tags(db.recordTags(*id).begin(), db.recordTags(*id).end());
  if (const auto old = findTag(tags, 360)) {
    tags[*old] = db.makeTag(360, formatHandle(reactor));
  } else {
    // After the image's own fields up to 283, before the clip boundary.
    std::size_t at = tags.size();
    for (std::size_t i = 1; i < tags.size(); ++i)
      if (tags[i].code == 71 || tags[i].code == 91 || tags[i].code == 14) {
        at = i;
        break;
      }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), db.makeTag(360, formatHandle(reactor)));
  }
  db.replaceTags(*id, tags);
  edit.addReactor(*imageDef, reactor);
  // The handle is in the index because makeReactor added the reactor's record with its 5 tag; at()
  // would throw otherwise.
  return db.nameOf(db.byHandle.at(reactor));
}

std::vector<EntityName> Database::objects() const {
  std::vector<EntityName> out;
  const auto section = impl_->findSection(SectionKind::objects);
  if (!section) return out;
  for (const std::uint32_t id : impl_->sections[*section].body)
    if (!impl_->records[id].erased()) out.push_back(impl_->nameOf(id));
  return out;
}

bool Database::hasClass(std::string_view dxfName) const {
  const auto section = impl_->findSection(SectionKind::classes);
  if (!section) return false;
  for (const std::uint32_t id : impl_->sections[*section].body) {
    if (impl_->records[id].erased() || impl_->type(id) != "CLASS") continue;
    const auto t = impl_->recordTags(id);
    // The name is compared with its case, unlike the names of block records in spaceOwner.
    if (const auto at = findTag(t, 1); at && trimBlanks(t[*at].value()) == dxfName) return true;
  }
  return false;
}

bool Database::addClass(std::span<const Field> fields, std::string* error) {
  Impl& db = *impl_;
  for (const Field& f : fields)
    if (f.code == 0) return fail(error, "group code 0 inside a class");
  std::vector<Tag> tags{db.makeTag(0, "CLASS")};
  // The list already holds the 0 tag and the fields are added behind it. Whether the class is
  // listed already is not checked; ask hasClass first.
  if (!rewriteFields(db, {}, fields, tags, error)) return false;
  const auto section = EditAccess{db}.ensureSection(SectionKind::classes, "CLASSES");
  db.addRecord(tags, *section);
  return true;
}

bool Database::erase(const EntityName& name) {
  const auto id = impl_->idOf(name);
  if (!id) return false;
  const Record& r = impl_->records[*id];
  const bool object = sectionKind(impl_->sections[r.section].name) == SectionKind::objects;
  if ((r.flags & Record::kGraphical) == 0 && !object) return false;
  // Sub-entities are tied to their parent by position, not by a 360 reference, so eraseTree does
  // not reach them and each is erased by itself.
  const std::vector<std::uint32_t> subEntities = followersOf(*impl_, *id);
  EditAccess{*impl_}.eraseTree(*id);
  for (const std::uint32_t sub : subEntities) EditAccess{*impl_}.eraseTree(sub);
  return true;
}

std::optional<EntityName> Database::copy(const EntityName& name) {
  Impl& db = *impl_;
  EditAccess edit{db};
  const auto id = db.idOf(name);
  if (!id || (db.records[*id].flags & Record::kGraphical) == 0) return std::nullopt;
  // Kept by value: adding records below can move db.records, and a reference into it would then
  // dangle.
  const Record original = db.records[*id];
  // The groups name the original's reactors and extension dictionary, which do not belong to the
  // copy.
  std::vector<Tag> tags = withoutGroups(db.recordTags(*id));
  const bool image = db.type(*id) == "IMAGE";
  const auto imageDef = image ? edit.imageDefOf(*id) : std::nullopt;
  const std::uint64_t handle = db.handles ? db.takeHandle() : 0;
  if (db.handles) {
    if (const auto at = findTag(tags, 5))
      tags[*at] = db.makeTag(5, formatHandle(handle));
    else
      tags.insert(tags.begin() + 1, db.makeTag(5, formatHandle(handle)));
  }
  if (image && imageDef) {
    const std::uint64_t reactor = edit.makeReactor(handle);
    if (const auto at = findTag(tags, 360)) tags[*at] = db.makeTag(360, formatHandle(reactor));
    edit.addReactor(*imageDef, reactor);
  } else if (image) {
    // An image whose definition is gone keeps no reactor it does not own.
    if (const auto at = findTag(tags, 360)) tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(*at));
  }
  // The copy comes last in its space: at the end of the entities, or before its block's ENDBLK.
  std::optional<std::uint32_t> position;
  // The first ENDBLK behind the original closes its own block, since blocks are not nested. For an
  // entity outside a block, position stays empty and the copy goes to the end of the section.
  if (original.block != 0) {
    const auto& body = db.sections[original.section].body;
    for (std::uint32_t p = original.position + 1; p < body.size(); ++p)
      if (db.type(body[p]) == "ENDBLK") {
        position = p;
        break;
      }
  }
  const std::vector<std::uint32_t> subEntities = followersOf(db, *id);
  const std::uint32_t copyId = db.addRecord(tags, original.section, position);
  db.records[copyId].flags |= Record::kGraphical;
  db.records[copyId].block = original.block;
  // Vertices, attributes and their SEQEND go with the copy, owned by it.
  std::uint32_t next = db.records[copyId].position + 1;
  // Each copied sub-entity is inserted directly behind the one before, as followersOf finds them
  // by position: a copy at position 40 with two vertices and a SEQEND takes 41, 42 and 43. The ids
  // in the list stay right although positions shift.
  for (const std::uint32_t sub : subEntities) {
    if (db.records[sub].erased()) continue;
    std::vector<Tag> subTags = withoutGroups(db.recordTags(sub));
    if (db.handles) {
      const std::string subHandle = formatHandle(db.takeHandle());
      if (const auto at = findTag(subTags, 5))
        subTags[*at] = db.makeTag(5, subHandle);
      else
        subTags.insert(subTags.begin() + 1, db.makeTag(5, subHandle));
      // Only an owner that was the original is redirected to the copy; a 330 that names something
      // else is kept.
      if (const auto owner = findTag(subTags, 330); owner && handleValue(subTags[*owner]) == original.handle)
        subTags[*owner] = db.makeTag(330, formatHandle(handle));
    }
    const std::uint32_t subCopy = db.addRecord(subTags, original.section, next++);
    db.records[subCopy].block = original.block;
  }
  return db.nameOf(copyId);
}

} // namespace cadhost
