/*
 * Turns the drawing into the JSON text the page draws: whole, for one region at a given pixel
 * size, or as the changes to a region since a revision. Each model-space object goes through
 * SceneWriter::entity, which settles layer and colour and then appends to one of three growing
 * lists: items, texts or images. Block references and dimensions call entity again for their
 * contents, with the placements composed and the colour, layer and handle handed down. For
 * regions, the writer shares a DotGrid with its caller, so that what is smaller than a pixel
 * becomes at most one dot in a cell. The grid must be handed over before the first object is
 * drawn, and finish joins the lists once the last one is in.
 */
#include "cadhost/view/scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include <unordered_map>
#include <unordered_set>

#include "cadhost/db/views.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/editor/geometry/entity_shapes.h"
#include "cadhost/editor/geometry/geometry.h"
#include "cadhost/editor/spatial/spatial_index.h"
#include "cadhost/plot/plot_drawing.h"
#include "cadhost/view/hatch_pattern.h"
#include "cadhost/view/text_columns.h"
#include "cadhost/view/text_content.h"
#include "cadhost/view/text_style.h"

namespace cadhost::view {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
// Also what ends the recursion when a block holds a reference to itself, directly or through other
// blocks.
constexpr int kDeepest = 16;            // nested block references followed this deep
// Counts columns times rows together. DotGrid has a constant of the same name for the sides of its
// grid.
constexpr std::int64_t kMostCells = 10000; // cells of one MINSERT drawn one by one

// Shortest text that reads back exactly; the page's JSON parser reads it to the same double.
void number(std::string& out, double v) {
  // JSON has no form for NaN or infinity; one of them would make the whole text unreadable to the
  // parser.
  if (!std::isfinite(v)) v = 0;
  // The shortest form of a double takes at most 24 characters, as -2.2250738585072014e-308 does,
  // so 32 leave room.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, error == std::errc{} ? end : buffer);
}

// Drops z and writes no brackets, so that callers can chain points into one flat array: x,y,x,y.
void xy(std::string& out, const Vector3& p) {
  number(out, p.x);
  out += ',';
  number(out, p.y);
}

// Writes a JSON string. Bytes from 0x80 up pass through unchanged, so the text must be UTF-8
// already.
void quoted(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    // Where char is signed, the bytes of a multibyte character are negative and would pass for
    // control characters below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

bool finite(const Vector3& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// What an entity draws with: its colour resolved against its layer and the reference that
// holds it, and the layer that "0" inside a block stands for.
struct Inherited {
  std::string colour; // of the reference (BYBLOCK)
  std::string layer;  // of the reference (entities on layer 0 take it)
  std::string handle; // of the model-space entity that draws it all
};

// The cells of a grid of pixels over a region, each showing at most one dot: what is smaller than
// a pixel there.
class DotGrid {
public:
  // Expects a pixel that has been through pixelFor. With a finer one the clamp would hold the
  // counts at 4096 while cells keep the size of pixel, and all points farther out would fall in
  // the last column or row.
  DotGrid(const Rectangle& region, double pixel) : region_(region), pixel_(pixel) {
    const double width = region.maxX - region.minX, height = region.maxY - region.minY;
    // A width of 10 with a pixel of 3 gives ceil(3.33) = 4 columns; a region without width still
    // gets one.
    columns_ = static_cast<std::size_t>(std::clamp(std::ceil(width / pixel), 1.0, kMostCells));
    rows_ = static_cast<std::size_t>(std::clamp(std::ceil(height / pixel), 1.0, kMostCells));
    taken_.resize(columns_ * rows_);
  }
  // A grid of at most kMostCells a side: a finer one would show nothing more than a page can.
  static constexpr double kMostCells = 4096;
  static double pixelFor(const Rectangle& region, double pixel) {
    // Coarsens the pixel until the longer side fits: a region 81920 wide asked for at pixel 5 gets
    // 81920 / 4096 = 20.
    return std::max({pixel, (region.maxX - region.minX) / kMostCells, (region.maxY - region.minY) / kMostCells});
  }

  double pixel() const { return pixel_; }
  // The cell of the point; nothing outside the region.
  std::optional<std::size_t> cellOf(double x, double y) const {
    // Written as a negated test so that NaN coordinates, which fail each comparison, count as
    // outside too.
    if (!(x >= region_.minX && y >= region_.minY && x <= region_.maxX && y <= region_.maxY)) return std::nullopt;
    // A point on the far edge would fall one past the end: with a width of 10 and a pixel of 2, x
    // = 10 gives 5, and min brings it back to column 4.
    const auto column = std::min(columns_ - 1, static_cast<std::size_t>((x - region_.minX) / pixel_));
    const auto row = std::min(rows_ - 1, static_cast<std::size_t>((y - region_.minY) / pixel_));
    // Cells are numbered row by row; put takes the number apart again with % and /.
    return row * columns_ + column;
  }
  bool taken(std::size_t cell) const { return taken_[cell]; }
  // Does not look whether the cell is taken: callers ask taken first, so the first object to reach
  // a cell gives it its colour. A second put would list the cell twice.
  void put(std::size_t cell, const std::string& colour) {
    if (!touched_.empty() && !touched_[cell]) return; // a part only: the rest is held already
    taken_[cell] = true;
    // Dots are gathered by colour, so that each colour is written once, followed by its flat list
    // of column,row pairs.
    std::string& list = dots_[colour];
    if (!list.empty()) list += ',';
    list += std::to_string(cell % columns_) + ',' + std::to_string(cell / columns_);
  }

  // After touchedOnly, only the cells that boxes touch take dots: those whose dots may have
  // changed. Each touch marks the cells of one box, kept as one range.
  struct Cells {
    std::size_t column0, row0, column1, row1; // inclusive
  };
  // All cells start unmarked, so from here put drops each dot whose cell no touch has marked. Call
  // it before the first touch, which writes into this vector.
  void touchedOnly() { touched_.resize(taken_.size()); }
  void touch(const Rectangle& b) {
    if (b.maxX < region_.minX || b.maxY < region_.minY || b.minX > region_.maxX || b.minY > region_.maxY) return;
    const auto index = [&](double v, double from, std::size_t count) {
      // Clamped while still a double, since casting a negative or huge value to size_t is
      // undefined. With a region from x = 100, a pixel of 2 and 50 columns, 95 gives -3 and so 0,
      // 107 gives 3, and 900 gives 400 and so 49.
      const double at = std::floor((v - from) / pixel_);
      return at >= 0 ? static_cast<std::size_t>(std::min(at, static_cast<double>(count - 1))) : std::size_t{0};
    };
    const Cells c{index(b.minX, region_.minX, columns_), index(b.minY, region_.minY, rows_),
                  index(b.maxX, region_.minX, columns_), index(b.maxY, region_.minY, rows_)};
    for (std::size_t row = c.row0; row <= c.row1; ++row)
      for (std::size_t column = c.column0; column <= c.column1; ++column) touched_[row * columns_ + column] = true;
    // Cells shared by two boxes count twice, so the sum measures the work of reading the ranges
    // again and is at least the number of marked cells.
    touchedCells_ += (c.column1 - c.column0 + 1) * (c.row1 - c.row0 + 1);
    ranges_.push_back(c);
  }
  std::size_t touchedCells() const { return touchedCells_; }
  std::size_t cells() const { return taken_.size(); }
  const std::vector<Cells>& ranges() const { return ranges_; }
  Rectangle rectangleOf(const Cells& c) const {
    // The last column and row are inclusive, hence the + 1 to reach their far edges. The result
    // can stick out of the region where its size is not a whole number of pixels.
    return {region_.minX + static_cast<double>(c.column0) * pixel_, region_.minY + static_cast<double>(c.row0) * pixel_,
            region_.minX + static_cast<double>(c.column1 + 1) * pixel_,
            region_.minY + static_cast<double>(c.row1 + 1) * pixel_};
  }

  // Writes {"grid":[minX,minY,pixel,columns,rows],"c":{colour:[column,row,...]}}. Row 0 is at
  // minY, so rows count upward in drawing coordinates.
  void write(std::string& out) const {
    out += "{\"grid\":[";
    xy(out, {region_.minX, region_.minY, 0});
    out += ',';
    number(out, pixel_);
    out += ',' + std::to_string(columns_) + ',' + std::to_string(rows_) + "],\"c\":{";
    bool first = true;
    for (const auto& [colour, list] : dots_) {
      if (!first) out += ',';
      first = false;
      out += '"' + colour + "\":[" + list + ']';
    }
    out += "}}";
  }

private:
  Rectangle region_;
  double pixel_;
  std::size_t columns_ = 1, rows_ = 1;
  // One flag for each cell, in the numbering of cellOf.
  std::vector<bool> taken_;
  std::vector<bool> touched_; // empty: all cells
  std::vector<Cells> ranges_;
  std::size_t touchedCells_ = 0;
  std::map<std::string, std::string> dots_; // by colour: column,row,...
};

// How a text looks beyond its place and size.
struct TextLook {
  TextFont font;
  double referenceWidth = 0; // MTEXT wraps its lines at this width
  double lineSpacing = 1;    // MTEXT's factor on the usual distance of its lines
  // Set from MTEXT; the other texts leave it empty.
  std::optional<MtextColumns> columns;
};

// One writer serves one scene: its lists just grow, and its caches of fonts and layer colours
// assume that the database stays as it is meanwhile. It keeps references to the database, the path
// and the raster list, which must outlive it.
class SceneWriter {
public:
  SceneWriter(const Database& db, const std::filesystem::path& drawingPath, double chord, RasterFiles& rasters)
      : rasters(rasters), db_(db), drawingPath_(drawingPath), reader_(db, chord) {
    // DXF marks a layer that is off by a negative colour number; the colour itself is the number
    // without its sign. Names are kept in upper case because layer names ignore case.
    for (const Layer& layer : db.layers()) layerColours_.emplace_back(upper(layer.name), std::abs(layer.colour));
  }

  // Draws one entity. The placement takes its coordinates to the world, from is what the reference
  // around it hands down, and topLevel is false for block contents and for attributes.
  void entity(const EntityName& e, const Placement& at, const Inherited& from, int depth, bool topLevel) {
    const std::string_view type = db_.type(e);
    const EntityFields f(db_, e);
    if (f.integer(60) == 1) return; // invisible
    std::string layer = db_.layerOf(e);
    // Done before the layer is tested and the colour looked up: a line on layer 0 in a block
    // placed on WALLS is hidden along with WALLS and takes its colour when it is BYLAYER.
    if (!topLevel && layer == "0" && !from.layer.empty()) layer = from.layer;
    // A reference on a hidden layer ends here, so its contents are not drawn either, whatever
    // layers they are on.
    if (reader_.hiddenLayer(upper(layer))) return;
    const std::string colour = colourOf(f, layer, from);
    // Everything drawn through a reference carries the handle of the model-space entity, so the
    // page can tie each piece back to that one object.
    handle_ = topLevel ? db_.handle(e) : from.handle;
    // The resolved colour and layer, not the raw ones, become what the contents inherit; so
    // BYBLOCK and layer 0 work through several levels of nesting.
    if (type == "INSERT") return insert(e, f, at, {colour, layer, handle_}, depth);
    if (type == "DIMENSION") return dimension(e, f, at, {colour, layer, handle_}, depth);
    if (type == "ATTDEF" && !topLevel) return; // a block shows its attributes through its references
    if (type == "TEXT" || type == "ATTRIB" || type == "ATTDEF") return text(e, f, at, colour);
    if (type == "MTEXT") return mtext(e, f, at, colour);
    // image takes no placement, so an IMAGE inside a block goes on to shape, which does.
    if (type == "IMAGE" && topLevel) return image(e, f, colour);
    shape(e, type, f, at, colour);
  }

  // The colour of a model-space object drawn as a dot; nothing where it is not drawn.
  std::optional<std::string> dotColour(const EntityName& e) {
    std::optional<std::int64_t> aci, rgb;
    // Runs for each small object whose cell is still free, so it makes one pass over the tags
    // without building EntityFields. The first 62 and the first 420 count.
    for (const Tag& t : db_.tags(e)) {
      if (t.code == 60 && parseInteger(t.value()).value_or(0) == 1) return std::nullopt;
      if (t.code == 62 && !aci) aci = parseInteger(t.value()).value_or(256);
      if (t.code == 420 && !rgb) rgb = parseInteger(t.value()).value_or(0);
    }
    const std::string layer = db_.layerOf(e);
    if (reader_.hiddenLayer(upper(layer))) return std::nullopt;
    // A true colour wins over a colour index, as in colourOf.
    if (rgb) {
      char text[8];
      std::snprintf(text, sizeof text, "#%06llx", static_cast<unsigned long long>(*rgb & 0xFFFFFF));
      return text;
    }
    if (aci && *aci > 0 && *aci < 256) return aciColour(static_cast<int>(*aci));
    // Cached under the layer's name as spelt, so the scan in layerColour runs once for each
    // spelling.
    const auto known = layerColourCache_.find(layer);
    if (known != layerColourCache_.end()) return known->second;
    return layerColourCache_.emplace(layer, layerColour(layer)).first->second;
  }

  // From now on what is smaller than a pixel of the grid is a dot in it, not drawn whole.
  void dotsInto(DotGrid& grid) { dots_ = &grid; }

  // Wraps the lists in their keys and adds the temporary vectors. The last character is the
  // object's closing brace: regionScene and regionDelta take it off to append keys of their own,
  // so nothing may follow it.
  std::string finish(const std::vector<TemporaryVector>& temporary, std::size_t paperEntities) {
    std::string out = "{\"paper\":" + std::to_string(paperEntities);
    out += ",\"items\":[" + items_ + "]";
    out += ",\"texts\":[" + texts_ + "]";
    out += ",\"images\":[" + images_ + "]";
    out += ",\"temp\":[";
    bool first = true;
    for (const TemporaryVector& t : temporary) {
      if (!first) out += ',';
      first = false;
      out += "{\"p\":[";
      xy(out, {t.from.x, t.from.y, 0});
      out += ',';
      xy(out, {t.to.x, t.to.y, 0});
      out += "],\"c\":\"" + aciColour(t.colour) + "\",\"hl\":" + (t.highlighted ? "true" : "false") + "}";
    }
    out += "]}";
    return out;
  }

  // An image's "i" is a position in this list. Entries are just appended, so indexes already
  // handed out stay right from scene to scene while the caller keeps the list.
  RasterFiles& rasters;

private:
  // Changes ASCII letters alone, whatever the locale; the bytes of other UTF-8 characters stay as
  // they are, so é and É remain different names.
  static std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }

  std::string layerColour(const std::string& layer) const {
    const std::string key = upper(layer);
    for (const auto& [name, colour] : layerColours_)
      if (name == key) return aciColour(colour);
    // A layer missing from the table draws in colour 7.
    return aciColour(7);
  }

  // Takes the true colour first, then the colour index: 0 is BYBLOCK, 256 is BYLAYER and also what
  // an entity without a 62 has.
  std::string colourOf(const EntityFields& f, const std::string& layer, const Inherited& from) const {
    if (f.has(420)) {
      char text[8];
      std::snprintf(text, sizeof text, "#%06llx", static_cast<unsigned long long>(f.integer(420) & 0xFFFFFF));
      return text;
    }
    const std::int64_t aci = f.integer(62, 256);
    // Outside a reference there is no colour to take, so BYBLOCK falls back to colour 7.
    if (aci == 0) return from.colour.empty() ? aciColour(7) : from.colour;
    // Numbers outside 1 to 255 are treated as BYLAYER, so aciColour gets a valid index below.
    if (aci == 256 || aci < 0 || aci > 255) return layerColour(layer);
    return aciColour(static_cast<int>(aci));
  }

  // Draws the block's contents once for each cell of the reference, then the reference's
  // attributes. At the depth limit, or when the block is not found, the attributes are still
  // drawn.
  void insert(const EntityName& e, const EntityFields& f, const Placement& at, const Inherited& self, int depth) {
    if (depth < kDeepest) {
      if (const auto block = db_.blockDefinition(f.text(2))) {
        const Vector3 base = EntityFields(db_, *block).point(10);
        const std::vector<EntityName> contents = db_.blockContents(*block);
        const Placement ocs = objectCoordinateSystem(f.extrusion());
        const double sx = f.real(41, 1), sy = f.real(42, 1), sz = f.real(43, 1);
        const double angle = f.real(50) * kDegree;
        const Vector3 along{std::cos(angle), std::sin(angle), 0}, up{-std::sin(angle), std::cos(angle), 0};
        const Vector3 insertion = f.point(10);
        // A count of zero or less is taken as 1, so a plain INSERT is an array of one cell.
        const std::int64_t columns = std::max<std::int64_t>(1, f.integer(70, 1));
        const std::int64_t rows = std::max<std::int64_t>(1, f.integer(71, 1));
        const double columnSpacing = f.real(44), rowSpacing = f.real(45);
        // Runs on across columns: an array of 200 columns by 100 rows stops after 10000 cells,
        // with its first 100 columns drawn.
        std::int64_t cells = 0;
        for (std::int64_t column = 0; column < columns; ++column)
          for (std::int64_t row = 0; row < rows && cells < kMostCells; ++row, ++cells) {
            // The block's base point must land on the insertion point, so the scaled base is taken
            // off. With insertion x 10, scale 2, base x 1 and no rotation, the origin is 10 - 2 =
            // 8, and the base point comes out at 8 + 2 * 1 = 10. The spacing runs along the
            // rotated axes but is not scaled.
            const double dx = static_cast<double>(column) * columnSpacing - sx * base.x;
            const double dy = static_cast<double>(row) * rowSpacing - sy * base.y;
            // All this is worked out in object coordinates; ocs takes the origin and the three
            // axes to the coordinates the reference lies in.
            const Placement cell{ocs.point(insertion + along * dx + up * dy - Vector3{0, 0, sz * base.z}),
                                 ocs.vector(along * sx), ocs.vector(up * sy), ocs.vector({0, 0, sz})};
            // The cell is applied first and the outer placement on top; the other way round,
            // nested references would land in the wrong place.
            const Placement placed = at.after(cell);
            for (const EntityName& inner : contents) entity(inner, placed, self, depth + 1, false);
          }
      }
    }
    // Attributes hold their own positions beside the reference, not inside the block. So they take
    // the outer placement, are drawn once even for an array, and add no depth.
    for (const EntityName& attribute : db_.subEntities(e)) {
      const EntityFields a(db_, attribute);
      // Bit 1 of group 70 marks an invisible attribute.
      if ((a.integer(70) & 1) == 0) entity(attribute, at, self, depth, false);
    }
  }

  void dimension(const EntityName& e, const EntityFields& f, const Placement& at, const Inherited& self,
                 int depth) {
    const auto block = db_.blockDefinition(f.text(2));
    // Without its block of ready-made lines and text, or too deep, the dimension is left to the
    // shape reader.
    if (!block || depth >= kDeepest) return shape(e, "DIMENSION", f, at, self.colour);
    // The block is drawn in world coordinates, moved by the dimension's insertion point.
    Placement moved;
    // Group 12 is in object coordinates. Without it the placement stays the identity and the block
    // is drawn where it was made.
    if (f.has(12)) moved.origin = objectCoordinateSystem(f.extrusion()).point(f.point(12));
    const Placement placed = at.after(moved);
    for (const EntityName& inner : db_.blockContents(*block)) entity(inner, placed, self, depth + 1, false);
  }

  void text(const EntityName& e, const EntityFields&, const Placement& at, const std::string& colour) {
    const EntityFields f(db_, e, ownTags(db_.tags(e))); // a multiline attribute's MTEXT repeats codes
    const std::string_view type = db_.type(e);
    // An attribute definition shows its tag, group 2; the others show their value, group 1.
    std::string content = f.text(type == "ATTDEF" ? 2 : 1);
    const bool isText = type == "TEXT";
    const int horizontal = static_cast<int>(f.integer(72));
    // The vertical justification is group 73 in TEXT but 74 in attributes.
    const int vertical = static_cast<int>(f.integer(isText ? 73 : 74));
    const Placement ocs = objectCoordinateSystem(f.extrusion());
    Vector3 anchor = f.point(10);
    double rotation = f.real(50) * kDegree;
    double height = f.real(40, 1);
    double fitWidth = 0;
    // Aligned and fitted text runs from point 10 to point 11, so the two points replace the
    // rotation of group 50. From 0,0 to 3,4 the width to fill is 5 and the angle atan2(4, 3),
    // about 53 degrees.
    if ((horizontal == 3 || horizontal == 5) && f.has(11)) {
      const Vector3 end = f.point(11);
      rotation = std::atan2(end.y - anchor.y, end.x - anchor.x);
      fitWidth = std::hypot(end.x - anchor.x, end.y - anchor.y);
    } else if ((horizontal != 0 || vertical != 0) && f.has(11)) {
      // For any other justification than left on the baseline, point 11 is the one the text hangs
      // on.
      anchor = f.point(11);
    }
    // 0 left, 1 centre, 2 right; 3 aligned and 5 fitted between two points as TEXT has them.
    const int align = horizontal == 4 ? 1 : (horizontal >= 0 && horizontal <= 5) ? horizontal : 0;
    // Horizontal 4 means the middle both ways, so it becomes centre and middle, whatever the
    // vertical code says.
    const int valign = horizontal == 4 ? 2 : vertical; // 0 base, 1 bottom, 2 middle, 3 top
    TextLook look{styleFont(f.text(7)), 0, 1, std::nullopt};
    // Width factor and slant given on the entity win over those of its style; look holds a copy,
    // so the cached font is not changed.
    if (f.has(41)) look.font.widthFactor = f.real(41, 1);
    if (f.has(51)) look.font.oblique = f.real(51);
    // In MTEXT 71 is the attachment point, so the flags are read from the tags that textTags
    // picks. Without a 71 there, the style's flags stand.
    if (const EntityFields shared(db_, e, textTags(db_.tags(e))); shared.has(71))
      look.font.generation = static_cast<int>(shared.integer(71) & (kBackward | kUpsideDown));
    addText(at, ocs.point(anchor), ocs.vector({std::cos(rotation), std::sin(rotation), 0}), height,
            withSpecialCharacters(content), align, valign, fitWidth, colour, look);
  }

  void mtext(const EntityName& e, const EntityFields& whole, const Placement& at, const std::string& colour) {
    const EntityFields f(db_, e, ownTags(db_.tags(e))); // the embedded object repeats codes
    // Long contents are split: the leading chunks stand in groups 3, in order, and the last one in
    // group 1.
    std::string raw;
    for (const Field& field : f.all())
      if (field.code == 3)
        if (const auto* chunk = std::get_if<std::string>(&field.value)) raw += *chunk;
    raw += f.text(1);
    const Placement ocs = objectCoordinateSystem(f.extrusion());
    Vector3 direction{std::cos(f.real(50) * kDegree), std::sin(f.real(50) * kDegree), 0};
    // A direction in group 11 wins over the rotation. One of length zero cannot be made a unit
    // vector, so the angle is used then.
    if (f.has(11) && norm(f.point(11)) > 0) direction = unit(f.point(11));
    else direction = ocs.vector(direction);
    // The nine attachment points run in rows from the top left. Number 6, middle right, gives
    // align 5 % 3 = 2 and valign 3 - 5 / 3 = 2.
    const int attachment = static_cast<int>(std::clamp<std::int64_t>(f.integer(71, 1), 1, 9));
    const int align = (attachment - 1) % 3;
    const int valign = 3 - (attachment - 1) / 3; // 3 top, 2 middle, 1 bottom
    // The columns are looked up in all the fields, since f leaves out those of the embedded
    // object.
    TextLook look{styleFont(f.text(7)), f.real(41), f.real(44, 1), mtextColumns(whole.all())};
    look.font.generation = 0; // MTEXT has no such flags
    // The 10 added to valign gives 11 to 13, which tells MTEXT from the 0 to 3 of single-line
    // text.
    addText(at, f.has(11) ? f.point(10) : ocs.point(f.point(10)), direction, f.real(40, 1), plainMtext(raw), align,
            valign + 10, 0, colour, look);
  }

  // A style's font, read once per scene.
  const TextFont& styleFont(const std::string& style) {
    const std::string key = upper(style);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) found = fonts_.emplace(key, textStyleFont(db_, style)).first;
    // References into a std::map stay valid when more fonts are added.
    return found->second;
  }

  void addText(const Placement& at, const Vector3& anchor, const Vector3& direction, double height,
               const std::string& content, int align, int valign, double fitWidth, const std::string& colour,
               const TextLook& look) {
    const double widthFactor = look.font.widthFactor;
    const Vector3 p = at.point(anchor);
    const Vector3 d = at.vector(direction);
    // Height and width can scale differently inside a reference, so each is measured along its own
    // axis. In a block scaled 2 across and 3 up, a height of 1 becomes 3 and a fit width of 5
    // becomes 10.
    const Vector3 upward = at.vector(cross({0, 0, 1}, direction));
    const double scale = norm(upward);
    // The negated comparison also drops a height that is NaN.
    if (!finite(p) || content.empty() || !(height > 0) || !std::isfinite(height)) return;
    // Such text leaves no dot in the grid either.
    if (dots_ && height * scale < dots_->pixel()) return; // the page draws no text below a pixel
    if (!texts_.empty()) texts_ += ',';
    texts_ += "{\"h\":\"" + handle_ + "\",\"p\":[";
    xy(texts_, p);
    texts_ += "],\"r\":";
    // In radians, taken after placement, so it includes the rotation of the references around the
    // text.
    number(texts_, std::atan2(d.y, d.x));
    texts_ += ",\"ht\":";
    number(texts_, height * scale);
    texts_ += ",\"a\":" + std::to_string(align) + ",\"v\":" + std::to_string(valign) + ",\"fit\":";
    number(texts_, fitWidth * norm(d));
    texts_ += ",\"wf\":";
    // A width factor of zero or less would make the text vanish or turn it over; 1 stands in for
    // it.
    number(texts_, widthFactor > 0 ? widthFactor : 1);
    textLook(texts_, look, norm(d));
    texts_ += ",\"c\":\"" + colour + "\",\"s\":";
    quoted(texts_, content);
    texts_ += '}';
  }

  // The font, the slant and, for MTEXT, the width it wraps at and its line spacing.
  static void textLook(std::string& out, const TextLook& look, double stretch) {
    // The family is always written; the keys below are left out at their default values, so a
    // reader must take a missing one as plain, upright, unwrapped or a factor of 1.
    out += ",\"ff\":";
    quoted(out, look.font.family);
    if (look.font.bold) out += ",\"bold\":true";
    if (look.font.italic) out += ",\"italic\":true";
    // The tangent of the slant grows without bound towards 90 degrees, so 85 and beyond are
    // written as no slant.
    if (look.font.oblique != 0 && std::abs(look.font.oblique) < 85) {
      out += ",\"ob\":";
      number(out, look.font.oblique * kDegree);
    }
    if (look.referenceWidth > 0) {
      out += ",\"rw\":";
      number(out, look.referenceWidth * stretch);
    }
    if (look.lineSpacing > 0 && look.lineSpacing != 1) {
      out += ",\"ls\":";
      number(out, look.lineSpacing);
    }
    if (look.font.generation != 0) out += ",\"g\":" + std::to_string(look.font.generation);
    // Inside "col" the key "g" is the gutter; on the text itself it holds the generation flags.
    if (const auto& c = look.columns) {
      out += ",\"col\":{\"t\":" + std::to_string(c->type) + ",\"n\":" + std::to_string(c->count) + ",\"w\":";
      number(out, c->width * stretch);
      out += ",\"g\":";
      number(out, c->gutter * stretch);
      out += ",\"h\":[";
      for (std::size_t k = 0; k < c->heights.size(); ++k) {
        if (k) out += ',';
        number(out, c->heights[k] * stretch);
      }
      out += "]}";
    }
  }

  void image(const EntityName& e, const EntityFields& f, const std::string& colour) {
    const auto g = imageGeometry(db_, e);
    if (!g || !finite(g->insertion)) return;
    // Stays -1 when the file is not found. The image is still written, with its frame and file
    // name.
    int index = -1;
    if (const auto file = findImageFile(g->fileName, drawingPath_)) {
      const auto known = std::find(rasters.begin(), rasters.end(), *file);
      // For a file not yet listed this is the list's size, the very position that push_back fills
      // next. It must be worked out first, since push_back may invalidate the iterator.
      index = static_cast<int>(known - rasters.begin());
      if (known == rasters.end()) rasters.push_back(*file);
    }
    if (!images_.empty()) images_ += ',';
    images_ += "{\"h\":\"" + db_.handle(e) + "\",\"i\":" + std::to_string(index) + ",\"o\":[";
    xy(images_, g->insertion);
    images_ += "],\"u\":[";
    xy(images_, g->u);
    images_ += "],\"v\":[";
    xy(images_, g->v);
    images_ += "],\"w\":";
    number(images_, g->width);
    images_ += ",\"ht\":";
    number(images_, g->height);
    images_ += ",\"c\":\"" + colour + "\",\"clip\":";
    // The clipping boundary in pixels from the top-left corner's centre, y down; on when 70 has 4.
    std::vector<Vector3> clip;
    if ((f.integer(70) & 4) != 0 && f.integer(280, 1) != 0) clip = f.points(14);
    // Two points are opposite corners of a rectangle, so the other two are filled in, in order
    // around it.
    if (clip.size() == 2) {
      const Vector3 a = clip[0], b = clip[1];
      clip = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
    }
    if (clip.size() >= 3) {
      images_ += '[';
      for (std::size_t i = 0; i < clip.size(); ++i) {
        if (i) images_ += ',';
        // Half a pixel moves from the pixel's centre to its corner, and y is turned to count from
        // the bottom, as v does. In an image 50 high, the clip point -0.5,-0.5 gives column 0 and
        // 50 from the bottom, the top-left corner; 99.5,49.5 gives column 100 and 0.
        const double column = clip[i].x + 0.5, fromBottom = g->height - (clip[i].y + 0.5);
        xy(images_, g->insertion + g->u * column + g->v * fromBottom);
      }
      images_ += ']';
    } else {
      // No boundary, or one with fewer than three points, is written as null.
      images_ += "null";
    }
    images_ += ",\"file\":";
    quoted(images_, g->fileName);
    images_ += '}';
  }

  // Where the object snaps catch: ends and midpoints of straight pieces, centres of round ones.
  struct Snaps {
    // In the entity's coordinates before the placement; shape applies that when it writes them.
    std::vector<Vector3> ends, middles, centres;
  };

  // Types without a branch here give no snap points.
  Snaps snapsOf(const EntityName& e, std::string_view type, const EntityFields& f) const {
    Snaps s;
    if (type == "LINE") {
      const Vector3 a = f.point(10), b = f.point(11);
      s.ends = {a, b};
      s.middles = {(a + b) * 0.5};
    } else if (type == "CIRCLE" || type == "ELLIPSE") {
      // DXF keeps a circle's centre in object coordinates but an ellipse's in world coordinates.
      const Placement ocs = type == "CIRCLE" ? objectCoordinateSystem(f.extrusion()) : Placement{};
      s.centres = {ocs.point(f.point(10))};
    } else if (type == "ARC") {
      const Placement ocs = objectCoordinateSystem(f.extrusion());
      const Vector3 c = f.point(10);
      const double r = f.real(40), a0 = f.real(50) * kDegree;
      double a1 = f.real(51) * kDegree;
      // Arcs run counterclockwise, so an end below the start has passed zero. From 350 to 10
      // degrees, the end becomes 370 and the midpoint 360; without this the midpoint would be 180,
      // on the wrong side.
      if (a1 < a0) a1 += 2 * std::numbers::pi;
      const auto on = [&](double a) { return ocs.point(c + Vector3{r * std::cos(a), r * std::sin(a), 0}); };
      s.centres = {ocs.point(c)};
      s.ends = {on(a0), on(a1)};
      s.middles = {on((a0 + a1) / 2)};
    } else if (type == "LWPOLYLINE") {
      const Placement ocs = objectCoordinateSystem(f.extrusion());
      std::vector<Vector3> vertices = f.points(10);
      std::vector<double> bulges;
      for (const Field& field : f.all()) {
        // Each group 10 starts a vertex with bulge 0, and a 42 after it sets that vertex's bulge,
        // so bulges[i] belongs to the piece from vertex i to the next.
        if (field.code == 10) bulges.push_back(0);
        if (field.code == 42 && !bulges.empty()) bulges.back() = realOf(field);
      }
      const bool closed = (f.integer(70) & 1) != 0;
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        s.ends.push_back(ocs.point(vertices[i]));
        // The last vertex leads back to the first, a piece that exists just when the polyline is
        // closed.
        const std::size_t next = i + 1 < vertices.size() ? i + 1 : 0;
        // A piece with a bulge is an arc, and the middle of its chord would not lie on it, so
        // straight pieces alone get a midpoint.
        if ((next != 0 || closed) && i < bulges.size() && bulges[i] == 0 && vertices.size() > 1)
          s.middles.push_back(ocs.point((vertices[i] + vertices[next]) * 0.5));
      }
    } else if (type == "POLYLINE") {
      std::vector<Vector3> vertices;
      for (const EntityName& v : db_.subEntities(e)) vertices.push_back(EntityFields(db_, v).point(10));
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        s.ends.push_back(vertices[i]);
        if (i + 1 < vertices.size()) s.middles.push_back((vertices[i] + vertices[i + 1]) * 0.5);
      }
    }
    return s;
  }

  // Skips points that are not finite, and leaves the key out altogether when none remain.
  void points(std::string& out, const char* key, const std::vector<Vector3>& list, const Placement& at) {
    std::string flat;
    for (const Vector3& p : list) {
      const Vector3 q = at.point(p);
      if (!finite(q)) continue;
      if (!flat.empty()) flat += ',';
      xy(flat, q);
    }
    if (flat.empty()) return;
    out += ",\"";
    out += key;
    out += "\":[" + flat + "]";
  }

  void loop(std::string& out, const Shape::Loop& vertices) {
    out += '[';
    bool first = true;
    for (const Vector3& p : vertices) {
      // The whole point is dropped, not one coordinate, so the flat list stays in pairs.
      if (!finite(p)) continue;
      if (!first) out += ',';
      first = false;
      xy(out, p);
    }
    out += ']';
  }

  // Draws an entity that has no branch of its own in entity: reads its shape, places it, and
  // writes it whole or, when a grid is set and it is smaller than a pixel, puts a dot.
  void shape(const EntityName& e, std::string_view type, const EntityFields& f, const Placement& at,
             const std::string& colour) {
    const Shape own = reader_.shapeOf(e);
    if (own.empty()) return;
    Shape placed;
    placed.add(own, at);
    if (dots_) {
      const Extents e = extentsOf(placed);
      // Measured after placement, so a shape that is large in its block can still become a dot
      // when the reference shrinks it.
      if (!e.empty && std::max(e.max.x - e.min.x, e.max.y - e.min.y) < dots_->pixel()) {
        if (const auto cell = dots_->cellOf((e.min.x + e.max.x) / 2, (e.min.y + e.max.y) / 2))
          if (!dots_->taken(*cell)) dots_->put(*cell, colour);
        // The object is done with even when its cell is taken or its centre lies outside the
        // region.
        return;
      }
    }
    // Filled areas go under "f", the rest under "o". A pattern hatch has bit 1 of group 70 clear,
    // so its areas go under "o" and its lines under "hp".
    const bool filled = type == "SOLID" || type == "TRACE" || (type == "HATCH" && (f.integer(70) & 1) != 0);
    std::string item = "{\"h\":\"" + handle_ + "\",\"c\":\"" + colour + "\"";
    if (!placed.paths.empty()) {
      item += ",\"p\":[";
      for (std::size_t i = 0; i < placed.paths.size(); ++i) {
        if (i) item += ',';
        loop(item, placed.paths[i]);
      }
      item += ']';
    }
    if (!placed.areas.empty()) {
      item += filled ? ",\"f\":[" : ",\"o\":[";
      for (std::size_t i = 0; i < placed.areas.size(); ++i) {
        if (i) item += ',';
        item += '[';
        for (std::size_t j = 0; j < placed.areas[i].size(); ++j) {
          if (j) item += ',';
          loop(item, placed.areas[i][j]);
        }
        item += ']';
      }
      item += ']';
    }
    if (type == "HATCH") hatchPattern(item, f, at);
    // These points were placed along with the shape, hence the identity; the snap points below are
    // not placed yet and take at.
    points(item, "pt", placed.points, Placement{});
    if (placed.halfWidth > 0) {
      item += ",\"w\":";
      // The full width, scaled by the placement's x axis: a half width of 0.5 with an axis of
      // length 3 gives 3.
      number(item, 2 * placed.halfWidth * norm(at.ax));
    }
    const Snaps snaps = snapsOf(e, type, f);
    points(item, "end", snaps.ends, at);
    points(item, "mid", snaps.middles, at);
    points(item, "cen", snaps.centres, at);
    item += '}';
    if (!items_.empty()) items_ += ',';
    items_ += item;
  }

  // A pattern hatch's line families, each as base, direction, offset and dashes.
  static void hatchPattern(std::string& item, const EntityFields& f, const Placement& at) {
    // The placement is handed in here, so base, direction and offset are written as they come
    // back.
    const std::vector<PatternLine> lines = hatchPatternLines(f, at);
    if (lines.empty()) return;
    item += ",\"hp\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const PatternLine& line = lines[i];
      if (i) item += ',';
      item += '[';
      xy(item, line.base);
      item += ',';
      xy(item, line.direction);
      item += ',';
      xy(item, line.offset);
      // The dashes follow the first six numbers, so an array of exactly six is an unbroken line.
      for (const double dash : line.dashes) {
        item += ',';
        number(item, dash);
      }
      item += ']';
    }
    item += ']';
  }

  const Database& db_;
  const std::filesystem::path& drawingPath_;
  std::map<std::string, TextFont> fonts_; // by the style's name in upper case
  ShapeReader reader_;
  std::vector<std::pair<std::string, int>> layerColours_;
  // Objects joined by commas, without the enclosing brackets, which finish adds.
  std::string items_, texts_, images_;
  std::string handle_; // of the model-space entity being drawn
  std::unordered_map<std::string, std::string> layerColourCache_;
  // Not owned. Null means that everything is drawn whole, as in buildScene.
  DotGrid* dots_ = nullptr;
};

