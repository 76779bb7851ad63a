/*
 * Finds a raster's placement by trying its GeoTIFF tags and then the world files beside it. The
 * first source that exists decides: if it is damaged the search ends with a problem text, and
 * later sources are not tried. The reason string passed down carries the cause of a failure back
 * up, and an empty one after readGeoTiffTags means there was nothing to read. World file lines go
 * through leadingNumber, and usablePlacement checks the finished transform.
 */
#include "cadhost/raster/georeference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

namespace cadhost {
namespace {

namespace fs = std::filesystem;

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// unchanged.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The number a line starts with, as a GIS program reads it: blanks before it, a decimal point or
// (in a line without one) a comma, a hexadecimal float; whatever follows the number is ignored.
std::optional<double> leadingNumber(std::string line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  // from_chars knows only the point, so "12,5" becomes "12.5". In "1.5, 2" the comma stays and
  // ends the number.
  if (line.find('.') == std::string::npos)
    if (const std::size_t comma = line.find(',', i); comma != std::string::npos) line[comma] = '.';
  // The sign is taken off by hand because from_chars refuses a plus, and because it stands before
  // the "0x" removed below.
  const bool negative = line[i] == '-';
  if (line[i] == '-' || line[i] == '+') ++i;
  const char* first = line.data() + i;
  const char* last = line.data() + line.size();
  auto format = std::chars_format::general;
  // from_chars wants hexadecimal digits without their prefix: "0x1.8p1" is passed on as "1.8p1"
  // and gives 3.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    format = std::chars_format::hex;
  }
  if (first < last && (*first == '-' || *first == '+')) return std::nullopt; // a second sign
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value, format);
  if (error != std::errc() || end == first) return std::nullopt;
  return negative ? -value : value;
}

} // namespace

bool usablePlacement(const GeoTransform& g, std::string& reason) {
  // from_chars also accepts "inf" and "nan", so a world file can bring such values here.
  for (const double v : g.t)
    if (!std::isfinite(v)) {
      reason = "a value is not a finite number";
      return false;
    }
  // This determinant is zero when the column and row steps are parallel or one of them is zero.
  if (g.t[1] * g.t[5] - g.t[2] * g.t[4] == 0) {
    reason = "its pixels have no area";
    return false;
  }
  return true;
}

std::vector<fs::path> worldFileCandidates(const fs::path& raster) {
  std::string extension = raster.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::vector<std::string> endings;
  if (!extension.empty()) {
    // "tif" gives "tfw"; a one-letter extension uses its letter twice.
    endings.push_back(lower(std::string{extension.front(), extension.back(), 'w'}));
    endings.push_back(lower(extension + "w"));
  }
  endings.push_back("wld");
  std::vector<fs::path> candidates;
  for (const std::string& ending : endings)
    for (const std::string& cased : {ending, upper(ending)}) {
      fs::path candidate = raster;
      candidate.replace_extension(cased);
      // A two-letter extension yields the same ending from both rules ("jp" gives "jpw" twice), so
      // repeats are dropped.
      if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
        candidates.push_back(candidate);
    }
  return candidates;
}

std::optional<GeoTransform> readWorldFile(const fs::path& file, std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "it cannot be read";
    return std::nullopt;
  }
  // World files give A D B E C F, the placement of the top-left pixel's centre.
  double values[6];
  int count = 0;
  std::string line;
  for (int lineNumber = 1; count < 6 && std::getline(in, line); ++lineNumber) {
    // A UTF-8 byte order mark would otherwise stand before the first number and make it
    // unreadable.
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    const auto value = leadingNumber(line);
    if (!value) {
      reason = "line " + std::to_string(lineNumber) + " holds no number";
      return std::nullopt;
    }
    values[count++] = *value;
  }
  if (count < 6) {
    reason = "it holds " + std::to_string(count) + " of the six numbers";
    return std::nullopt;
  }
  const double a = values[0], d = values[1], b = values[2], e = values[3], c = values[4], f = values[5];
  // The file places the pixel's centre, GeoTransform its corner, half a column and half a row
  // back. With A = 2, E = -2, C = 101, F = 199 and no rotation, the corner is x = 101 - 1 = 100, y
  // = 199 + 1 = 200.
  GeoTransform g{{c - a / 2 - b / 2, a, b, f - d / 2 - e / 2, d, e}};
  if (!usablePlacement(g, reason)) return std::nullopt;
  return g;
}

GeoreferenceLookup findGeoreference(const fs::path& raster) {
  GeoreferenceLookup lookup;
  std::string reason;
  if (const auto tags = readGeoTiffTags(raster, reason)) {
    lookup.found = Georeference{*tags, "the GeoTIFF tags of " + raster.filename().string()};
    return lookup;
  }
  // Tags that are present but unusable stop the search here, so a world file cannot hide the
  // damage.
  if (!reason.empty()) {
    lookup.problem = "The GeoTIFF tags of " + raster.string() + " cannot be used: " + reason + ".";
    return lookup;
  }
  for (const fs::path& candidate : worldFileCandidates(raster)) {
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) continue;
    if (const auto placement = readWorldFile(candidate, reason))
      lookup.found = Georeference{*placement, candidate.filename().string()};
    else
      lookup.problem = "The world file " + candidate.string() + " cannot be used: " + reason + ".";
    return lookup;
  }
  return lookup;
}

} // namespace cadhost
