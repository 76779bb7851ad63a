// The drawing database: every object of a DXF drawing kept as its ordered record of tags, so that
// whatever cadhost does not interpret is written back as it was read. Typed views (views.h) read
// and write these tags; nothing keeps a second copy of the data.
#pragma once

#include <array>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "cadhost/dxf/group_codes.h"
#include "cadhost/dxf/tag.h"

namespace cadhost {

// The name of an object while its drawing is open, as it goes into an ads_name. It is never
// reused for another object, and a stale or forged name is refused by every function below.
using EntityName = std::array<std::int64_t, 2>;

struct Vector3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Vector3&) const = default;
};

// A reference from a handle-reference tag (320-369, 390-399, 480-481) to a handle that names no
// object of the drawing: kept as it is.
struct UnresolvedHandle {
  std::uint64_t handle = 0;
  bool operator==(const UnresolvedHandle&) const = default;
};

// A decoded value. Texts are UTF-8; points fold 1n/2n/3n; handle references become entity names.
using FieldValue = std::variant<std::string, double, std::int64_t, Vector3, EntityName, UnresolvedHandle>;

struct Field {
  int code = 0;
  FieldValue value;
  bool hasZ = true; // for points: false where the file gave x and y only
};

// A decoded value as a visitor of the fields sees it: a text is a view, into the tag itself where
// the file's text reads the same in UTF-8 (most do), else into a buffer that lives for the visit.
using FieldValueView = std::variant<std::string_view, double, std::int64_t, Vector3, EntityName, UnresolvedHandle>;

struct FieldView {
  int code = 0;
  FieldValueView value;
  bool hasZ = true;
};

// A value of one of the two variants as the other: a text owned or viewed, the rest as it is.
template <typename To, typename From>
To convertedValue(const From& value) {
  return std::visit(
      [](const auto& v) -> To {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string_view>)
          return To(std::in_place_type<std::string>, v);
        else if constexpr (std::is_same_v<T, std::string>)
          return To(std::in_place_type<std::string_view>, v);
        else
          return To(v);
      },
      value);
}
inline FieldView viewOf(const Field& field) {
  return {field.code, convertedValue<FieldValueView>(field.value), field.hasZ};
}
inline Field fieldOf(const FieldView& view) {
  return {view.code, convertedValue<FieldValue>(view.value), view.hasZ};
}

struct Extents {
  Vector3 min, max;
  bool empty = true;
};

struct Space {
  bool paper = false;
  std::string layout; // "Model", or the layout's name (UTF-8)
};

struct Layer {
  std::string name; // UTF-8
  int flags = 0;    // 1 frozen, 4 locked
  int colour = 7;   // 62: colour index, negative while the layer is off
  bool frozen() const { return (flags & 1) != 0; }
  bool locked() const { return (flags & 4) != 0; }
  bool off() const { return colour < 0; }
};

class Database;
class SpatialIndex;

// What a copy of many made: per original its copy, or none. Held as record numbers, 4 bytes an
// original: a copy of everything keeps one per entity while the drawing doubles.
class CopyResults {
public:
  std::size_t size() const { return ids_.size(); }
  bool empty() const { return ids_.empty(); }
  std::optional<EntityName> operator[](std::size_t i) const;
  std::optional<EntityName> front() const { return (*this)[0]; }
  std::size_t copied() const; // how many have a copy
  // The originals without a copy, in their order.
  const std::vector<EntityName>& notCopied() const { return notCopied_; }

private:
  friend class Database;
  static constexpr std::uint32_t kNone = ~0u;
  std::vector<std::uint32_t> ids_;
  std::vector<EntityName> notCopied_;
  std::uint32_t serial_ = 0;
};

struct LoadResult {
  std::unique_ptr<Database> drawing; // null on failure
  std::string error;                 // "FILE, line N: what was wrong", empty on success
  std::string notice;                // on success, one line on what was unusual but accepted, or empty
};

