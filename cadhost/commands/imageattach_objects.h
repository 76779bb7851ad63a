// The records that attaching a raster image makes: the IMAGEDEF and its entry in the
// ACAD_IMAGE_DICT dictionary, the IMAGE, its IMAGEDEF_REACTOR, RASTERVARIABLES and the CLASSES
// entries, written the way other CAD programs read them.
#pragma once

#include <optional>
#include <string>

#include "cadhost/db/database.h"

namespace cadhost {

struct ImageAttachment {
  std::string fileName; // UTF-8, as the IMAGEDEF stores it
  int width = 0;        // pixels
  int height = 0;
  Vector3 insertion;    // lower-left corner
  double scale = 1;     // drawing units per pixel
  double rotation = 0;  // radians, counter-clockwise
  // The size and direction of one pixel along the image's bottom and left edges, where they are
  // given (a georeferenced raster may be rotated or sheared); else they follow scale and rotation.
  struct PixelAxes {
    Vector3 u, v;
  };
  std::optional<PixelAxes> axes;
};

// Why the drawing cannot take an image, or nullopt if it can (R14 or later, with a root
// dictionary in its OBJECTS section).
std::optional<std::string> imageAttachRefusal(const Database& db);

struct AttachResult {
  std::optional<EntityName> image;
  std::string error;
};

// Makes the image. An IMAGEDEF of the same file is shared. On failure nothing stays changed
// that was made here.
AttachResult attachImage(Database& db, const ImageAttachment& attachment);

} // namespace cadhost
