// LAYER: makes layers, sets the current one, turns them on and off, freezes and thaws, locks and
// unlocks them, gives them a colour, and lists them with their states. Options are asked for
// until Enter, as a CAD user knows them.
#include <algorithm>
#include <cstdlib>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kOptions = "Enter an option [?/Make/Set/New/ON/OFF/Color/Freeze/Thaw/LOck/Unlock]: ";
// Bits of a layer's flags, so one number can hold both: 5 is frozen and locked. On and off is no
// bit here but the sign of the colour.
constexpr int kFrozen = 1, kLocked = 4;

// Layer names match without regard to ASCII case, so "Walls" and "WALLS" are one layer.
bool sameName(std::string_view a, std::string_view b) { return upperAscii(a) == upperAscii(b); }

// A drawing that has no $CLAYER counts as having layer "0" current.
std::string currentLayer(const Database& db) { return db.textVariable("$CLAYER").value_or("0"); }

// The layers a name list names: names separated by commas, "*" for every layer.
std::vector<std::string> namedLayers(const Database& db, std::string_view list) {
  // Blanks around a name are dropped and empty pieces skipped: "walls, ,doors," gives "walls" and
  // "doors". A name given twice stays twice, and none is checked here against the drawing's
  // layers.
  std::vector<std::string> names;
  // The star counts only when it stands alone; in "*,doors" it is taken as a layer name like the
  // others.
  if (trimBlanks(list) == "*") {
    for (const Layer& layer : db.layers()) names.push_back(layer.name);
    return names;
  }
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = trimBlanks(list.substr(0, comma));
    if (!name.empty()) names.emplace_back(name);
    // Without a further comma the whole rest goes, which ends the loop; otherwise the comma goes
    // along with the name before it.
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return names;
}

void listLayers(const Database& db) {
  const std::string current = currentLayer(db);
  print("Layer name                        State                   Colour\n");
  for (const Layer& layer : db.layers()) {
    std::string line = layer.name;
    // Pads to column 34 but leaves at least one blank, so a name of 40 characters takes 41 and
    // pushes the state to the right instead of being cut off.
    line.resize(std::max<std::size_t>(line.size() + 1, 34), ' ');
    std::string state = std::string(layer.off() ? "off" : "on") + (layer.frozen() ? " frozen" : " thawed") +
                        (layer.locked() ? " locked" : "");
    if (sameName(layer.name, current)) state += " current";
    state.resize(std::max<std::size_t>(state.size() + 1, 24), ' ');
    // The sign only says whether the layer is off, and the state column has told that already; -3
    // is listed as 3.
    print(line + state + std::to_string(std::abs(layer.colour)) + "\n");
  }
}

// Refuses a layer that is missing or frozen, with a message; one that is only turned off is
// accepted. False means the current layer is unchanged or could not be set.
bool makeCurrent(Database& db, const std::string& name) {
  const auto layer = db.layer(name);
  if (!layer) {
    print("Layer " + name + " not found.\n");
    return false;
  }
  if (layer->frozen()) {
    print("Cannot make the frozen layer " + layer->name + " current.\n");
    return false;
  }
  // Stores the name as the layer itself spells it, not as the user typed it.
  return db.setTextVariable("$CLAYER", layer->name, 8);
}

// A layer that already exists counts as success and keeps its properties. Make can thus go on to
// set it current, and New passes over it without a word.
bool makeLayer(Database& db, const std::string& name) {
  if (db.layer(name)) return true;
  std::string error;
  if (db.makeLayer(name, 0, 7, &error)) return true;
  print("The layer cannot be made: " + error + ".\n");
  return false;
}

// One state change for each layer of the list; the current layer is never frozen or turned off.
void changeEach(Database& db, const std::string& list, const char* what, int setFlags, int clearFlags, int onOff) {
  // Read once before the loop, as no change made below moves the current layer.
  const std::string current = currentLayer(db);
  std::size_t changed = 0;
  for (const std::string& name : namedLayers(db, list)) {
    const auto layer = db.layer(name);
    if (!layer) {
      print("Layer " + name + " not found.\n");
      continue;
    }
    // Only freezing and turning off are refused for the current layer; it may be locked, unlocked,
    // thawed or turned on. The loop then goes on with the other names.
    if ((setFlags & kFrozen || onOff < 0) && sameName(layer->name, current)) {
      print("The current layer " + layer->name + " cannot be " + what + ".\n");
      continue;
    }
    // Bits outside the two masks survive. Thawing a layer with flags 5 gives (5 | 0) & ~1 = 4, so
    // it stays locked.
    const int flags = (layer->flags | setFlags) & ~clearFlags;
    // Zero cannot carry a sign, so such a layer could not be marked as off; it gets colour 7
    // instead.
    int colour = layer->colour == 0 ? 7 : layer->colour;
    // Turning off makes 3 into -3 and turning on makes it 3 again. The absolute value keeps a
    // layer that is already off from being turned on by a second OFF.
    if (onOff != 0) colour = onOff * std::abs(colour);
    // Writes only what differs. A layer already in the wanted state therefore counts as done
    // without being touched, and a failed flag change leaves the colour alone.
    const bool ok = (flags == layer->flags || db.setLayerFlags(layer->name, flags)) &&
                    (colour == layer->colour || db.setLayerColour(layer->name, colour));
    if (ok) ++changed;
  }
  if (changed > 0) print(std::to_string(changed) + (changed == 1 ? " layer " : " layers ") + what + ".\n");
}