void box(std::string& out, const Rectangle& r) {
  out += '[';
  xy(out, {r.minX, r.minY, 0});
  out += ',';
  xy(out, {r.maxX, r.maxY, 0});
  out += ']';
}

} // namespace

// Draws the whole model space in the database's order, without a grid. Entities in paper space are
// counted but not drawn.
std::string buildScene(const Database& db, const std::filesystem::path& drawingPath,
                       const std::vector<TemporaryVector>& temporary, RasterFiles& rasters) {
  SceneWriter writer(db, drawingPath, 0, rasters);
  std::size_t paper = 0;
  for (const EntityName& e : db.entities()) {
    if (db.space(e).paper) {
      ++paper;
      continue;
    }
    writer.entity(e, Placement{}, Inherited{}, 0, true);
  }
  return writer.finish(temporary, paper);
}

// Draws what meets the region at its pixel size. Small objects are settled from their boxes alone
// and the rest are drawn afterwards; nothing comes back once giveUp says so.
std::optional<std::string> regionScene(const Database& db, const std::filesystem::path& drawingPath,
                                       const std::vector<TemporaryVector>& temporary, const SceneRegion& region,
                                       RasterFiles& rasters, const std::function<bool()>& giveUp) {
  constexpr std::size_t kBetweenAsks = 1 << 14; // objects read between two asks whether to give up
  SpatialIndex& index = spatialIndex(db);
  const Rectangle r{region.minX, region.minY, region.maxX, region.maxY};
  DotGrid grid(r, DotGrid::pixelFor(r, region.pixel));
  // The grid's pixel may be coarser than the one asked for. All tests below use this one, so that
  // what counts as small matches the cells.
  const double pixel = grid.pixel();
  SceneWriter writer(db, drawingPath, pixel / 2, rasters);
  writer.dotsInto(grid);
  std::vector<std::pair<std::uint64_t, EntityName>> whole;
  std::size_t read = 0;
  for (const EntityName& e : index.meeting(r)) {
    // The count runs on through the second loop, so a long drawing phase is interrupted as well.
    if (++read % kBetweenAsks == 0 && giveUp()) return std::nullopt;
    // An object whose box is smaller than a pixel is a dot without reading its shape.
    const auto b = index.boxOf(e);
    // Images are left out of this, and an object without a box is drawn whole.
    if (b && std::max(b->maxX - b->minX, b->maxY - b->minY) < pixel && db.type(e) != "IMAGE") {
      const auto cell = grid.cellOf((b->minX + b->maxX) / 2, (b->minY + b->maxY) / 2);
      // Asked before the colour is read, so that in a crowded cell all objects after the first dot
      // cost almost nothing.
      if (!cell || grid.taken(*cell)) continue;
      // A hidden object gives no colour and leaves the cell free for the next one.
      if (const auto colour = writer.dotColour(e)) grid.put(*cell, *colour);
      continue;
    }
    whole.emplace_back(db.orderKey(e), e);
  }
  // The index does not hand objects out in drawing order, and what is drawn later covers what came
  // before.
  std::sort(whole.begin(), whole.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, e] : whole) {
    writer.entity(e, Placement{}, Inherited{}, 0, true);
    if (++read % kBetweenAsks == 0 && giveUp()) return std::nullopt;
  }
  // What is not in the index is in paper space.
  const std::size_t paper = db.entities().size() - index.size();
  std::string out = writer.finish(temporary, paper);
  // Takes off the closing brace that finish wrote, so that more keys can follow.
  out.pop_back();
  out += ",\"dots\":";
  grid.write(out);
  out += ",\"region\":";
  box(out, r);
  const auto extents = index.visibleExtents();
  out += ",\"extents\":";
  if (extents) box(out, *extents);
  else out += "null";
  out += '}';
  return out;
}

