/*
 * Reads and writes georeferencing control points as comma-separated text, and converts between an
 * image's pixels and drawing coordinates. Parsing cuts the text into lines and cells that are
 * views into the caller's buffer, finds the columns from the header, and either returns all the
 * points or an error with none. The conversions work on an ImagePlacement taken from the IMAGE
 * entity beforehand, so many points can be converted without reading the database again.
 */
#include "cadhost/commands/control_points.h"

#include <charconv>
#include <cmath>

namespace cadhost {
namespace {

// The carriage return is cut at the end only, which is where lines ending in CR LF leave it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Empty cells are kept so that columns stay aligned with the header: "1,,2" gives three cells, and
// a trailing comma gives an empty last one. Quotes have no special meaning.
std::vector<std::string_view> cells(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t comma = line.find(',');
    out.push_back(trimmed(line.substr(0, comma)));
    if (comma == std::string_view::npos) return out;
    line.remove_prefix(comma + 1);
  }
}

std::optional<double> number(std::string_view text) {
  double value = 0;
  // from_chars accepts a minus sign but no leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole cell must be a number. from_chars also reads "inf" and "nan", which the finite test
  // refuses.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// to_chars without a precision writes the fewest digits that read back as the same double, and 32
// characters hold the longest of them.
std::string shortest(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "0";
}

// A missing field, or one that holds no vector, gives the zero vector; for the image size that
// leads imagePlacement to refuse the image.
Vector3 vectorOf(const Database& db, const EntityName& e, int code) {
  const auto value = db.field(e, code);
  const auto* v = value ? std::get_if<Vector3>(&*value) : nullptr;
  return v ? *v : Vector3{};
}

} // namespace

PointsFile parsePointsFile(std::string_view text) {
  PointsFile file;
  // Columns by their header name; QGIS wrote pixelX/pixelY before it wrote sourceX/sourceY.
  int mapX = -1, mapY = -1, pixelX = -1, pixelY = -1, enable = -1;
  bool header = false;
  int lineNumber = 0;
  // A UTF-8 byte order mark would otherwise stick to the first header name, or hide the # of a
  // leading comment line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank and # lines are skipped, so the number in an error matches what a text
    // editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const auto row = cells(line);
    // Clears the points already read, so a caller never gets half a file together with an error.
    const auto fail = [&](const std::string& why) {
      file.points.clear();
      file.error = "line " + std::to_string(lineNumber) + ": " + why;
      return file;
    };
    if (!header) {
      // Names are matched with exact case and unknown ones are passed over. Columns may stand in
      // any order; if a name appears twice, the later column counts.
      for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const std::string_view name = row[static_cast<std::size_t>(i)];
        if (name == "mapX") mapX = i;
        else if (name == "mapY") mapY = i;
        else if (name == "pixelX" || name == "sourceX") pixelX = i;
        else if (name == "pixelY" || name == "sourceY") pixelY = i;
        else if (name == "enable") enable = i;
      }
      if (mapX < 0 || mapY < 0 || pixelX < 0 || pixelY < 0)
        return fail("the header must name mapX, mapY, sourceX (or pixelX) and sourceY (or pixelY)");
      header = true;
      continue;
    }
    // A row too short for the column and a cell that is no number both give nullopt, and the point
    // is refused either way.
    const auto cell = [&](int column) -> std::optional<double> {
      if (column < 0 || static_cast<std::size_t>(column) >= row.size()) return std::nullopt;
      return number(row[static_cast<std::size_t>(column)]);
    };
    ControlPoint p;
    const auto mx = cell(mapX), my = cell(mapY), px = cell(pixelX), py = cell(pixelY);
    if (!mx || !my || !px || !py) return fail("four numbers expected (mapX, mapY, source x and y): " + std::string(line));
    p = {*mx, *my, *px, *py, true};
    // A row that ends before the enable column leaves its point enabled, but an empty cell there
    // is an error.
    if (enable >= 0 && static_cast<std::size_t>(enable) < row.size()) {
      const std::string_view flag = row[static_cast<std::size_t>(enable)];
      if (flag != "0" && flag != "1") return fail("enable must be 0 or 1: " + std::string(line));
      p.enabled = flag == "1";
    }
    file.points.push_back(p);
  }
  // An empty file ends here too. A header without points below it is no error and gives an empty
  // list.
  if (!header) file.error = "no header line (mapX,mapY,sourceX,sourceY,enable)";
  return file;
}

std::string formatPointsFile(std::span<const ControlPoint> points) {
  std::string out = "mapX,mapY,sourceX,sourceY,enable\n";
  for (const ControlPoint& p : points)
    out += shortest(p.mapX) + "," + shortest(p.mapY) + "," + shortest(p.pixelX) + "," + shortest(p.pixelY) + "," +
           (p.enabled ? "1" : "0") + "\n";
  return out;
}

std::optional<ImagePlacement> imagePlacement(const Database& db, const EntityName& image) {
  if (db.type(image) != "IMAGE") return std::nullopt;
  const Vector3 size = vectorOf(db, image, 13);
  ImagePlacement p{vectorOf(db, image, 10), vectorOf(db, image, 11), vectorOf(db, image, 12), size.x, size.y};
  // Written as a negated test so that a NaN size is refused as well as zero or a negative one.
  if (!(p.width > 0 && p.height > 0)) return std::nullopt;
  return p;
}

// For a height of 100, insertion (10, 20), u (2, 0) and v (0, 2), pixel (5, -30) lies 70 pixels
// above the lower edge, so the result is (10 + 5*2, 20 + 70*2) = (20, 160).
Vector3 drawingPosition(const ImagePlacement& image, double pixelX, double pixelY) {
  // QGIS counts from the top-left corner upwards; the image's v runs up from its lower-left one.
  const double up = image.height + pixelY;
  const auto& o = image.insertion;
  return {o.x + pixelX * image.u.x + up * image.v.x, o.y + pixelX * image.u.y + up * image.v.y,
          o.z + pixelX * image.u.z + up * image.v.z};
}

// Solves the two plan equations of drawingPosition for the pixel; z is ignored. In that function's
// example, (20, 160) gives dx 10, dy 140 and det 4, hence along 5, up 70 and pixel (5, -30).
std::optional<std::pair<double, double>> pixelPosition(const ImagePlacement& image, const Vector3& point) {
  const double dx = point.x - image.insertion.x, dy = point.y - image.insertion.y;
  const double det = image.u.x * image.v.y - image.u.y * image.v.x;
  // The determinant is zero when u and v are parallel in plan or one of them has no length there,
  // as for an image standing upright; the division would then have no meaning.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double along = (dx * image.v.y - dy * image.v.x) / det;
  const double up = (image.u.x * dy - image.u.y * dx) / det;
  return std::pair{along, up - image.height};
}

} // namespace cadhost