class Database {
public:
  // Reads a DXF file. On failure the message names the file, the line and what was wrong.
  static LoadResult load(const std::filesystem::path& file);
  // Reads DXF text held in memory; fileName only names it in messages.
  static LoadResult parse(std::string contents, std::string_view fileName);
  // A new empty drawing (R2018, AC1032) for a program started without one.
  static std::unique_ptr<Database> createEmpty();

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Writes the drawing atomically: a temporary file beside the target, then a rename. Returns an
  // error message naming the file, empty on success; on failure the old file stays whole. A
  // write-protected file is refused unless replaceWriteProtected (see save_target.h).
  std::string save(const std::filesystem::path& file, bool replaceWriteProtected = false) const;
  // The DXF text as save writes it.
  std::string serialize() const;

  std::string version() const;       // $ACADVER, "AC1009" ... "AC1032"
  bool unicodeFile() const;          // AC1021 on: strings are UTF-8
  bool hasHandles() const;           // false for an R12 file without handles

  // Objects.
  bool isValid(const EntityName& name) const; // a live (not erased) object of this drawing
  std::string_view type(const EntityName& name) const; // "LINE", "IMAGE", ...; empty if invalid
  std::string handle(const EntityName& name) const;    // upper-case hex, empty if invalid
  std::optional<EntityName> byHandle(std::string_view hexHandle) const;
  std::optional<EntityName> byHandle(std::uint64_t handle) const;
  // The record's tags after its 0 tag, in file order; empty if invalid. Valid until the next change.
  std::span<const Tag> tags(const EntityName& name) const;
  // The same, decoded (what acdbEntGet hands out, but with UTF-8 texts).
  std::vector<Field> fields(const EntityName& name) const;
  // The same fields handed one by one to visit(const FieldView&), without building the list.
  template <typename Visit>
  void visitFields(const EntityName& name, Visit&& visit) const {
    visitFieldsWith(
        name,
        [](void* context, const FieldView& field) { (*static_cast<std::remove_reference_t<Visit>*>(context))(field); },
        &visit);
  }
  // First decoded field with this code.
  std::optional<FieldValue> field(const EntityName& name, int code) const;

  // Graphical entities of model space and of every paper-space layout in database order (never
  // block contents, sub-entities or non-graphical objects): what "_X", "ALL", window selections
  // and acdbEntNext walk. Database order is draw order: later ones are drawn over earlier ones.
  std::vector<EntityName> entities() const;
  std::optional<EntityName> firstEntity() const;
  std::optional<EntityName> nextEntity(const EntityName& after) const;
  std::optional<EntityName> lastEntity() const;
  bool isGraphical(const EntityName& name) const; // one of the entities above
  Space space(const EntityName& name) const;
  // What space(name).paper says, without making the layout's name: cheap enough for every entity.
  bool isInPaperSpace(const EntityName& name) const;
  // entities() in pieces, for threads that each walk one: the count of places the walk passes,
  // and the entities at places [from, to) added to out, in the same order.
  std::size_t entityPlaces() const;
  void entitiesAt(std::size_t from, std::size_t to, std::vector<EntityName>& out) const;
  std::string layerOf(const EntityName& name) const; // UTF-8; "0" when the entity names none

