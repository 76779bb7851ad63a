// tarv-nh and tarv-nv: objects are re-created at the end of the database (the host draws newer
// objects over older ones) by a zero-displacement copy and the erasure of the originals.
#include "commands/draw_order.h"

#include <array>
#include <cstdint>
#include <vector>

#include "commands/copy_matching.h"
#include "host/ads_name.h"
#include "host/arx.h"
#include "host/selection_set.h"

namespace {

constexpr const char kToBack[] = "\nIn den Hintergrund setzen\n";
constexpr const char kToFront[] = "\nIn den Vordergrund setzen\n";
constexpr const char kCoverPrompt[] = "\nUnter welche Elemente ?:<ALLE>";
constexpr const char kEmptySelection[] = "\nLeere Auswahl.Abbruch.";
constexpr const char kBadFirstToBack[] = "\nFalscher Parameter1 in c:nh";
constexpr const char kBadSecondToBack[] = "\nFalscher Parameter2 in c:nh";
constexpr const char kBadFirstToFront[] = "\nFalscher Parameter1 in c:nv";

// A selection set that the command made (own: held, freed before the command ends) or that the
// AutoLISP caller passed (borrowed: never freed).
struct SelectionSet {
  ads_name name{};
  SelectionSetHolder own;
};

bool select(SelectionSet& set, const char* mode) {
  if (acedSSGet(mode, nullptr, nullptr, nullptr, set.name) != RTNORM) return false;
  set.own.hold(set.name);
  return true;
}

bool selectInteractively(SelectionSet& set) { return select(set, nullptr); }
bool selectAll(SelectionSet& set) { return select(set, "_X"); }

// What a command takes from AutoLISP: selection sets, each with the message for an argument of
// another type. A command that takes one set has no second message; arguments past those that
// the command takes are not looked at.
struct SetArguments {
  const char* badFirst;
  const char* badSecond;
};

constexpr SetArguments kToBackArguments{kBadFirstToBack, kBadSecondToBack};
constexpr SetArguments kToFrontArguments{kBadFirstToFront, nullptr};

// False, with the message printed, where an argument that the command takes is not a set.
bool checkSetArguments(const EntityList* args, const SetArguments& taken) {
  const char* const messages[] = {taken.badFirst, taken.badSecond};
  for (const char* bad : messages) {
    if (bad == nullptr || args == nullptr) break;
    if (args->restype != RTPICKS) {
      acutPrintf(bad);
      return false;
    }
    args = args->rbnext;
  }
  return true;
}

struct SavedEcho {
  bool read = false;
  short value = 0;
};

// A value that cannot be read is left alone: it could not be put back.
SavedEcho silenceEcho() {
  SavedEcho saved;
  EntityList value{};
  if (acedGetVar("CMDECHO", &value) != RTNORM || value.restype != RTSHORT) return saved;
  saved.read = true;
  saved.value = value.resval.rint;
  EntityList off{};
  off.restype = RTSHORT;
  off.resval.rint = 0;
  acedSetVar("CMDECHO", &off);
  return saved;
}

void restoreEcho(const SavedEcho& saved) {
  if (!saved.read) return;
  EntityList value{};
  value.restype = RTSHORT;
  value.resval.rint = saved.value;
  acedSetVar("CMDECHO", &value);
}

// Copies the set onto itself, then erases, in index order, the members whose copies exist: a
// member the copy command left out stays where it is.
void recreate(const ads_name set) {
  const DatabaseEnd end = markDatabaseEnd();
  ads_point zero = {0.0, 0.0, 0.0};
  acedCommand(RTSTR, "._copy", RTPICKS, set, RTSTR, "", RTPOINT, zero, RTPOINT, zero, 0);
  std::int32_t length = 0;
  if (acedSSLength(set, &length) != RTNORM) return;
  const std::vector<bool> copied = findCopiedMembers(set, length, end);
  for (std::int32_t i = 0; i < length; ++i) {
    ads_name member;
    if (copied[static_cast<std::size_t>(i)] && acedSSName(set, i, member) == RTNORM) acdbEntDel(member);
  }
}

void redraw() { acedCommand(RTSTR, "._redraw", 0); }

// Removes the chosen members from the cover set. The names are read before the first removal:
// a caller may pass one set as both, and removing from it while walking it would skip members.
void takeOut(const ads_name chosen, std::int32_t length, const ads_name cover) {
  std::vector<std::array<std::int64_t, 2>> members;
  members.reserve(static_cast<std::size_t>(length > 0 ? length : 0));
  for (std::int32_t i = 0; i < length; ++i) {
    std::array<std::int64_t, 2> member{};
    if (acedSSName(chosen, i, member.data()) == RTNORM) members.push_back(member);
  }
  for (const auto& member : members) acedSSDel(member.data(), cover);
}

} // namespace

int sendToBack() {
  SelectionSet chosen;
  SelectionSet cover;
  bool haveCover = true; // false only where "_X" found nothing to put behind
  if (const EntityList* args = acedGetArgs()) {
    if (!checkSetArguments(args, kToBackArguments)) return 0;
    copyName(args->resval.rlname, chosen.name);
    const EntityList* second = args->rbnext;
    if (second != nullptr)
      copyName(second->resval.rlname, cover.name);
    else
      haveCover = selectAll(cover);
  } else {
    acutPrintf(kToBack);
    if (!selectInteractively(chosen)) {
      acutPrintf(kEmptySelection);
      return 0;
    }
    acutPrintf(kCoverPrompt);
    if (!selectInteractively(cover)) haveCover = selectAll(cover);
  }

  const SavedEcho echo = silenceEcho();
  std::int32_t length = 0;
  if (haveCover && acedSSLength(chosen.name, &length) == RTNORM) {
    takeOut(chosen.name, length, cover.name);
    recreate(cover.name);
    redraw();
  }
  cover.own.reset();
  chosen.own.reset();
  restoreEcho(echo);
  acedRetVoid();
  return 0;
}

int bringToFront() {
  SelectionSet chosen;
  if (const EntityList* args = acedGetArgs()) {
    if (!checkSetArguments(args, kToFrontArguments)) return 0;
    copyName(args->resval.rlname, chosen.name);
  } else {
    acutPrintf(kToFront);
    if (!selectInteractively(chosen)) {
      acutPrintf(kEmptySelection);
      return 0;
    }
  }

  const SavedEcho echo = silenceEcho();
  recreate(chosen.name);
  redraw();
  chosen.own.reset();
  restoreEcho(echo);
  return 0;
}
