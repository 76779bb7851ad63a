// System variables: the HEADER's 9 $NAME tags and the value tags after each.
#include <algorithm>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/undo_journal.h"
#include "cadhost/db/fields.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

// Reads and writes system variables directly in the tags of the HEADER record, without a separate
// table. A lookup gives a pair of indexes into that record's tags, the first value and one past
// the last, counted from its 0 SECTION tag. The getters fold that range into fields; the setters
// end in setVariableTags, which overwrites the values in place or rebuilds the record. takeHandle
// takes the same path to move $HANDSEED on. A range holds only until the header changes size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Database::Impl::variableRange(std::string_view name) const {
  const auto header = headerRecord();
  if (!header) return std::nullopt;
  const auto t = recordTags(*header);
  for (std::uint32_t i = 1; i < t.size(); ++i) {
    if (t[i].code != 9 || !equalsNoCase(trimBlanks(t[i].value()), name)) continue;
    std::uint32_t end = i + 1;
    while (end < t.size() && t[end].code != 9) ++end;
    // A name followed at once by another 9 gives an empty range: the variable exists but has no
    // value, which callers must tell apart from nullopt.
    return std::pair{i + 1, end};
  }
  return std::nullopt;
}

// Each new handle needs $HANDSEED, so handSeedAt remembers the index of its 9 tag; 0 means not
// known, since index 0 is the 0 SECTION tag. The tag at the remembered place is checked before
// use, and if it is another one the full search runs and sets the index again.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Database::Impl::handSeedRange() const {
  if (const auto header = headerRecord(); header && handSeedAt != 0) {
    const auto t = recordTags(*header);
    if (handSeedAt < t.size() && t[handSeedAt].code == 9 &&
        equalsNoCase(trimBlanks(t[handSeedAt].value()), "$HANDSEED")) {
      std::uint32_t end = handSeedAt + 1;
      while (end < t.size() && t[end].code != 9) ++end;
      return std::pair{handSeedAt + 1, end};
    }
  }
  const auto range = variableRange("$HANDSEED");
  handSeedAt = range ? range->first - 1 : 0;
  return range;
}

namespace {
constexpr std::uint64_t kLastHandle = ~std::uint64_t{0};
} // namespace

// A missing, unreadable or zero $HANDSEED is replaced by the largest handle of the indexed records
// with kHasHandle, plus one: 1A and 2F give 30. The result may be in use, so takeHandle passes it
// through freeHandleFrom.
std::uint64_t Database::Impl::handleSeed() const {
  std::uint64_t seed = 0;
  if (const auto range = handSeedRange(); range && range->first < range->second)
    seed = parseHandle(recordTags(*headerRecord())[range->first].value()).value_or(0);
  if (seed != 0) return seed;
  byHandle.forEach([&](std::uint32_t id) {
    if ((records[id].flags & Record::kHasHandle) != 0) seed = std::max(seed, records[id].handle);
  });
  return seed == kLastHandle ? 1 : seed + 1;
}

std::uint64_t Database::Impl::freeHandleFrom(std::uint64_t handle) const {
  // Past the last handle the lowest free one is taken: a seed never wraps to 0.
  while (handle == 0 || byHandle.contains(handle)) handle = handle == kLastHandle ? 1 : handle + 1;
  return handle;
}

// With seed 2F in use and 30 free, this returns 30 and writes 31 as the new seed. A drawing
// without handles takes the next number from a counter in memory, and its header stays untouched.
std::uint64_t Database::Impl::takeHandle() {
  if (!handles) return nextMemoryHandle++;
  const std::uint64_t handle = freeHandleFrom(handleSeed());
  // One past the last handle would be 0, so the seed stays at the last handle; once that is in
  // use, freeHandleFrom goes on from 1.
  const Field value{5, formatHandle(handle == kLastHandle ? handle : handle + 1)};
  setVariableTags("$HANDSEED", std::span<const Field>(&value, 1));
  return handle;
}