  // Changes. Each returns false (or nullopt) and changes nothing when refused; error, if given,
  // says why.
  // Replaces the record's fields after its 0 tag by these; values equal to what fields() gives
  // keep their original text, only changed values are written anew.
  bool modify(const EntityName& name, std::span<const Field> fields, std::string* error = nullptr);
  // Sets the first field with this code (appends it when the record has none).
  bool setField(const EntityName& name, const Field& field, std::string* error = nullptr);
  // Makes an entity from fields whose first is (0, type), with the host's defaults for what is
  // missing (handle from $HANDSEED, layer $CLAYER, owner model space, subclass markers, for TEXT
  // the style $TEXTSTYLE). It lands at the end of the entities. A given handle (5), owner (330)
  // and 102 groups are replaced by the host's own. An IMAGE needs a live IMAGEDEF in 340; it gets
  // no reactor here (see addImageReactor).
  std::optional<EntityName> makeEntity(std::span<const Field> fields, std::string* error = nullptr);
  // Gives an IMAGE that has none (no live 360) an IMAGEDEF_REACTOR of its own, which joins its
  // IMAGEDEF's reactor list; the reactor's name. An IMAGE that has one keeps it.
  std::optional<EntityName> addImageReactor(const EntityName& image);
  // Makes a non-graphical object at the end of the OBJECTS section (e.g. an IMAGEDEF); the
  // handle is the one given in 5 if it is free, else one from $HANDSEED; no owner is added.
  std::optional<EntityName> makeObject(std::span<const Field> fields, std::string* error = nullptr);
  // The non-graphical objects of the OBJECTS section in order (the root dictionary first).
  std::vector<EntityName> objects() const;

  // CLASSES: whether a class of this DXF name (1) is listed; adds one (its fields after 0 CLASS)
  // at the end of the section.
  bool hasClass(std::string_view dxfName) const;
  bool addClass(std::span<const Field> fields, std::string* error = nullptr);
  // Erases a graphical entity (with its vertices or attributes) or an object of the OBJECTS
  // section, and what it owns: its extension dictionary and the objects reached from there
  // through 350/360, an IMAGE's reactor. Nothing is left naming it: it leaves the reactor lists
  // of what it depended on, GROUPs, a SORTENTSTABLE, an IMAGEDEF's list and its dictionary, and a
  // HATCH loses it as a source boundary. Where a copy made at its place stands in for it (see
  // copy), what named it names that copy instead. Table entries and block contents are refused.
  bool erase(const EntityName& name);
  // Copies graphical entities together, each moved by offset as a translation moves it, and
  // puts each copy at the end of the entities of its space. A copy gets fresh handles for itself,
  // its vertices or attributes and a deep copy of its extension dictionary; references among the
  // copied records (1005 handles too) name the copies; reactors of records left behind are left
  // out; a copied IMAGE gets a reactor of its own in its IMAGEDEF's list; a dimension or table
  // moved away gets a copy of its block; a moved copy has no proxy graphics. With no offset, a
  // copy stands in for its original: it shares the original's links to what it did not copy, and
  // erasing the original hands the rest over to it. One result per original: its copy, or none
  // for one that is not a live graphical entity (or is listed twice), or that cannot be moved
  // (ACIS bodies, proxy entities, kinds not known) when there is an offset.
  CopyResults copy(std::span<const EntityName> originals, const Vector3& offset);
  // The same, giving the list up: it is freed once the copies are planned, before the drawing
  // grows by them.
  CopyResults copy(std::vector<EntityName>&& originals, const Vector3& offset);
  // One copy in place (no offset).
  std::optional<EntityName> copy(const EntityName& name);

  // Layers.
  std::vector<Layer> layers() const;
  std::optional<Layer> layer(std::string_view name) const; // by name, case-insensitive
  bool setLayerFlags(std::string_view name, int flags);
  // Adds a layer at the end of the layer table (flags as in 70, colour as in 62: negative while
  // it is off), with the line type CONTINUOUS. Refused for a name that exists, that no layer may
  // have, or that the drawing's code page cannot hold.
  std::optional<Layer> makeLayer(std::string_view name, int flags, int colour, std::string* error = nullptr);
  // Sets a layer's colour field (62), which is negative while it is off.
  bool setLayerColour(std::string_view name, int colour);

  // Blocks and sub-entities, for reading their geometry. The BLOCK record of a block definition
  // by name (case-insensitive); the entities of a block definition in order, without the
  // sub-entities; the VERTEX or ATTRIB records that belong to a POLYLINE or an INSERT, without
  // their SEQEND.
  std::optional<EntityName> blockDefinition(std::string_view name) const;
  std::vector<EntityName> blockContents(const EntityName& block) const;
  std::vector<EntityName> subEntities(const EntityName& entity) const;
  // A record of a symbol table (TABLES) by its type ("STYLE", "LTYPE") and name (2),
  // case-insensitive.
  std::optional<EntityName> tableEntry(std::string_view type, std::string_view name) const;

