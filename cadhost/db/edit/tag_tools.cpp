/*
 * Answers questions about one record's tags by short linear scans, without keeping any state.
 * Scans for groups and owners start at index 1, since index 0 is the record's type. Handles are
 * turned into records in one place, recordOfHandle, so that referenced follows the same rule about
 * which records count.
 */
#include "cadhost/db/edit/tag_tools.h"

#include <algorithm>

#include "cadhost/dxf/numbers.h"

namespace cadhost {

std::optional<std::size_t> findTag(std::span<const Tag> t, int code, std::size_t from) {
  for (std::size_t i = from; i < t.size(); ++i)
    if (t[i].code == code) return i;
  return std::nullopt;
}

bool isHandleReferenceCode(int code) {
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

std::optional<std::uint32_t> recordOfHandle(const Database::Impl& db, std::uint64_t handle) {
  const auto found = db.byHandle.find(handle);
  if (!found) return std::nullopt;
  const Record& r = db.records[*found];
  // An erased record can still be found by handle, and so can one whose handle was only given in
  // memory; neither may be the target of a reference.
  if (r.erased() || (r.flags & Record::kHasHandle) == 0) return std::nullopt;
  return found;
}

std::optional<std::uint32_t> referenced(const Database::Impl& db, const Tag& tag) {
  const auto h = parseHandle(tag.value());
  if (!h) return std::nullopt;
  return recordOfHandle(db, *h);
}

// The name includes the opening brace. The first group of that name decides: if no closing bracket
// follows, the result is empty and no later group is tried.
std::optional<TagGroup> findGroup(std::span<const Tag> t, std::string_view name) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i].code != 102 || trimBlanks(t[i].value()) != name) continue;
    for (std::size_t k = i + 1; k < t.size(); ++k)
      if (t[k].code == 102 && trimBlanks(t[k].value()) == "}") return TagGroup{i, k};
    return std::nullopt;
  }
  return std::nullopt;
}

// For the tags 0, 102 {X, 330, 102 }, 330 the mask is false, true, true, true, false. An unclosed
// group covers the rest of the record.
GroupMask insideGroups(std::span<const Tag> t) {
  GroupMask mask;
  if (std::none_of(t.begin(), t.end(), [](const Tag& tag) { return tag.code == 102; })) return mask;
  std::vector<bool>& out = mask.mask;
  out.assign(t.size(), false);
  bool inside = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].code == 102) {
      const std::string_view v = trimBlanks(t[i].value());
      if (!v.empty() && v.front() == '{') inside = true;
      // The closing bracket is marked before the state is cleared, so that it still counts as
      // inside.
      out[i] = inside || v == "}";
      if (v == "}") inside = false;
      continue;
    }
    out[i] = inside;
  }
  return mask;
}

std::vector<std::uint64_t> reactorsOf(std::span<const Tag> t) {
  std::vector<std::uint64_t> out;
  const auto group = findGroup(t, "{ACAD_REACTORS");
  if (!group) return out;
  for (std::size_t i = group->open + 1; i < group->close; ++i)
    if (t[i].code == 330)
      if (const auto h = parseHandle(t[i].value())) out.push_back(*h);
  return out;
}

// Gives an index into the tags, not the handle. The 330 tags of a reactor group are passed over,
// as they name reactors and not the owner.
std::optional<std::size_t> ownerTag(std::span<const Tag> t) {
  bool inside = false;
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (t[i].code == 102) {
      const std::string_view v = trimBlanks(t[i].value());
      inside = !v.empty() && v.front() == '{';
      continue;
    }
    if (!inside && t[i].code == 330) return i;
    // The owner comes before the subclass data.
    if (!inside && t[i].code == 100) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> extensionDictionaryOf(std::span<const Tag> t) {
  const auto group = findGroup(t, "{ACAD_XDICTIONARY");
  if (!group) return std::nullopt;
  // The first 360 settles it: when its handle cannot be read the result is empty, even if another
  // 360 follows.
  for (std::size_t i = group->open + 1; i < group->close; ++i)
    if (t[i].code == 360) return parseHandle(t[i].value());
  return std::nullopt;
}

bool mayListEntityReactors(const Database::Impl& db, std::uint32_t id) {
  return !inSection(db, id, SectionKind::tables) && db.type(id) != "IMAGEDEF";
}

bool inSection(const Database::Impl& db, std::uint32_t id, SectionKind kind) {
  return sectionKind(db.sections[db.records[id].section].name) == kind;
}

} // namespace cadhost
