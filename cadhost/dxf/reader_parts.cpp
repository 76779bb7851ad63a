#include "cadhost/dxf/reader_parts.h"

#include <cstring>

#include "cadhost/dxf/reader.h"
#include "cadhost/dxf/side_by_side.h"

namespace cadhost {
namespace {

// Where a part begins: its first byte in the text, and the line feeds before it.
struct PartStart {
  std::size_t at = 0;
  std::size_t lineFeeds = 0;
};

// Parts begin near equal shares of the file, at the first tag after a counted piece's start: the
// first line that follows an even count of line feeds.
std::vector<PartStart> partStarts(const FileBytes& bytes, std::size_t skip, std::size_t parts) {
  const std::string_view file = bytes.view();
  std::vector<PartStart> starts{{0, 0}};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t piece = file.size() / parts * k / FileBytes::kPieceBytes;
    const auto before = bytes.lineFeedsBefore(piece);
    if (!before) break;
    std::size_t at = piece * FileBytes::kPieceBytes, lineFeeds = *before;
    do {
      const void* feed = at < file.size() ? std::memchr(file.data() + at, '\n', file.size() - at) : nullptr;
      if (feed == nullptr) return starts;
      at = static_cast<std::size_t>(static_cast<const char*>(feed) - file.data()) + 1;
      ++lineFeeds;
    } while (lineFeeds % 2 != 0);
    if (at >= file.size() || at <= skip || at - skip <= starts.back().at) continue;
    starts.push_back({at - skip, lineFeeds});
  }
  return starts;
}

struct PartResult {
  bool plain = false; // read to its end without a fault, with the count of tags it should hold
  std::size_t count = 0;
  std::size_t zeros = 0;
  std::uint64_t nameAsHandleLine = 0;
};

// Reads the tags of text from start to end into tags from the tag index the line feeds before it
// give; no tag at or beyond most.
PartResult readPart(std::string_view text, PartStart start, std::size_t end, std::optional<std::size_t> endLineFeeds,
                    std::vector<Tag>& tags, std::size_t most, std::deque<TagSpill>& spills) {
  PartResult result;
  TagReader reader(text.substr(0, end), spills);
  reader.resumeAt(start.at, start.lineFeeds + 1);
  std::size_t index = start.lineFeeds / 2;
  const std::size_t limit = endLineFeeds ? *endLineFeeds / 2 : most;
  Tag tag;
  std::size_t zeros = 0;
  while (reader.next(tag)) {
    if (index >= limit) return result;
    tags[index++] = tag;
    zeros += tag.code == 0;
  }
  if (!reader.error().empty() || reader.offset() != end || (endLineFeeds && index != limit)) return result;
  result.plain = true;
  result.count = index - start.lineFeeds / 2;
  result.zeros = zeros;
  result.nameAsHandleLine = reader.nameAsHandleLine();
  return result;
}

} // namespace

std::optional<TagsInParts> readTagsInParts(const FileBytes& bytes, std::size_t skip, std::vector<Tag>& tags,
                                           std::vector<std::deque<TagSpill>*> spills, std::size_t least) {
  const auto lineFeeds = bytes.lineFeeds();
  if (!lineFeeds || bytes.size() < least || skip > bytes.size() || spills.size() < 2) return std::nullopt;
  const std::string_view text = bytes.view().substr(skip);
  {
    std::deque<TagSpill> none;
    if (TagReader(text, none).crOnly()) return std::nullopt;
  }
  const std::vector<PartStart> starts = partStarts(bytes, skip, spills.size());
  const std::size_t parts = starts.size();
  if (parts < 2) return std::nullopt;
  const std::size_t most = *lineFeeds / 2 + 1; // the last tag may lack its line end
  tags.resize(most);
  std::vector<PartResult> results(parts);
  const auto read = [&](std::size_t k) {
    const bool last = k + 1 == parts;
    results[k] = readPart(text, starts[k], last ? text.size() : starts[k + 1].at,
                          last ? std::nullopt : std::optional(starts[k + 1].lineFeeds), tags, most, *spills[k]);
  };
  runSideBySide(parts, read);
  TagsInParts out;
  for (const PartResult& result : results) {
    if (!result.plain) return std::nullopt;
    if (out.nameAsHandleLine == 0) out.nameAsHandleLine = result.nameAsHandleLine;
    out.zeros += result.zeros;
  }
  out.count = starts.back().lineFeeds / 2 + results.back().count;
  tags.resize(out.count);
  return out;
}

} // namespace cadhost
