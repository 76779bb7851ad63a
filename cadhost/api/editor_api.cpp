// The host interface's input functions: picks, points and texts. Prompts arrive in Latin-1.
#include <cstring>
#include <string>

#include "cadhost/io/console.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "host/arx.h"

namespace {

using namespace cadhost;

constexpr std::size_t kStringResultSize = 133; // the caller's buffer, terminator included

// A null prompt takes the fallback, which is used as it stands. An empty prompt is not null and
// stays empty.
std::string promptText(const char* latin1Prompt, const char* fallback) {
  return latin1Prompt ? latin1ToUtf8(latin1Prompt) : std::string(fallback);
}

void copyPoint(const Point3& from, ads_point to) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

} // namespace

extern "C" {

// The caller's entity and pickPoint are written only when the pick returns RTNORM, so after a
// cancelled pick they hold what they held before. pickPoint may be null, entity may not.
int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint) {
  if (!entity) return RTERROR;
  const EntityPick pick = pickOneEntity(promptText(prompt, "\nSelect object: "));
  if (pick.status != RTNORM) return pick.status;
  entity[0] = pick.entity[0];
  entity[1] = pick.entity[1];
  if (pickPoint) copyPoint(pick.point, pickPoint);
  return RTNORM;
}

int acedGetPoint(const ads_real* basePoint, const char* prompt, ads_point result) {
  if (!result) return RTERROR;
  std::optional<Point3> base;
  if (basePoint) base = Point3{basePoint[0], basePoint[1], basePoint[2]};
  const PointAnswer answer = askPoint(promptText(prompt, ""), base);
  if (answer.status == RTNORM) copyPoint(answer.point, result);
  return answer.status;
}

// The result is emptied before the first question, so a cancelled input leaves an empty string.
// Too long an answer is not cut: the same prompt comes again.
int acedGetString(int spacesAllowed, const char* prompt, char* result) {
  if (!result) return RTERROR;
  result[0] = '\0';
  for (;;) {
    const TextAnswer answer = askText(promptText(prompt, ""), spacesAllowed != 0);
    if (answer.status != RTNORM) return answer.status;
    // The length is measured after conversion, because the buffer holds Latin-1: 132 times "é" is
    // 264 bytes in UTF-8 but 132 here, and fits.
    const std::string text = utf8ToLatin1(answer.text);
    if (text.size() < kStringResultSize) {
      std::memcpy(result, text.c_str(), text.size() + 1);
      return RTNORM;
    }
    print("The answer is too long (at most " + std::to_string(kStringResultSize - 1) + " characters).\n");
  }
}

} // extern "C"
