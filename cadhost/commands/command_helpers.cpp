/*
 * Gives the built-in commands their shared wording, ordering, layer test and prompts. The two
 * prompt functions fold the input status into an optional, so a command needs a single test to
 * know whether to go on. The ordering and the layer test only read the database passed to them.
 */
#include "cadhost/commands/command_helpers.h"

#include <algorithm>
#include <unordered_map>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "cadhost/editor/selection_sets.h"
#include "host/arx.h"

namespace cadhost {

std::string countOf(std::size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// Tries one walk along the drawing first and sorts only if that fails. With a drawing A, B, C, the
// list A, C passes the walk; for C, A the walk is past A after finding C, and the index is built.
std::vector<EntityName> inDatabaseOrder(const Database& db, std::vector<EntityName> objects) {
  const auto all = db.entities();
  // "_X" and window selections come in database order already: a walk along the drawing finds
  // them one after another, without an index of every entity.
  std::size_t at = 0;
  bool inOrder = true;
  for (const auto& e : objects) {
    while (at < all.size() && all[at] != e) ++at;
    // Reached for an object out of order, but also for one listed twice or no longer in the
    // drawing.
    if (at == all.size()) {
      inOrder = false;
      break;
    }
    ++at;
  }
  if (inOrder) return objects;
  std::unordered_map<EntityName, std::size_t, NameWordsHash> position;
  position.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) position.emplace(all[i], i);
  std::vector<EntityName> ordered;
  // Objects the drawing does not hold are dropped here, so the comparison below finds a position
  // for both its arguments. Duplicates stay and end up side by side.
  for (const auto& e : objects)
    if (position.contains(e)) ordered.push_back(e);
  const auto before = [&](const EntityName& a, const EntityName& b) { return position[a] < position[b]; };
  if (!std::is_sorted(ordered.begin(), ordered.end(), before)) std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}

// An entity whose layer has no record counts as unlocked.
bool onLockedLayer(const Database& db, const EntityName& entity) {
  const auto layer = db.layer(db.layerOf(entity));
  return layer && layer->locked();
}

std::optional<EntityName> pickImage(const char* prompt) {
  for (;;) {
    const EntityPick pick = pickOneEntity(prompt);
    // Cancel and Enter both end the question; any other failure counts as a miss and asks again.
    if (pick.status == RTCAN || pick.status == RTNONE) return std::nullopt;
    if (pick.status != RTNORM) {
      print("Nothing found.\n");
      continue;
    }
    if (drawing().type(pick.entity) == "IMAGE") return pick.entity;
    print("That is no image (" + std::string(drawing().type(pick.entity)) + ").\n");
  }
}

std::optional<std::string> askFileName(const char* prompt) {
  const TextAnswer answer = askText(prompt, true);
  if (answer.status != RTNORM) return std::nullopt;
  std::string name(trimBlanks(answer.text));
  // The size test keeps a single quote character from being taken as both ends of a pair. A bare
  // pair of quotes leaves an empty name, which the next line refuses.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) return std::nullopt;
  return name;
}

} // namespace cadhost
