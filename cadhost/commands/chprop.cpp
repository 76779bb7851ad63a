// CHPROP: puts the selected objects on another layer, or gives them another colour. Objects on
// locked layers are left as they are, as COPY and ERASE leave them.
#include <cstdlib>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kProperty = "Enter property to change [Color/LAyer]: ";
// Values written to the colour field for the two words; neither can be typed as a number, since
// colourNumber takes 1 to 255 only.
constexpr std::int64_t kByLayer = 256, kByBlock = 0;

// An empty answer means BYLAYER, the default that the prompt shows; nullopt means the text is no
// colour.
std::optional<std::int64_t> colourNumber(std::string_view typed) {
  const std::string word = upperAscii(trimBlanks(typed));
  if (word.empty() || word == "BYLAYER") return kByLayer;
  if (word == "BYBLOCK") return kByBlock;
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  // The end test refuses "12x", where strtol stops at the x. A number too large for long comes
  // back as the largest long and fails the range.
  if (*end != '\0' || n < 1 || n > 255) return std::nullopt;
  return n;
}

} // namespace

void chpropCommand() {
  const ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  Database& db = drawing();
  std::vector<EntityName> objects;
  std::size_t locked = 0;
  // Locked objects are set apart once, before any question. The rest keep drawing order, so
  // objects.front() below is the earliest of them in the drawing.
  for (const EntityName& e : inDatabaseOrder(db, selection.objects))
    if (onLockedLayer(db, e)) ++locked;
    else objects.push_back(e);
  if (locked > 0)
    print(countOf(locked, "object is", "objects are") + " on a locked layer and " + (locked == 1 ? "is" : "are") +
          " left as " + (locked == 1 ? "it is" : "they are") + ".\n");
  if (objects.empty()) return;
  // One selection can take several changes: the loop asks again after each one, until Enter or a
  // cancel at the property prompt. Changes already made stay when a later prompt is cancelled.
  for (;;) {
    const TextAnswer option = askText(kProperty, false);
    if (option.status != RTNORM) return;
    const std::string word = upperAscii(trimBlanks(option.text));
    if (word.empty()) return;
    Field field;
    if (word == "LA" || word == "LAYER") {
      const TextAnswer name = askText("Enter new layer name <" + db.layerOf(objects.front()) + ">: ", true);
      if (name.status != RTNORM) return;
      const std::string_view typed = trimBlanks(name.text);
      // Enter here changes nothing, although the prompt shows a layer: that is the first object's
      // layer, and the others may lie elsewhere. At the colour prompt Enter does write BYLAYER.
      if (typed.empty()) continue;
      const auto layer = db.layer(typed);
      if (!layer) {
        print("Layer " + std::string(typed) + " not found. Make it with LAYER.\n");
        continue;
      }
      // The name comes from the layer found, not from the typed text, so the objects carry the
      // layer's own spelling.
      field = {8, layer->name, true};
    } else if (word == "C" || word == "COLOR" || word == "COLOUR") {
      const TextAnswer typed = askText("Enter new color [BYLAYER/BYBLOCK or 1-255] <BYLAYER>: ", false);
      if (typed.status != RTNORM) return;
      const auto colour = colourNumber(typed.text);
      if (!colour) {
        print("A colour number from 1 to 255, BYLAYER or BYBLOCK is required.\n");
        continue;
      }
      field = {62, *colour, true};
    } else {
      print("Invalid option keyword.\n");
      continue;
    }
    std::size_t changed = 0;
    // Only the objects for which setField reports true are counted, so the number echoed can be
    // smaller than the selection.
    for (const EntityName& e : objects) changed += db.setField(e, field) ? 1 : 0;
    commandEcho(countOf(changed, "object", "objects") + " changed.\n");
  }
}

} // namespace cadhost
