// Giving back the memory of erased records: their tags, the texts written for them and the
// tags that later writes replaced. The live records keep their tags in order; an erased record
// keeps its name and its place in its section's order (for a walk that goes on past it), but no
// tags and no handle in the index.
#include "cadhost/db/database_impl.h"
#include "cadhost/db/undo_journal.h"

namespace cadhost {

void Database::Impl::compact() {
  const bool keepStorage = journalCompaction(*this);
  const std::string_view file = buffer.view();
  const auto inBuffer = [&](const char* p) { return p != nullptr && p >= file.data() && p <= file.data() + file.size(); };
  TextStore kept;
  std::deque<TagSpill> keptSpills;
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
      const Tag t = tags[r.first + i];
      if (keepStorage) {
        pool.push_back(t);
        continue;
      }
      const std::string_view value = t.value();
      const unsigned lineEnds = t.lineEnds;
      if (inBuffer(value.data()) && !t.spilled) {
        pool.push_back(t);
        continue;
      }
      TagSpill place{value.data(), static_cast<std::uint32_t>(value.size()), 0};
      if (inBuffer(value.data())) {
        // Spilled in the file: the place stays where it was.
        place.codeSize = static_cast<std::uint8_t>((lineEnds & Tag::kCodeByNumber) ? 0 : t.codeText().size());
      } else {
        // Storage is rebuilt here: the value goes there, after its code's text where the code
        // has no usual text to be written as.
        const std::string_view code = (lineEnds & Tag::kCodeByNumber) ? std::string_view{} : t.codeText();
        const std::size_t before = code.empty() ? 0 : code.size() + ((lineEnds & Tag::kCodeCrLf) ? 2 : 1);
        std::string text(code);
        if (before > 0) text += (lineEnds & Tag::kCodeCrLf) ? "\r\n" : "\n";
        text += value;
        place.valueData = kept.add(text).data() + before;
        place.codeSize = static_cast<std::uint8_t>(code.size());
        if (before == 0 && Tag::fitsInPlace(value)) {
          pool.push_back(Tag::inPlace(static_cast<int>(t.code), place.valueData, lineEnds));
          continue;
        }
      }
      keptSpills.push_back(place);
      pool.push_back(Tag::spilledTo(static_cast<int>(t.code), &keptSpills.back(), lineEnds));
    }
    r.first = first;
  }
  tags.swap(pool);
  if (!keepStorage) {
    strings.swap(kept);
    spills.swap(keptSpills);
  }
  for (Section& section : sections) {
    std::vector<std::uint32_t> body;
    body.reserve(section.body.size());
    for (const std::uint32_t id : section.body) {
      records[id].position = static_cast<std::uint32_t>(body.size());
      if (!records[id].erased()) body.push_back(id);
    }
    section.body.swap(body);
  }
  byHandle.dropIf([&](std::uint32_t id) { return records[id].erased(); });
}

} // namespace cadhost
