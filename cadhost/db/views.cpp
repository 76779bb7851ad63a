// Typed readers over entity records.
#include "cadhost/db/views.h"

#include "cadhost/db/entity_fields.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cadhost {

namespace {

// The first point becomes both corners, so whatever min and max an empty box holds never mixes
// into the result.
void include(Extents& e, const Vector3& p) {
  if (e.empty) {
    e.min = e.max = p;
    e.empty = false;
    return;
  }
  e.min = {std::min(e.min.x, p.x), std::min(e.min.y, p.y), std::min(e.min.z, p.z)};
  e.max = {std::max(e.max.x, p.x), std::max(e.max.y, p.y), std::max(e.max.z, p.z)};
}

// Only b is scaled by s, so a unit vector and a length can be passed as they are.
Vector3 plus(const Vector3& a, const Vector3& b, double s = 1) { return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z}; }

} // namespace

std::optional<LineGeometry> lineGeometry(const Database& db, const EntityName& line) {
  if (db.type(line) != "LINE") return std::nullopt;
  const EntityFields f(db, line);
  return LineGeometry{f.point(10), f.point(11)};
}

ImageGeometry imagePlacement(const EntityFields& f) {
  ImageGeometry g;
  g.insertion = f.point(10);
  g.u = f.point(11);
  g.v = f.point(12);
  const Vector3 size = f.point(13);
  g.width = size.x;
  g.height = size.y;
  return g;
}

std::optional<ImageGeometry> imageGeometry(const Database& db, const EntityName& image) {
  if (db.type(image) != "IMAGE") return std::nullopt;
  const EntityFields f(db, image);
  ImageGeometry g = imagePlacement(f);
  g.imageDef = f.name(340);
  // The file name stays empty unless group 340 leads to an IMAGEDEF whose group 1 holds a string;
  // the placement is returned all the same.
  if (g.imageDef && db.type(*g.imageDef) == "IMAGEDEF") {
    if (const auto file = db.field(*g.imageDef, 1))
      if (const auto* text = std::get_if<std::string>(&*file)) g.fileName = *text;
  }
  return g;
}

std::optional<TextGeometry> textGeometry(const Database& db, const EntityName& text) {
  if (db.type(text) != "TEXT") return std::nullopt;
  const EntityFields f(db, text);
  return TextGeometry{f.point(10), f.real(40), f.real(50), f.text(1)};
}

std::optional<ArcGeometry> arcGeometry(const Database& db, const EntityName& entity) {
  const std::string_view type = db.type(entity);
  if (type != "CIRCLE" && type != "ARC") return std::nullopt;
  const EntityFields f(db, entity);
  // A circle keeps the full turn set here; only an ARC has its angles read from groups 50 and 51.
  ArcGeometry g{f.point(10), f.real(40), 0, 360};
  if (type == "ARC") {
    g.startAngle = f.real(50);
    g.endAngle = f.real(51);
  }
  return g;
}

// Each reader returns nullopt for a type that is not its own, so at most one branch adds points
// and other types leave the box empty.
Extents entityExtents(const Database& db, const EntityName& entity) {
  Extents e;
  const std::string_view type = db.type(entity);
  if (const auto line = lineGeometry(db, entity)) {
    include(e, line->start);
    include(e, line->end);
  } else if (const auto image = imageGeometry(db, entity)) {
    // u and v span one pixel, so the pixel counts stretch them to whole edges: u = (0.5, 0, 0)
    // with a width of 200 gives an edge of 100 units.
    const Vector3 u = {image->u.x * image->width, image->u.y * image->width, image->u.z * image->width};
    const Vector3 v = {image->v.x * image->height, image->v.y * image->height, image->v.z * image->height};
    include(e, image->insertion);
    include(e, plus(image->insertion, u));
    include(e, plus(image->insertion, v));
    // All four corners go in, because with rotated or slanted edges any of them may be the
    // outermost.
    include(e, plus(plus(image->insertion, u), v));
  } else if (const auto text = textGeometry(db, entity)) {
    // A box of 0.6 height per character along the baseline, rotated.
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so a two-byte "é"
    // counts once.
    for (const char c : text->text)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    // For example, four characters of height 2.5 give 0.6 * 2.5 * 4 = 6 units.
    const double length = 0.6 * text->height * static_cast<double>(characters);
    const double angle = text->rotation * std::numbers::pi / 180;
    const Vector3 along{std::cos(angle), std::sin(angle), 0};
    const Vector3 up{-std::sin(angle), std::cos(angle), 0};
    include(e, text->insertion);
    include(e, plus(text->insertion, along, length));
    include(e, plus(text->insertion, up, text->height));
    include(e, plus(plus(text->insertion, along, length), up, text->height));
  } else if (const auto arc = arcGeometry(db, entity)) {
    // An ARC gets the box of its full circle, as its angles are not looked at here; z stays that
    // of the centre.
    include(e, {arc->center.x - arc->radius, arc->center.y - arc->radius, arc->center.z});
    include(e, {arc->center.x + arc->radius, arc->center.y + arc->radius, arc->center.z});
  } else if (type == "POINT") {
    include(e, EntityFields(db, entity).point(10));
  }
  return e;
}

} // namespace cadhost
