// ERASE: erases the selected objects; those on locked layers are refused.
#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/commands/command_helpers.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace cadhost {

// Sorts each selected object into locked or erased; one that is invalid, or that the database will
// not erase, enters neither count. Of ten objects with two locked and one invalid, seven are
// reported erased if each erase succeeds.
void eraseCommand() {
  const ObjectSelection selection = selectObjects();
  if (selection.status != RTNORM) return;
  Database& db = drawing();
  std::size_t locked = 0, erased = 0;
  LongWork work("Erasing", selection.objects.size());
  for (const auto& e : selection.objects) {
    work.advance(locked + erased);
    // Validity is tested first, so the layer lookup below runs only on a valid name.
    if (!db.isValid(e)) continue;
    if (onLockedLayer(db, e)) {
      ++locked;
      continue;
    }
    if (db.erase(e)) ++erased;
  }
  if (locked > 0)
    print(countOf(locked, "object is", "objects are") + " on a locked layer and " +
          (locked == 1 ? "was" : "were") + " not erased.\n");
  commandEcho(countOf(erased, "object", "objects") + " erased.\n");
}

} // namespace cadhost
