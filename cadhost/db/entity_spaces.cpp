// Cheap questions about where entities are, for walks over every entity of a large drawing.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

// Any one of three signs is enough: the record lies in a paper space block, its last 67 is 1, or
// its first 410 names a layout other than Model, in any letter case.
bool Database::isInPaperSpace(const EntityName& name) const {
  const auto id = impl_->idOf(name);
  if (!id) return false;
  if ((impl_->records[*id].flags & Record::kInPaperBlock) != 0) return true;
  bool paperFlag = false, seenLayout = false, otherLayout = false;
  std::string buffer;
  for (const Tag& t : impl_->recordTags(*id).subspan(1)) {
    if (t.code == 67) paperFlag = parseInteger(t.value()).value_or(0) == 1;
    if (t.code == 410 && !std::exchange(seenLayout, true))
      otherLayout = !equalsNoCase(impl_->utf8View(t.value(), buffer), "Model");
  }
  return paperFlag || otherLayout;
}

// Counts slots, not entities: erased and non-graphical records are included, so entitiesAt may
// return fewer names than the range is long.
std::size_t Database::entityPlaces() const {
  std::size_t places = 0;
  for (const auto& section : impl_->sections) places += section.body.size();
  return places;
}

// Appends the live graphical entities of the places from up to, but not including, to. With bodies
// of 4 and 6 places, the range 3 to 7 takes place 3 of the first body and places 0 to 2 of the
// second.
void Database::entitiesAt(std::size_t from, std::size_t to, std::vector<EntityName>& out) const {
  std::size_t start = 0; // of this section's body among the places
  for (const auto& section : impl_->sections) {
    const std::size_t size = section.body.size();
    // Only sections that overlap the range go on; for the others the unsigned subtractions below
    // could wrap around.
    if (start + size > from && start < to) {
      const std::size_t first = std::max(from, start) - start, last = std::min(to, start + size) - start;
      for (std::size_t p = first; p < last; ++p) {
        const std::uint32_t id = section.body[p];
        const Record& r = impl_->records[id];
        if ((r.flags & Record::kGraphical) != 0 && !r.erased()) out.push_back(impl_->nameOf(id));
      }
    }
    start += size;
  }
}

} // namespace cadhost
