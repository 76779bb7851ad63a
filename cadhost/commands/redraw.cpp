// REDRAW: the screen is drawn again, without the temporary vectors.
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/temporary_graphics.h"

namespace cadhost {

void redrawCommand() {
  const std::size_t count = temporaryVectors().size();
  clearTemporaryVectors();
  if (count > 0) commandEcho("[redraw: " + std::to_string(count) + " temporary vectors cleared]\n");
}

} // namespace cadhost