  // System variables of the HEADER by their DXF name ("$TEXTSIZE"), case-insensitive.
  std::optional<std::vector<Field>> variable(std::string_view name) const;
  std::optional<double> realVariable(std::string_view name) const;
  std::optional<std::int64_t> intVariable(std::string_view name) const;
  std::optional<std::string> textVariable(std::string_view name) const; // UTF-8
  std::optional<Vector3> pointVariable(std::string_view name) const;
  // Sets a variable's values; adds the variable at the end of the HEADER if it is not there.
  bool setVariable(std::string_view name, std::span<const Field> values);
  bool setRealVariable(std::string_view name, double value);
  bool setIntVariable(std::string_view name, std::int64_t value, int code = 70);
  bool setTextVariable(std::string_view name, std::string_view utf8, int code = 1);

  // True once anything was changed since loading or saving.
  bool modified() const;
  // Counts the drawing as changed: it was read from elsewhere than the file it will be saved to
  // (a recovery copy).
  void markModified();
  // Which state of which drawing this is: the count of changes goes up with every change, so
  // that what is worked out from the whole drawing can be kept until it changes.
  struct Revision {
    std::uint32_t drawing = 0; // the drawing's serial
    std::uint64_t changes = 0;
    bool operator==(const Revision&) const = default;
  };
  Revision revision() const;
  // What changed since a revision of this drawing, for what is kept from the whole drawing and
  // brought up to date rather than worked out anew. Nothing when that is no longer known (another
  // drawing, or too many changes ago).
  struct Changes {
    // Graphical entities made, changed or erased, each once; a vertex or attribute counts as the
    // entity it belongs to.
    std::vector<EntityName> entities;
    // A layer, style or other table entry, or what a block that was there draws, changed: what
    // any entity shows may have changed.
    bool definitions = false;
  };
  std::optional<Changes> changedSince(const Revision& since) const;
  // Where a graphical entity stands in database order (a later one has a larger key); valid until
  // the next change.
  std::uint64_t orderKey(const EntityName& entity) const;
  // The handle and the type of a graphical entity also once it is erased (what went away is
  // named by them elsewhere); empty for a name of no entity of this drawing.
  std::string handleErasedToo(const EntityName& entity) const;
  std::string_view typeErasedToo(const EntityName& entity) const;
  // Where the spatial index of model space (cadhost/spatial) is kept with the drawing: empty until
  // it is made, freed with the drawing.
  std::shared_ptr<SpatialIndex>& spatialIndexSlot() const;

  // Undo. A step gathers what changes from beginStep to endStep; a step begun inside another
  // joins it (beginStep returns true for the outermost only, which ends it). endStep with keep
  // false puts back everything of the step; a kept step ends the way of REDO, and no more than
  // limit steps are kept. undo and redo put back as many steps as there are, up to steps, and
  // return their names, latest first. With cancellable, a cancel typed while a step is looked
  // at stops there (WorkCancelled, cadhost/io/long_work.h) with that step and the drawing as
  // they were; the steps put back before it stay put back.
  bool beginStep();
  void endStep(bool outermost, bool keep, std::string_view name, std::size_t limit);
  std::vector<std::string> undo(std::size_t steps, bool cancellable = false);
  std::vector<std::string> redo(std::size_t steps, bool cancellable = false);
  std::size_t undoSteps() const;
  std::size_t redoSteps() const;

  struct Impl;

private:
  Database();
  void visitFieldsWith(const EntityName& name, void (*visit)(void*, const FieldView&), void* context) const;
  std::unique_ptr<Impl> impl_;
  friend struct DatabaseAccess;
};

} // namespace cadhost