// Gives false when a value does not fit its group code. New values are built in a separate vector
// first, so a refused one leaves the variable's old tags as they were.
bool Database::Impl::setVariableTags(std::string_view name, std::span<const Field> values) {
  auto header = headerRecord();
  if (!header) {
    // A drawing without a HEADER gets one in front of everything.
    Section section;
    section.name = "HEADER";
    const Tag head[] = {makeTag(0, "SECTION"), makeTag(2, "HEADER")};
    const Tag end[] = {makeTag(0, "ENDSEC")};
    journalSections(*this);
    // The HEADER goes in at index 0, which moves the other sections up by one; the section index
    // in each record has to follow.
    for (Record& r : records) ++r.section;
    // The tags and the record are appended at the end of their arrays; the place in the drawing
    // comes from the order of sections, not from these indexes.
    const auto addStructure = [&](std::span<const Tag> t) {
      Record r;
      r.first = static_cast<std::uint32_t>(tags.size());
      r.count = static_cast<std::uint32_t>(t.size());
      r.flags = Record::kStructure;
      tags.insert(tags.end(), t.begin(), t.end());
      records.push_back(r);
      return static_cast<std::uint32_t>(records.size() - 1);
    };
    section.head = addStructure(head);
    section.end = addStructure(end);
    sections.insert(sections.begin(), std::move(section));
    header = sections.front().head;
  }
  // Taken only now, because appending the structure tags above can move the tag array and leave an
  // earlier span dangling.
  const auto old = recordTags(*header);
  const auto range = equalsNoCase(name, "$HANDSEED") ? handSeedRange() : variableRange(name);
  if (range) {
    // Values of as many tags as before are written in place: no copy of the whole header.
    const auto oldValues = old.subspan(range->first, range->second - range->first);
    std::vector<Tag> newValues;
    if (!rewriteFields(*this, oldValues, values, newValues, nullptr)) return false;
    if (newValues.size() == oldValues.size()) {
      journalRecord(*this, *header);
      Tag* at = tags.data() + records[*header].first + range->first;
      for (std::size_t i = 0; i < newValues.size(); ++i) {
        // Equal tags are skipped so that setting a variable to the value it has does not call
        // changed().
        if (newValues[i].sameAs(at[i])) continue;
        at[i] = newValues[i];
        changed();
      }
      return true;
    }
  }
  handSeedAt = 0; // the header changes size
  std::vector<Tag> updated;
  if (range) {
    updated.assign(old.begin(), old.begin() + range->first);
    if (!rewriteFields(*this, old.subspan(range->first, range->second - range->first), values, updated, nullptr))
      return false;
    updated.insert(updated.end(), old.begin() + range->second, old.end());
  } else {
    updated.assign(old.begin(), old.end());
    // An unknown variable is added after the last tag of the header, its 9 tag first and then its
    // values.
    updated.push_back(makeTag(9, std::string(name)));
    if (!rewriteFields(*this, {}, values, updated, nullptr)) return false;
  }
  const auto unchanged = [&] {
    if (updated.size() != old.size()) return false;
    for (std::size_t i = 0; i < old.size(); ++i)
      if (!updated[i].sameAs(old[i])) return false;
    return true;
  };
  if (!unchanged()) replaceTags(*header, updated);
  return true;
}

std::optional<std::vector<Field>> Database::variable(std::string_view name) const {
  const auto range = impl_->variableRange(name);
  if (!range) return std::nullopt;
  const auto t = impl_->recordTags(*impl_->headerRecord()).subspan(range->first, range->second - range->first);
  std::vector<Field> out;
  for (const FieldSpan& span : foldTags(t)) out.push_back(decodeField(*impl_, t, span));
  return out;
}

// Only the first field counts. A whole number is widened to double here, while intVariable does
// not turn a real into an integer.
std::optional<double> Database::realVariable(std::string_view name) const {
  const auto values = variable(name);
  if (!values || values->empty()) return std::nullopt;
  if (const auto* v = std::get_if<double>(&values->front().value)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&values->front().value)) return static_cast<double>(*v);
  return std::nullopt;
}

std::optional<std::int64_t> Database::intVariable(std::string_view name) const {
  const auto values = variable(name);
  if (!values || values->empty()) return std::nullopt;
  if (const auto* v = std::get_if<std::int64_t>(&values->front().value)) return *v;
  return std::nullopt;
}

std::optional<std::string> Database::textVariable(std::string_view name) const {
  const auto values = variable(name);
  if (!values || values->empty()) return std::nullopt;
  if (const auto* v = std::get_if<std::string>(&values->front().value)) return *v;
  return std::nullopt;
}

std::optional<Vector3> Database::pointVariable(std::string_view name) const {
  const auto values = variable(name);
  if (!values || values->empty()) return std::nullopt;
  if (const auto* v = std::get_if<Vector3>(&values->front().value)) return *v;
  return std::nullopt;
}

// The name becomes the value of a 9 tag, which is one line in a text DXF: a line break in it would
// shift the pairs of code and value that follow.
bool Database::setVariable(std::string_view name, std::span<const Field> values) {
  if (name.empty() || name.front() != '$' || name.find_first_of("\r\n") != std::string_view::npos) return false;
  return impl_->setVariableTags(name, values);
}

// The group code already in the drawing is kept; 40 serves only a variable that is new or has no
// value. The integer and text setters treat their code argument the same way.
bool Database::setRealVariable(std::string_view name, double value) {
  int code = 40;
  if (const auto old = variable(name); old && !old->empty()) code = old->front().code;
  const Field field{code, value};
  return setVariable(name, std::span<const Field>(&field, 1));
}

bool Database::setIntVariable(std::string_view name, std::int64_t value, int code) {
  if (const auto old = variable(name); old && !old->empty()) code = old->front().code;
  const Field field{code, value};
  return setVariable(name, std::span<const Field>(&field, 1));
}

bool Database::setTextVariable(std::string_view name, std::string_view utf8, int code) {
  if (const auto old = variable(name); old && !old->empty()) code = old->front().code;
  const Field field{code, std::string(utf8)};
  return setVariable(name, std::span<const Field>(&field, 1));
}

} // namespace cadhost
