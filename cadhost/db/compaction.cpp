// Giving back the memory of erased records: their tags, the texts written for them and the
// tags that later writes replaced. The live records keep their tags in order; an erased record
// keeps its name and its place in its section's order (for a walk that goes on past it), but no
// tags and no handle in the index.
#include "cadhost/db/database_impl.h"

namespace cadhost {

void Database::Impl::compact() {
  const char* begin = buffer.data();
  const char* end = begin + buffer.size();
  const auto inBuffer = [&](const char* p) { return p != nullptr && p >= begin && p <= end; };
  std::deque<std::string> kept;
  std::unordered_map<int, std::string_view> codes;
  for (const auto& [code, text] : codeTexts) {
    kept.emplace_back(text);
    codes.emplace(code, kept.back());
  }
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
        kept.emplace_back(t.value());
        t.valueData = kept.back().data();
      }
      if (!inBuffer(t.codeData)) {
        const auto code = codes.find(t.code);
        if (code != codes.end() && code->second == t.codeText()) {
          t.codeData = code->second.data();
        } else {
          kept.emplace_back(t.codeText());
          t.codeData = kept.back().data();
        }
      }
      pool.push_back(t);
    }
    r.first = first;
  }
  tags.swap(pool);
  strings.swap(kept);
  codeTexts.swap(codes);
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
