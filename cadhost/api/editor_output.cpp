// Command-line output, alerts and temporary graphics of the host interface. Texts are Latin-1.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/temporary_graphics.h"
#include "host/arx.h"

extern "C" {

// Formats twice: the first pass only measures, the second writes into a buffer of that size, so no
// output is cut. Returns the length in Latin-1 bytes, or vsnprintf's negative value on a format
// error.
int acutPrintf(const char* format, ...) {
  if (!format) return 0;
  std::va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so the second needs its own copy, taken before that.
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return length;
  }
  // One more than the length for the terminator vsnprintf writes; the view printed below leaves it
  // out.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, again);
  va_end(again);
  cadhost::printLatin1(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
  return length;
}

int acedAlert(const char* text) {
  cadhost::showAlert(cadhost::latin1ToUtf8(text ? text : ""));
  return RTNORM;
}

int acedGrDraw(const ads_point from, const ads_point to, int colour, int highlight) {
  if (!from || !to) return RTERROR;
  cadhost::drawTemporaryVector({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, colour, highlight != 0});
  return RTNORM;
}

int acedRedraw(const ads_name entity, int mode) {
  using namespace cadhost;
  // No name, or the name (0, 0), stands for the whole drawing; mode is not looked at then. The
  // vectors are counted before they are cleared, for the message.
  if (!entity || (entity[0] == 0 && entity[1] == 0)) {
    const std::size_t count = temporaryVectors().size();
    clearTemporaryVectors();
    if (count > 0) print("[redraw: " + std::to_string(count) + " temporary vectors cleared]\n");
    return RTNORM;
  }
  const EntityName name{entity[0], entity[1]};
  if (!drawing().isValid(name)) return RTERROR;
  // Indexed by mode: 0 and 1 both read "redraw", 3 reads "highlight". The range check has to come
  // before the lookup.
  static const char* const kModes[] = {"redraw", "redraw", "undraw", "highlight", "unhighlight"};
  if (mode < 0 || mode > 4) return RTERROR;
  print(std::string("[") + kModes[mode] + " " + std::string(drawing().type(name)) + " #" + drawing().handle(name) + "]\n");
  return RTNORM;
}

} // extern "C"