// Gives the difference between a region's earlier scene and the present one: handles gone, objects
// drawn anew, cells cleared and the dots now in them. Cells are numbered by the grid made from
// region, so it must be the region of that earlier scene. Nothing comes back where the changes are
// unknown or too many, and the caller has to read the region anew.
std::optional<std::string> regionDelta(const Database& db, const std::filesystem::path& drawingPath,
                                       const std::vector<TemporaryVector>& temporary, const SceneRegion& region,
                                       const Database::Revision& since, RasterFiles& rasters) {
  // Beyond so many changed objects (or an eighth of the drawing) the part is as soon read anew.
  constexpr std::size_t kMostChanged = 20000;
  SpatialIndex& index = spatialIndex(db);
  const auto changes = db.changedSince(since);
  // A changed definition can alter objects that are not themselves in the list. The 16 gives small
  // drawings some room: with 80 objects, up to 80 / 8 + 16 = 26 changes pass.
  if (!changes || changes->definitions ||
      changes->entities.size() > std::min(kMostChanged, index.size() / 8 + 16))
    return std::nullopt;
  const auto takenOut = index.boxesTakenOutSince(since);
  if (!takenOut) return std::nullopt;
  const Rectangle r{region.minX, region.minY, region.maxX, region.maxY};
  DotGrid grid(r, DotGrid::pixelFor(r, region.pixel));
  const double pixel = grid.pixel();
  const auto small = [pixel](const Rectangle& b) { return std::max(b.maxX - b.minX, b.maxY - b.minY) < pixel; };
  // What may leave a dot: what is about a pixel or less, and references, whose parts may be.
  const auto mayDot = [pixel](std::string_view type, const Rectangle& b) {
    // With a pixel of 2, a box 3 wide is not small and is drawn, yet counts here because its shape
    // may still come out as a dot.
    return type == "INSERT" || type == "DIMENSION" || std::max(b.maxX - b.minX, b.maxY - b.minY) < 2 * pixel;
  };
  const auto meets = [&r](const Rectangle& b) {
    return !(b.maxX < r.minX || b.maxY < r.minY || b.minX > r.maxX || b.minY > r.maxY);
  };
  // The cells whose dots may have changed: where changed objects were and are.
  grid.touchedOnly();
  std::unordered_set<std::int64_t> changed;
  for (const EntityName& e : changes->entities) {
    changed.insert(e[0]);
    // Where the object is now; the boxes taken out, below, cover where it was.
    if (const auto b = index.boxOf(e); b && mayDot(db.type(e), *b)) grid.touch(*b);
  }
  for (const auto& [e, b] : *takenOut)
    if (mayDot(db.typeErasedToo(e), b)) grid.touch(b);
  // The cells touched must be read again with all that lies in them, so beyond a quarter of the
  // grid a delta is given up.
  if (grid.touchedCells() > grid.cells() / 4) return std::nullopt;

  // The changed objects in the part, drawn whole (or as dots), in the drawing's order.
  SceneWriter writer(db, drawingPath, pixel / 2, rasters);
  writer.dotsInto(grid);
  std::vector<std::pair<std::uint64_t, EntityName>> drawn, dotted;
  std::string gone;
  for (const EntityName& e : changes->entities) {
    // Each changed object is listed as gone, also one that still exists: its old form has to go
    // before the new one is added.
    const std::string handle = db.handleErasedToo(e);
    if (!gone.empty()) gone += ',';
    gone += '"' + handle + '"';
    // Erased objects, and those now in paper space, need no more than their entry in gone.
    if (!db.isValid(e) || !db.isGraphical(e) || db.space(e).paper) continue;
    const auto b = index.boxOf(e);
    if (b && !meets(*b)) continue;
    if (b && small(*b) && db.type(e) != "IMAGE") {
      const auto cell = grid.cellOf((b->minX + b->maxX) / 2, (b->minY + b->maxY) / 2);
      if (!cell || grid.taken(*cell)) continue;
      if (const auto colour = writer.dotColour(e)) grid.put(*cell, *colour);
      continue;
    }
    drawn.emplace_back(db.orderKey(e), e);
  }
  // The dots of the other objects in those cells, drawn again; only their dots are kept.
  SceneWriter others(db, drawingPath, pixel / 2, rasters);
  // This writer's lists are thrown away, as its finish is not called: the unchanged objects are
  // already in the earlier scene. Its dots go into the shared grid and so are kept.
  others.dotsInto(grid);
  std::unordered_set<std::int64_t> seen;
  for (const DotGrid::Cells& cells : grid.ranges()) {
    for (const EntityName& e : index.meeting(grid.rectangleOf(cells))) {
      // Changed objects were dealt with above, and one that meets several ranges is read just
      // once.
      if (changed.contains(e[0]) || !seen.insert(e[0]).second) continue;
      const auto b = index.boxOf(e);
      if (!b) continue;
      const std::string_view type = db.type(e);
      if (type == "IMAGE") continue;
      if (small(*b)) {
        const auto cell = grid.cellOf((b->minX + b->maxX) / 2, (b->minY + b->maxY) / 2);
        if (!cell || grid.taken(*cell)) continue;
        if (const auto colour = others.dotColour(e)) grid.put(*cell, *colour);
        continue;
      }
      // Larger references and objects near a pixel in size must be drawn to learn which dots they
      // leave; anything else leaves none.
      if (mayDot(type, *b)) dotted.emplace_back(db.orderKey(e), e);
    }
  }
  const auto byOrder = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(drawn.begin(), drawn.end(), byOrder);
  std::sort(dotted.begin(), dotted.end(), byOrder);
  // Changed objects go first and so take the free cells ahead of the unchanged ones.
  for (const auto& [key, e] : drawn) writer.entity(e, Placement{}, Inherited{}, 0, true);
  for (const auto& [key, e] : dotted) others.entity(e, Placement{}, Inherited{}, 0, true);

  // Paper space is not counted for a delta, so "paper" is 0 here.
  std::string out = writer.finish(temporary, 0);
  out.pop_back();
  out += ",\"delta\":true,\"gone\":[" + gone + "],\"dots\":";
  grid.write(out);
  out += ",\"cleared\":[";
  bool first = true;
  // Ranges of first column, first row, last column and last row, all inclusive; they may overlap.
  for (const DotGrid::Cells& c : grid.ranges()) {
    if (!first) out += ',';
    first = false;
    out += '[' + std::to_string(c.column0) + ',' + std::to_string(c.row0) + ',' + std::to_string(c.column1) + ',' +
           std::to_string(c.row1) + ']';
  }
  out += "],\"extents\":";
  const auto extents = index.visibleExtents();
  if (extents) box(out, *extents);
  else out += "null";
  out += '}';
  return out;
}

std::string extentsJson(const Database& db) {
  const auto extents = spatialIndex(db).visibleExtents();
  std::string out = "{\"extents\":";
  if (extents) box(out, *extents);
  else out += "null";
  return out + '}';
}

// Gives null both for an unknown handle and for an object that has no box in the index.
std::string handleBoxJson(const Database& db, std::string_view handle) {
  std::string out = "{\"box\":";
  const auto entity = db.byHandle(handle);
  const auto found = entity ? spatialIndex(db).boxOf(*entity) : std::nullopt;
  if (found) box(out, *found);
  else out += "null";
  return out + '}';
}

} // namespace cadhost::view
