// tarv-shear: lays an image's bottom edge from its insertion point to one picked point and its
// left edge to another.
#include "commands/image_shear.h"

#include <cmath>
#include <cstring>

#include "host/arx.h"
#include "host/entity_list.h"
#include "host/latin1.h"

namespace {

constexpr auto kPickImage = latin1("\nBild wählen:");
constexpr auto kNewXDirection = latin1("\nNeue X-Richtung:");
constexpr auto kNewYDirection = latin1("\nNeue Y-Richtung:");
constexpr auto kNotAnImage = latin1("\nObject is not of type IMAGE! ");
constexpr auto kBadDirections = latin1("\nUngültige Richtungspunkte! ");

struct Vector {
  double x, y, z;
};

Vector difference(const ads_point to, const ads_point from) {
  return {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
}

double length(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Edges that span an image: both of finite, nonzero length and not parallel.
bool spanImage(const Vector& bottom, const Vector& left) {
  const double a = length(bottom);
  const double b = length(left);
  if (!std::isfinite(a) || !std::isfinite(b) || a == 0.0 || b == 0.0) return false;
  // The cross product's length is a * b times the sine of the angle, so the limit concerns the
  // angle and not the size: edges (100,0,0) and (0,50,0) give 5000 against a limit of 5e-9.
  return length(cross(bottom, left)) > 1e-12 * a * b;
}

// NaN differs from 0.0 as well, so it takes isfinite to keep it out.
bool usableSize(double pixels) { return std::isfinite(pixels) && pixels != 0.0; }

void store(EntityList* node, const Vector& v) {
  node->resval.rpoint[0] = v.x;
  node->resval.rpoint[1] = v.y;
  node->resval.rpoint[2] = v.z;
}

} // namespace

int shearImage() {
  ads_name entity;
  ads_point pick;
  // A cancelled or empty pick ends the command without a message, before entity is used.
  if (acedEntSel(kPickImage, entity, pick) != RTNORM) return 0;
  const EntityListHolder data(acdbEntGet(entity));
  if (!data) return 0;

  const EntityList* type = findGroup(0, data.get());
  if (type == nullptr || type->resval.rstring == nullptr || std::strcmp(type->resval.rstring, "IMAGE") != 0) {
    acutPrintf(kNotAnImage);
    return 0;
  }
  const EntityList* insertion = findGroup(10, data.get());
  const EntityList* pixels = findGroup(13, data.get());
  // Both point into the list that data holds: store writes the new vectors there, and acdbEntMod
  // then gets the whole list with groups 11 and 12 changed.
  EntityList* uVector = findGroup(11, data.get());
  EntityList* vVector = findGroup(12, data.get());

  // Stays at zero when group 10 is missing, so both prompts still have a base point; such an image
  // is refused after the picks.
  ads_point base = {0.0, 0.0, 0.0};
  if (insertion != nullptr)
    for (int i = 0; i < 3; ++i) base[i] = insertion->resval.rpoint[i];
  ads_point xPoint, yPoint;
  if (acedGetPoint(base, kNewXDirection, xPoint) != RTNORM) return 0;
  if (acedGetPoint(base, kNewYDirection, yPoint) != RTNORM) return 0;

  const Vector bottom = difference(xPoint, base);
  const Vector left = difference(yPoint, base);
  // A missing group 13 counts as size 0, which usableSize turns down before any division.
  const double width = pixels != nullptr ? pixels->resval.rpoint[0] : 0.0;
  const double height = pixels != nullptr ? pixels->resval.rpoint[1] : 0.0;
  // Dividing by a pixel size of 0 (or one that is no number), or edges that span nothing, would
  // leave an unusable image.
  if (insertion == nullptr || uVector == nullptr || vVector == nullptr || !usableSize(width) ||
      !usableSize(height) || !spanImage(bottom, left)) {
    acutPrintf(kBadDirections);
    return 0;
  }
  // Groups 11 and 12 span one pixel, not the image, hence the division by the pixel counts: edges
  // (200,0,0) and (30,100,0) on 400 by 200 pixels give U (0.5,0,0) and V (0.15,0.5,0).
  store(uVector, {bottom.x / width, bottom.y / width, bottom.z / width});
  store(vVector, {left.x / height, left.y / height, left.z / height});
  acdbEntMod(data.get());
  acedRetVoid();
  return 0;
}
