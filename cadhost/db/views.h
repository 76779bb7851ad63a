// Typed views over entity records for picking, listing and plotting: thin readers of the tags.
#pragma once

#include <optional>
#include <string>

#include "cadhost/db/database.h"

namespace cadhost {

struct LineGeometry {
  Vector3 start, end;
};
std::optional<LineGeometry> lineGeometry(const Database& db, const EntityName& line);

struct ImageGeometry {
  Vector3 insertion;      // lower-left corner
  Vector3 u, v;           // one pixel along the bottom edge, one pixel up the left edge
  double width = 0;       // size in pixels
  double height = 0;
  std::optional<EntityName> imageDef;
  std::string fileName;   // the IMAGEDEF's file name (UTF-8), empty if none
};
std::optional<ImageGeometry> imageGeometry(const Database& db, const EntityName& image);
class EntityFields; // cadhost/db/entity_fields.h
// Where an IMAGE (or a WIPEOUT, which places itself alike) lies, from its fields: the insertion,
// the pixel vectors and the size; no image definition.
ImageGeometry imagePlacement(const EntityFields& fields);

struct TextGeometry {
  Vector3 insertion;
  double height = 0;
  double rotation = 0; // degrees
  std::string text;    // UTF-8
};
std::optional<TextGeometry> textGeometry(const Database& db, const EntityName& text);

// CIRCLE and ARC (a circle has start 0 and end 360).
struct ArcGeometry {
  Vector3 center;
  double radius = 0;
  double startAngle = 0; // degrees
  double endAngle = 360;
};
std::optional<ArcGeometry> arcGeometry(const Database& db, const EntityName& arcOrCircle);

// Bounding box of one entity, for LINE, IMAGE, TEXT (its insertion point and an estimate of its
// box), CIRCLE, ARC, POINT; empty for the rest.
Extents entityExtents(const Database& db, const EntityName& entity);

} // namespace cadhost
