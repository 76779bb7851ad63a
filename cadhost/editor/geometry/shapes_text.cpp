// Shapes of texts and pictures: TEXT, ATTRIB, ATTDEF and MTEXT as the box their characters
// take (about six tenths of the height wide each, no font is read), IMAGE and WIPEOUT as their
// parallelogram or their clip boundary.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "cadhost/db/views.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/editor/geometry/entity_shapes.h"

namespace cadhost {
namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kCharacterWidth = 0.6; // of the height
constexpr double kLineSpacing = 5.0 / 3; // of the height, from one baseline to the next

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The box x0..x1, y0..y1 along the axes from the anchor, as a filled area.
void addTextBox(Shape& shape, const Vector3& anchor, const Vector3& along, const Vector3& up, double x0, double x1,
                double y0, double y1) {
  shape.areas.push_back({{anchor + along * x0 + up * y0, anchor + along * x1 + up * y0,
                          anchor + along * x1 + up * y1, anchor + along * x0 + up * y1}});
}

// The lengths of the lines of an MTEXT's text, without its formatting codes.
std::vector<std::size_t> mtextLines(std::string_view text) {
  std::vector<std::size_t> lines{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}' || (static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    if (c != '\\' || i + 1 == text.size()) {
      ++lines.back();
      continue;
    }
    const char code = text[++i];
    if (code == 'P' || code == 'X') {
      lines.push_back(0);
    } else if (std::string_view("ACFfHQTWpS").find(code) != std::string_view::npos) {
      const std::size_t end = text.find(';', i);
      if (code == 'S') ++lines.back(); // a stacked fraction is about one character wide
      if (end == std::string_view::npos) break;
      i = end;
    } else if (code == 'U' && i + 5 < text.size() && text[i + 1] == '+') {
      ++lines.back(); // \U+XXXX
      i += 5;
    } else if (std::string_view("LlOoKkN").find(code) == std::string_view::npos) {
      ++lines.back(); // \\, \{, \} and \~ stand for one character
    }
  }
  return lines;
}

struct Columns {
  std::int64_t count = 1;
  double width = 0, gutter = 0;
};

// The columns of a multiline text: in its embedded object (72 count, 44 width, 45 gutter), or in
// earlier versions in its extended data, between ACAD_MTEXT_COLUMN_INFO_BEGIN and _END as pairs
// of a 1070 key and its value (76 count, 48 width, 49 gutter).
Columns columnsOf(std::span<const Tag> tags, const EntityFields& embedded) {
  Columns c;
  if (embedded.has(72)) {
    c.count = embedded.integer(72, 1);
    c.width = embedded.real(44);
    c.gutter = embedded.real(45);
  } else {
    const auto begin = std::find_if(tags.begin(), tags.end(), [](const Tag& t) {
      return t.code == 1000 && t.value() == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
    });
    for (auto t = begin; t != tags.end() && t + 1 != tags.end(); ++t) {
      if (t->code == 1000 && t->value() == "ACAD_MTEXT_COLUMN_INFO_END") break;
      if (t->code != 1070) continue;
      const auto key = parseInteger(t->value()).value_or(0);
      const Tag& value = *(t + 1);
      if (key == 76 && value.code == 1070) c.count = parseInteger(value.value()).value_or(1);
      if (key == 48 && value.code == 1040) c.width = parseReal(value.value()).value_or(0);
      if (key == 49 && value.code == 1040) c.gutter = parseReal(value.value()).value_or(0);
      ++t; // past the value
    }
  }
  c.count = std::clamp<std::int64_t>(c.count, 1, 1000);
  if (!std::isfinite(c.width)) c.width = 0;
  if (!std::isfinite(c.gutter)) c.gutter = 0;
  return c;
}

} // namespace

void textShape(ShapeReader& reader, const EntityName& entity, const EntityFields& f, Shape& shape) {
  const std::string_view type = reader.database().type(entity);
  const bool definition = type == "ATTDEF";
  if (type == "ATTRIB" && (f.integer(70) & 1) != 0) return; // an invisible attribute
  const Placement ocs = objectCoordinateSystem(f.extrusion());
  const std::string text = f.text(definition ? 2 : 1); // an attribute definition shows its tag
  double height = f.real(40, 1);
  if (!(height > 0) || !std::isfinite(height)) height = 1;
  const double count = static_cast<double>(std::max<std::size_t>(1, characters(text)));
  double width = kCharacterWidth * height * count * std::max(0.01, f.real(41, 1));
  const int horizontal = static_cast<int>(f.integer(72));
  const int vertical = static_cast<int>(f.integer(type == "TEXT" ? 73 : 74));
  const Vector3 insertion = f.point(10);
  Vector3 anchor = insertion;
  double angle = f.real(50) * kDegree;
  double x0 = 0, y0 = 0;
  if ((horizontal == 3 || horizontal == 5) && f.has(11)) {
    // Aligned or fitted between the two points.
    const Vector3 end = f.point(11);
    angle = std::atan2(end.y - insertion.y, end.x - insertion.x);
    width = std::hypot(end.x - insertion.x, end.y - insertion.y);
    if (horizontal == 3) height = width / (kCharacterWidth * count);
  } else if ((horizontal != 0 || vertical != 0) && f.has(11)) {
    anchor = f.point(11);
    if (horizontal == 1 || horizontal == 4) x0 = -width / 2;
    if (horizontal == 2) x0 = -width;
    if (vertical == 2 || horizontal == 4) y0 = -height / 2;
    if (vertical == 3) y0 = -height;
  }
  const int generation = static_cast<int>(f.integer(71));
  double x1 = x0 + width, y1 = y0 + height;
  if ((generation & 2) != 0) std::tie(x0, x1) = std::pair(-x1, -x0); // backwards
  if ((generation & 4) != 0) std::tie(y0, y1) = std::pair(-y1, -y0); // upside down
  const Vector3 along = ocs.vector({std::cos(angle), std::sin(angle), 0});
  const Vector3 up = ocs.vector({-std::sin(angle), std::cos(angle), 0});
  addTextBox(shape, ocs.point(anchor), along, up, x0, x1, y0, y1);
  shape.points.push_back(ocs.point(insertion));
}