// Two kinds of nothing are kept apart: nullopt when the prompt did not end normally, on which the
// callers leave the command, and an empty string for a bare Enter, after which LAYER asks for its
// next option.
std::optional<std::string> askNames(const std::string& prompt) {
  const TextAnswer answer = askText(prompt, true);
  if (answer.status != RTNORM) return std::nullopt;
  return std::string(trimBlanks(answer.text));
}

} // namespace

// Each option is carried out at once and the prompt comes back, so leaving the command later does
// not take earlier changes back. Enter alone, or a prompt that does not end normally, ends it.
void layerCommand() {
  Database& db = drawing();
  for (;;) {
    const TextAnswer option = askText(kOptions, false);
    if (option.status != RTNORM) return;
    const std::string word = upperAscii(trimBlanks(option.text));
    if (word.empty()) return;
    if (word == "?") {
      listLayers(db);
      continue;
    }
    if (word == "M" || word == "MAKE") {
      const auto name = askNames("Enter name for new layer (becomes the current layer) <" + currentLayer(db) + ">: ");
      if (!name) return;
      // The layer is set current only once it is known to exist; if it cannot be made, the current
      // one stays.
      if (!name->empty() && makeLayer(db, *name)) makeCurrent(db, *name);
    } else if (word == "S" || word == "SET") {
      const auto name = askNames("Enter layer name to make current <" + currentLayer(db) + ">: ");
      if (!name) return;
      if (!name->empty()) makeCurrent(db, *name);
    } else if (word == "N" || word == "NEW") {
      const auto names = askNames("Enter name list for new layer(s): ");
      if (!names) return;
      for (const std::string& name : namedLayers(db, *names)) makeLayer(db, name);
    } else if (word == "C" || word == "COLOR" || word == "COLOUR") {
      const auto number = askNames("Enter color number (1-255): ");
      if (!number) return;
      char* end = nullptr;
      const long colour = std::strtol(number->c_str(), &end, 10);
      // The end pointer refuses trailing characters such as "12x". An empty answer needs its own
      // test, since there the pointer also rests on the terminator. A number too large for long is
      // clamped by strtol and fails the range check.
      if (number->empty() || *end != '\0' || colour < 1 || colour > 255) {
        print("A colour number from 1 to 255 is required.\n");
        continue;
      }
      const auto names = askNames("Enter name list of layer(s) for color " + *number + ": ");
      if (!names) return;
      for (const std::string& name : namedLayers(db, *names)) {
        const auto layer = db.layer(name);
        if (!layer) print("Layer " + name + " not found.\n");
        else db.setLayerColour(layer->name, layer->off() ? -static_cast<int>(colour) : static_cast<int>(colour));
      }
    } else {
      // One row per state option: the words that choose it, its prompt, the participle that
      // completes the messages of changeEach, and the masks and sign handed to it. An onOff of 0
      // leaves the sign of the colour as it is.
      struct Change {
        const char* word;
        const char* abbreviation;
        const char* prompt;
        const char* done;
        int set, clear, onOff;
      };
      static constexpr Change kChanges[] = {
          {"ON", "ON", "Enter name list of layer(s) to turn on: ", "turned on", 0, 0, 1},
          {"OFF", "OFF", "Enter name list of layer(s) to turn off: ", "turned off", 0, 0, -1},
          {"FREEZE", "F", "Enter name list of layer(s) to freeze: ", "frozen", kFrozen, 0, 0},
          {"THAW", "T", "Enter name list of layer(s) to thaw: ", "thawed", 0, kFrozen, 0},
          {"LOCK", "LO", "Enter name list of layer(s) to lock: ", "locked", kLocked, 0, 0},
          {"UNLOCK", "U", "Enter name list of layer(s) to unlock: ", "unlocked", 0, kLocked, 0},
      };
      const Change* change = nullptr;
      for (const Change& c : kChanges)
        if (word == c.word || word == c.abbreviation) change = &c;
      if (!change) {
        print("Invalid option keyword.\n");
        continue;
      }
      const auto names = askNames(change->prompt);
      if (!names) return;
      changeEach(db, *names, change->done, change->set, change->clear, change->onOff);
    }
  }
}

} // namespace cadhost
