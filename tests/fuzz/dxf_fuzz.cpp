// Fuzzes the DXF reader: any input is either refused with a message or read losslessly, and a
// drawing read can be walked, changed and written again into a file that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/db/views.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto result = Database::parse(text, "fuzz.dxf");
  if (!result.drawing) {
    if (result.error.rfind("fuzz.dxf", 0) != 0) std::abort(); // every refusal names the file
    return 0;
  }
  Database& db = *result.drawing;
  if (db.serialize() != text) std::abort();
  const auto entities = db.entities();
  std::size_t walked = 0;
  for (auto n = db.firstEntity(); n; n = db.nextEntity(*n)) ++walked;
  if (walked != entities.size()) std::abort();
  for (const EntityName& name : entities) {
    (void)db.fields(name);
    (void)entityExtents(db, name);
    (void)db.space(name);
    (void)db.layerOf(name);
    (void)imageGeometry(db, name);
  }
  (void)db.layers();
  (void)db.realVariable("$TEXTSIZE");
  if (!entities.empty()) {
    const auto copy = db.copy(entities.front());
    db.erase(entities.back());
    if (copy) db.setField(*copy, Field{8, std::string("moved")});
  }
  (void)db.makeEntity(std::vector<Field>{{0, std::string("LINE")}, {10, Vector3{1, 2, 3}}, {11, Vector3{}}});
  // What was changed still reads back.
  if (!Database::parse(db.serialize(), "again.dxf").drawing) std::abort();
  return 0;
}
