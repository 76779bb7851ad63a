/*
 * Builds the linked records that one raster image needs and takes them back when a step fails.
 * attachImage finds or makes the image dictionary and the raster variables under the root
 * dictionary, then the image's definition, then the image that points to it, and lastly adds the
 * reactor and the class rows. Two local lists carry the undo: the objects made so far and the
 * earlier fields of the dictionaries changed. The small helpers above it build fields and read or
 * extend dictionaries.
 */
#include "cadhost/commands/imageattach_objects.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace cadhost {
namespace {

constexpr const char* kImageDictionary = "ACAD_IMAGE_DICT";
constexpr const char* kImageVariables = "ACAD_IMAGE_VARS";

Field text(int code, std::string value) { return {code, std::move(value), true}; }
Field integer(int code, std::int64_t value) { return {code, value, true}; }
Field point(int code, Vector3 value) { return {code, value, true}; }
Field point2(int code, double x, double y) { return {code, Vector3{x, y, 0}, false}; } // x and y alone
Field ref(int code, const EntityName& name) { return {code, name, true}; }

// The IMAGEDEF's default size of one pixel in drawing units.
Field pixelSize(const ImageAttachment& a) {
  // Without axes a pixel is square, so the scale serves both ways. With axes each side is the
  // length of its vector: u = (0.3, 0.4, 0) gives 0.5.
  if (!a.axes) return point2(11, a.scale, a.scale);
  const auto length = [](const Vector3& w) { return std::hypot(w.x, w.y, w.z); };
  return point2(11, length(a.axes->u), length(a.axes->v));
}

// The entries (3 name, 350/360 object) of a DICTIONARY.
struct Entry {
  std::string name;
  std::optional<EntityName> object;
};

// Pairs each name with the first object reference that follows it. A reference before any name, or
// a second one for the same name, is passed over; a name with no reference stays with an empty
// object.
std::vector<Entry> entriesOf(const Database& db, const EntityName& dictionary) {
  std::vector<Entry> entries;
  for (const Field& f : db.fields(dictionary)) {
    if (f.code == 3) {
      if (const auto* name = std::get_if<std::string>(&f.value)) entries.push_back({*name, std::nullopt});
    } else if ((f.code == 350 || f.code == 360) && !entries.empty() && !entries.back().object) {
      if (const auto* object = std::get_if<EntityName>(&f.value)) entries.back().object = *object;
    }
  }
  return entries;
}

// An entry whose object is missing or no longer valid does not count as found, and the search goes
// on to later entries of the same name.
std::optional<EntityName> entryNamed(const Database& db, const EntityName& dictionary, std::string_view name) {
  for (const Entry& e : entriesOf(db, dictionary))
    if (e.name == name && e.object && db.isValid(*e.object)) return e.object;
  return std::nullopt;
}

// The first object of the OBJECTS section.
std::optional<EntityName> rootDictionary(const Database& db) {
  const std::vector<EntityName> objects = db.objects();
  if (objects.empty() || db.type(objects.front()) != "DICTIONARY") return std::nullopt;
  return objects.front();
}

// Writes the whole field list back with the new pair at its end, name directly before reference,
// as entriesOf expects. It does not look for a duplicate name; callers settle that first, and call
// keep so that the change can be undone.
bool addEntry(Database& db, const EntityName& dictionary, const std::string& name, const EntityName& object,
              std::string* error) {
  std::vector<Field> fields = db.fields(dictionary);
  fields.push_back(text(3, name));
  fields.push_back(ref(350, object));
  return db.modify(dictionary, fields, error);
}

// A soft-owned object of a dictionary: its reactors and its owner are that dictionary.
std::vector<Field> ownedBy(const char* type, const EntityName& owner, std::initializer_list<Field> rest) {
  // The two owner references differ by place: the one inside the braces is the reactor, the one
  // after them is the owner. The caller's own fields must follow this head, beginning with the
  // subclass marker.
  std::vector<Field> fields{text(0, type), text(102, "{ACAD_REACTORS"), ref(330, owner), text(102, "}"),
                            ref(330, owner)};
  fields.insert(fields.end(), rest);
  return fields;
}

struct ClassRow {
  const char* dxfName;
  const char* className;
  int proxyFlags;
  bool entity;
};
constexpr ClassRow kImageClasses[] = {
    {"IMAGE", "AcDbRasterImage", 127, true},
    {"IMAGEDEF", "AcDbRasterImageDef", 0, false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", 0, false},
};

bool addClasses(Database& db, std::string* error) {
  // Version codes have the same length, so comparing them as strings orders them by number:
  // "AC1015" is below "AC1018".
  const bool instanceCount = db.version() >= "AC1018"; // group 91 from R2004 on
  for (const ClassRow& row : kImageClasses) {
    // A class the drawing already has is left as it is, so a second attach adds no duplicate rows.
    if (db.hasClass(row.dxfName)) continue;
    std::vector<Field> fields{text(1, row.dxfName), text(2, row.className), text(3, "ISM"),
                              integer(90, row.proxyFlags)};
    if (instanceCount) fields.push_back(integer(91, 0));
    fields.push_back(integer(280, 0));
    fields.push_back(integer(281, row.entity ? 1 : 0));
    if (!db.addClass(fields, error)) return false;
  }
  return true;
}

// An entry name for the dictionary: the file's stem, made unique.
std::string entryName(const Database& db, const EntityName& dictionary, const std::string& fileName) {
  std::string stem = std::filesystem::path(fileName).stem().string();
  if (stem.empty()) stem = "image";
  const auto entries = entriesOf(db, dictionary);
  const auto taken = [&](const std::string& name) {
    for (const Entry& e : entries)
      if (e.name == name) return true;
    return false;
  };
  std::string name = stem;
  for (int n = 1; taken(name); ++n) name = stem + "_" + std::to_string(n);
  return name;
}

} // namespace

// The command asks this before it prompts for anything, and attachImage asks again before it
// changes anything.
std::optional<std::string> imageAttachRefusal(const Database& db) {
  const std::string version = db.version();
  if (version < "AC1014")
    return "Raster images need a drawing of R14 (AC1014) or later; this drawing is " + version + ".";
  if (!rootDictionary(db)) return std::string("The drawing has no root dictionary in its OBJECTS section.");
  return std::nullopt;
}

AttachResult attachImage(Database& db, const ImageAttachment& a) {
  AttachResult result;
  if (const auto refusal = imageAttachRefusal(db)) {
    result.error = *refusal;
    return result;
  }
  // Can be dereferenced untested, because the refusal check above has just found a root
  // dictionary.
  const EntityName root = *rootDictionary(db);
  std::vector<EntityName> made; // erased again, newest first, if a later step fails
  // Enough by itself only while no existing record has been changed. Going newest first erases the
  // image before the definition it points to.
  const auto fail = [&](std::string error) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) db.erase(*it);
    result.error = std::move(error);
    return result;
  };
  // The changes to existing records, to be undone on failure.
  struct Saved {
    EntityName name;
    std::vector<Field> fields;
  };
  std::vector<Saved> saved;
  // Must be called before a record is modified. Only the first state is saved: the root dictionary
  // may gain two entries in one attach, and a second save would bring back the first of them on
  // undo.
  const auto keep = [&](const EntityName& name) {
    for (const Saved& s : saved)
      if (s.name == name) return;
    saved.push_back({name, db.fields(name)});
  };
  // Dictionaries get their old fields back before the new objects are erased, so no restored entry
  // points to an erased object.
  const auto failRestoring = [&](std::string error) {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) db.modify(it->name, it->fields);
    return fail(std::move(error));
  };
  std::string error;

  std::optional<EntityName> dictionary = entryNamed(db, root, kImageDictionary);
  if (!dictionary) {
    dictionary = db.makeObject(ownedBy("DICTIONARY", root, {text(100, "AcDbDictionary"), integer(281, 1)}), &error);
    if (!dictionary) return fail("the image dictionary cannot be made: " + error);
    made.push_back(*dictionary);
    keep(root);
    if (!addEntry(db, root, kImageDictionary, *dictionary, &error)) return failRestoring(error);
  }
  // The variables object hangs directly from the root and serves the whole drawing, so it is made
  // only when no valid one is there.
  if (!entryNamed(db, root, kImageVariables)) {
    const auto variables = db.makeObject(
        ownedBy("RASTERVARIABLES", root,
                {text(100, "AcDbRasterVariables"), integer(90, 0), integer(70, 1), integer(71, 1), integer(72, 0)}),
        &error);
    if (!variables) return failRestoring("the raster variables cannot be made: " + error);
    made.push_back(*variables);
    keep(root);
    if (!addEntry(db, root, kImageVariables, *variables, &error)) return failRestoring(error);
  }

  // One IMAGEDEF per file: a second image of the same file joins its reactor list. A file whose
  // size changed since gets a definition of its own.
  std::optional<EntityName> definition;
  const Vector3 size{double(a.width), double(a.height), 0};
  for (const Entry& e : entriesOf(db, *dictionary)) {
    if (!e.object || db.type(*e.object) != "IMAGEDEF") continue;
    const auto file = db.field(*e.object, 1);
    const auto pixels = db.field(*e.object, 10);
    const auto* name = file ? std::get_if<std::string>(&*file) : nullptr;
    const auto* extent = pixels ? std::get_if<Vector3>(&*pixels) : nullptr;
    // Path and pixel size must both match exactly; the same file under another path gets its own
    // definition. The loop does not stop at a match, so the last one wins.
    if (name && *name == a.fileName && extent && extent->x == size.x && extent->y == size.y) definition = e.object;
  }
  if (!definition) {
    definition = db.makeObject(ownedBy("IMAGEDEF", *dictionary,
                                    {text(100, "AcDbRasterImageDef"), integer(90, 0), text(1, a.fileName),
                                     point2(10, a.width, a.height), pixelSize(a),
                                     integer(280, 1), integer(281, 0)}),
                            &error);
    if (!definition) return failRestoring("the image definition cannot be made: " + error);
    made.push_back(*definition);
    // Saved even if this call made the dictionary; it is then restored and erased like the rest.
    keep(*dictionary);
    if (!addEntry(db, *dictionary, entryName(db, *dictionary, a.fileName), *definition, &error))
      return failRestoring(error);
  }

  // u is one pixel step along the bottom edge, and v is u turned a quarter counter-clockwise.
  // Scale 2 and a rotation of 90 degrees give u = (0, 2, 0) and v = (-2, 0, 0), up to rounding.
  const Vector3 u = a.axes ? a.axes->u : Vector3{a.scale * std::cos(a.rotation), a.scale * std::sin(a.rotation), 0};
  const Vector3 v = a.axes ? a.axes->v : Vector3{-a.scale * std::sin(a.rotation), a.scale * std::cos(a.rotation), 0};
  // Whole numbers are pixel centres in the clip corners, so the rectangle reaches half a pixel
  // beyond them to cover the full image: 640 x 480 runs from (-0.5, -0.5) to (639.5, 479.5). The
  // 91 count must match the number of 14 points.
  const std::vector<Field> imageFields{
      text(0, "IMAGE"),        text(100, "AcDbRasterImage"), integer(90, 0),
      point(10, a.insertion),  point(11, u),                 point(12, v),
      point2(13, a.width, a.height),                         ref(340, *definition),
      integer(70, 3),          integer(280, 0),              integer(281, 50),
      integer(282, 50),        integer(283, 0),              integer(71, 1),
      integer(91, 2),          point2(14, -0.5, -0.5),       point2(14, a.width - 0.5, a.height - 0.5),
  };
  const auto image = db.makeEntity(imageFields, &error);
  if (!image) return failRestoring("the image cannot be made: " + error);
  made.push_back(*image);

  // Needs the finished image, and runs for a shared definition as well as for a new one.
  if (!db.addImageReactor(*image)) return failRestoring("the image reactor cannot be made");

  if (!addClasses(db, &error)) return failRestoring("the CLASSES entries cannot be made: " + error);
  // Set only after the last step, so callers can take an empty image as failure and read the
  // error.
  result.image = image;
  return result;
}

} // namespace cadhost