void mtextShape(ShapeReader& reader, const EntityName& entity, const EntityFields& whole, Shape& shape) {
  // A later version appends an embedded object (101) with points and sizes of its own codes:
  // the text's own fields are those before it.
  const std::span<const Tag> tags = reader.database().tags(entity);
  const auto marker = std::find_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 101; });
  const auto split = static_cast<std::size_t>(marker - tags.begin());
  const EntityFields f(reader.database(), entity, tags.first(split));
  const EntityFields embedded(reader.database(), entity, tags.subspan(split));
  std::string text;
  for (const Field& field : whole.all())
    if (field.code == 3)
      if (const auto* chunk = std::get_if<std::string>(&field.value)) text += *chunk;
  text += whole.text(1);
  double height = f.real(40, 1);
  if (!(height > 0) || !std::isfinite(height)) height = 1;
  const double perCharacter = kCharacterWidth * height;
  // Columns side by side, each as wide as the box.
  const Columns layout = columnsOf(tags, embedded);
  const std::int64_t columns = layout.count;
  const double columnWidth = columns > 1 && layout.width > 0 ? layout.width : f.real(41);
  const double boxWidth = columnWidth;
  std::size_t longest = 1, lines = 0;
  for (const std::size_t length : mtextLines(text)) {
    longest = std::max(longest, length);
    // Lines wrap at the box's width when it has one.
    const double wraps = boxWidth > 0 ? std::ceil(static_cast<double>(length) * perCharacter / boxWidth) : 1;
    lines += static_cast<std::size_t>(std::clamp(wraps, 1.0, 1e6));
  }
  double width = boxWidth > 0 ? boxWidth : perCharacter * static_cast<double>(longest);
  const double spacing = kLineSpacing * height * std::max(0.01, f.real(44, 1));
  double textHeight = std::max(f.real(46), height + spacing * static_cast<double>(lines - 1));
  if (columns > 1) {
    width = static_cast<double>(columns) * width + static_cast<double>(columns - 1) * std::max(0.0, layout.gutter);
    // The text flows down the columns: as high as the box, or as the highest column.
    textHeight = std::max(f.real(46), height);
    for (const Tag& t : tags.subspan(split))
      if (t.code == 46) textHeight = std::max(textHeight, parseReal(t.value()).value_or(0));
  }
  // The size the writing program measured, where it tells.
  const double measuredWidth = embedded.real(42), measuredHeight = embedded.real(43);
  if (measuredWidth > 0 && std::isfinite(measuredWidth)) width = measuredWidth;
  if (measuredHeight > 0 && std::isfinite(measuredHeight)) textHeight = measuredHeight;
  const Vector3 extrusion = unit(f.extrusion());
  // The direction of the text in the world; the embedded object repeats it (10).
  Vector3 along = f.point(11);
  if (norm(along) == 0) along = embedded.point(10);
  if (norm(along) == 0) {
    const Placement ocs = objectCoordinateSystem(extrusion);
    const double angle = f.real(50) * kDegree;
    along = ocs.vector({std::cos(angle), std::sin(angle), 0});
  }
  along = unit(along);
  const Vector3 up = unit(cross(norm(extrusion) > 0 ? extrusion : Vector3{0, 0, 1}, along));
  const int attachment = std::clamp(static_cast<int>(f.integer(71, 1)), 1, 9) - 1;
  const double x0 = -width * (attachment % 3) / 2;
  const double y0 = -textHeight * (2 - attachment / 3) / 2;
  addTextBox(shape, f.point(10), along, up, x0, x0 + width, y0, y0 + textHeight);
}

void imageShape(ShapeReader&, const EntityName&, const EntityFields& f, Shape& shape) {
  constexpr std::int64_t kUseClip = 4;
  const ImageGeometry placement = imagePlacement(f);
  const Vector3 origin = placement.insertion, u = placement.u, v = placement.v;
  const Vector3 size{placement.width, placement.height, 0};
  // What shows of a clipped picture is inside its clip boundary, in pixels from the top left
  // corner's pixel; an inverted clip shows the frame but the boundary, whose outline is the frame.
  std::vector<Vector3> clip = f.points(14);
  const bool clipped = (f.integer(70) & kUseClip) != 0 && f.integer(280) == 1 && f.integer(290) == 0;
  if (!clipped || clip.size() < 2) {
    shape.areas.push_back({{origin, origin + u * size.x, origin + u * size.x + v * size.y, origin + v * size.y}});
    return;
  }
  if (clip.size() == 2) clip = {clip[0], {clip[1].x, clip[0].y, 0}, clip[1], {clip[0].x, clip[1].y, 0}};
  const Vector3 corner = origin + u * 0.5 - v * 0.5;
  Shape::Loop loop;
  for (const Vector3& p : clip) loop.push_back(corner + u * p.x + v * (size.y - p.y));
  shape.areas.push_back({std::move(loop)});
}

} // namespace cadhost
