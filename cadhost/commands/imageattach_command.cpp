// IMAGEATTACH: asks for a raster file and attaches the image with its pixel size read from the
// file, placed by the raster's own georeference when it has one and the user takes it, else by an
// insertion point, a scale and a rotation asked for.
#include <charconv>
#include <cmath>
#include <numbers>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/commands/imageattach_objects.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/raster/georeference.h"
#include "cadhost/raster/raster_file.h"
#include "host/arx.h"

namespace cadhost {
namespace {

// A decimal number with a point whatever the locale.
std::optional<double> parseReal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "2.5" gives 2.5, while "2.5mm" stops at the m and is
  // refused. Values out of range for a double are refused too.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr const char* kFilePrompt = "Raster image file to attach: ";
constexpr const char* kInsertionPrompt = "Specify insertion point <0,0>: ";
constexpr const char* kScalePrompt = "Specify scale factor, drawing units per pixel <1>: ";
constexpr const char* kRotationPrompt = "Specify rotation angle in degrees <0>: ";

// The placement of an IMAGE from GDAL's geotransform: the insertion is the image's lower-left
// corner, u runs along its bottom edge a pixel at a time, v up its left edge.
void placeBy(const GeoTransform& g, ImageAttachment& a) {
  const double* t = g.t;
  const double h = a.height;
  a.insertion = {t[0] + h * t[2], t[3] + h * t[5], 0};
  a.axes = ImageAttachment::PixelAxes{{t[1], t[4], 0}, {0.0 - t[2], 0.0 - t[5], 0}}; // no -0
}

// The raster's own georeference, if it has one and the user takes it: true once the placement is
// set; false to ask for it; nullopt after a cancel.
std::optional<bool> takeGeoreference(const std::string& fileName, ImageAttachment& attachment) {
  const GeoreferenceLookup lookup = findGeoreference(fileName);
  if (!lookup.problem.empty()) print(lookup.problem + " The placement is asked for.\n");
  if (!lookup.found) return false;
  const auto take = askYesNo("Placement from " + lookup.found->source + " [Yes/No] <Yes>: ", true);
  if (!take) return std::nullopt;
  if (*take) placeBy(lookup.found->transform, attachment);
  return *take;
}

// A number typed at a prompt; Enter gives the default. nullopt after a cancel.
std::optional<double> askNumber(const char* prompt, double byDefault, bool positive) {
  // A wrong entry asks again; the loop ends with a number, Enter or a status other than RTNORM.
  for (;;) {
    const TextAnswer answer = askText(prompt, false);
    if (answer.status != RTNORM) return std::nullopt;
    const std::string_view typed = trimBlanks(answer.text);
    if (typed.empty()) return byDefault;
    const auto value = parseReal(typed);
    // from_chars also accepts "inf" and "nan", so finiteness needs its own test. With positive
    // set, 0 and -1 are asked for again.
    if (value && std::isfinite(*value) && (!positive || *value > 0)) return *value;
    print(positive ? "A positive number is required.\n" : "A number is required.\n");
  }
}

} // namespace

void imageattachCommand() {
  Database& db = drawing();
  if (const auto refusal = imageAttachRefusal(db)) {
    print(*refusal + "\n");
    return;
  }
  const auto chosen = askFileName(kFilePrompt);
  if (!chosen) return;
  const std::string& fileName = *chosen;
  const RasterProbe probe = probeRaster(fileName);
  if (!probe.size) {
    print(probe.error + " Nothing attached.\n");
    return;
  }

  ImageAttachment attachment;
  attachment.fileName = fileName;
  attachment.width = probe.size->width;
  attachment.height = probe.size->height;
  const auto placed = takeGeoreference(fileName, attachment);
  if (!placed) return;
  if (!*placed) {
    const PointAnswer insertion = askPoint(kInsertionPrompt);
    if (insertion.status == RTCAN) return;
    const Point3 at = insertion.status == RTNORM ? insertion.point : Point3{};
    const auto scale = askNumber(kScalePrompt, 1, true);
    if (!scale) return;
    const auto degrees = askNumber(kRotationPrompt, 0, false);
    if (!degrees) return;
    attachment.insertion = {at.x, at.y, at.z};
    attachment.scale = *scale;
    attachment.rotation = *degrees * std::numbers::pi / 180;
  }
  const AttachResult result = attachImage(db, attachment);
  if (!result.image) {
    print("The image cannot be attached: " + result.error + "\n");
    return;
  }
  commandEcho(std::string(formatName(probe.size->format)) + " image " + fileName + ", " +
              std::to_string(probe.size->width) + " x " + std::to_string(probe.size->height) +
              " pixels, attached as " + db.handle(*result.image) + ".\n");
}

} // namespace cadhost
