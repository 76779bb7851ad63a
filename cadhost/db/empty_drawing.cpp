// The drawing of a program started without one: an empty R2018 (AC1032) drawing with the tables,
// blocks and objects that a reader expects of it (empty_drawing.dxf, compiled in by the build).
#include "cadhost/db/database.h"
#include "cadhost/db/empty_drawing_bytes.h"

namespace cadhost {

std::unique_ptr<Database> Database::createEmpty() {
  const std::string text(reinterpret_cast<const char*>(kEmptyDrawingBytes), sizeof kEmptyDrawingBytes);
  return std::move(parse(text, "new drawing").drawing);
}

} // namespace cadhost
