// Giving back the memory of erased records: their tags, the texts written for them and the
// tags that later writes replaced. The live records keep their tags in order; an erased record
// keeps its name and its place in its section's order (for a walk that goes on past it), but no
// tags and no handle in the index.
#include "cadhost/db/database_impl.h"

namespace cadhost {

void Database::Impl::compact() {
  const std::string_view file = buffer.view();
  const auto inBuffer = [&](const char* p) { return p != nullptr && p >= file.data() && p <= file.data() + file.size(); };
  std::deque<std::string> kept;
  std::size_t live = 0;
  for (const Record& r : records)
    if (!r.erased()) live += r.count;
  std::vector<Tag> pool;
  pool.reserve(live);
  for (Record& r : records) {
    if (r.erased()) {
      r.first = 0;
      r.count = 0;
      continue;
    }
    const auto first = static_cast<std::uint32_t>(pool.size());
    for (std::uint32_t i = 0; i < r.count; ++i) {
      Tag t = tags[r.first + i];
      if (!inBuffer(t.valueData)) {
        // A text tag finds its code text just before its value: keep the two together.
        const std::size_t before =
            (t.lineEnds & Tag::kCodeByNumber) ? 0 : t.codeSize + ((t.lineEnds & Tag::kCodeCrLf) ? 2 : 1);
        kept.emplace_back(t.valueData - before, before + t.valueSize);
        t.valueData = kept.back().data() + before;
      }
      pool.push_back(t);
    }
    r.first = first;
  }
  tags.swap(pool);
  strings.swap(kept);
  for (Section& section : sections) {
    std::vector<std::uint32_t> body;
    body.reserve(section.body.size());
    for (const std::uint32_t id : section.body) {
      records[id].position = static_cast<std::uint32_t>(body.size());
      if (!records[id].erased()) body.push_back(id);
    }
    section.body.swap(body);
  }
  std::erase_if(byHandle, [&](const auto& entry) { return records[entry.second].erased(); });
}

} // namespace cadhost
