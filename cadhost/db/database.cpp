// Objects of the database: names, handles, records and the walk over the graphical entities.
#include <algorithm>
#include <cctype>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/fields.h"
#include "cadhost/db/tag_folding.h"
#include "cadhost/db/undo_journal.h"
#include "cadhost/io/code_page.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/dxf/writer.h"

namespace cadhost {

// Keeps the drawing as records that each own a run of slots in one shared tag list, and hands
// callers names instead of pointers. A name is checked and turned into a record id on entry, and
// the id then indexes the records directly. Sections hold ids in file order, and each record
// stores its position there, so walks can start in the middle. Writes either reuse a record's
// slots or append new ones, leaving the old slots for compaction. Text stays in the file's
// encoding until it is read.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Section names are matched exactly, upper case only; an unknown name gives other and is not an
// error.
SectionKind sectionKind(std::string_view name) {
  if (name == "HEADER") return SectionKind::header;
  if (name == "CLASSES") return SectionKind::classes;
  if (name == "TABLES") return SectionKind::tables;
  if (name == "BLOCKS") return SectionKind::blocks;
  if (name == "ENTITIES") return SectionKind::entities;
  if (name == "OBJECTS") return SectionKind::objects;
  return SectionKind::other;
}

namespace {

// The check word of a name: ties it to this database and to this record.
std::int64_t checkWord(std::uint32_t serial, std::uint32_t id) {
  // The multiplier is odd, so the wrapping product and the XOR give a different low half for each
  // id. The serial fills the high half.
  const std::uint32_t mixed = (id * 0x9E3779B1u) ^ 0x5BD1E995u;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(serial) << 32) | mixed);
}

} // namespace

// A record emptied by compaction has no tags and gives an empty type, so the count must be tested
// before the first tag is read.
std::string_view Database::Impl::type(std::uint32_t id) const {
  const Record& r = records[id];
  if (r.count == 0 || tags[r.first].code != 0) return {};
  return trimBlanks(tags[r.first].value());
}

// The first word is the id plus one, so id 4 becomes 5 and a zeroed name never matches a record.
EntityName Database::Impl::nameOf(std::uint32_t id) const {
  return {static_cast<std::int64_t>(id) + 1, checkWord(serial, id)};
}

std::optional<EntityName> CopyResults::operator[](std::size_t i) const {
  if (ids_[i] == kNone) return std::nullopt;
  return EntityName{static_cast<std::int64_t>(ids_[i]) + 1, checkWord(serial_, ids_[i])};
}

std::size_t CopyResults::copied() const {
  return static_cast<std::size_t>(std::count_if(ids_.begin(), ids_.end(), [](std::uint32_t id) { return id != kNone; }));
}

// The range test comes first because the id is then used as an index. A name made under another
// serial fails the check word, and structure records are refused even when the name fits.
std::optional<std::uint32_t> Database::Impl::idOfErasedToo(const EntityName& name) const {
  if (name[0] <= 0 || static_cast<std::uint64_t>(name[0]) > records.size()) return std::nullopt;
  const auto id = static_cast<std::uint32_t>(name[0] - 1);
  if (name[1] != checkWord(serial, id) || (records[id].flags & Record::kStructure) != 0) return std::nullopt;
  return id;
}

// Most lookups go through here, so a name stops working as soon as its record is erased, though
// the record keeps its id.
std::optional<std::uint32_t> Database::Impl::idOf(const EntityName& name) const {
  const auto id = idOfErasedToo(name);
  if (!id || records[*id].erased()) return std::nullopt;
  return id;
}

std::optional<std::uint32_t> Database::Impl::findSection(SectionKind kind) const {
  for (std::uint32_t i = 0; i < sections.size(); ++i)
    if (sectionKind(sections[i].name) == kind) return i;
  return std::nullopt;
}

std::optional<std::uint32_t> Database::Impl::headerRecord() const {
  const auto section = findSection(SectionKind::header);
  if (!section) return std::nullopt;
  return sections[*section].head;
}

Tag Database::Impl::makeTag(int code, std::string_view valueInFile) {
  // The code goes out as its usual text; CR LF pairs in a file that has them.
  const unsigned lineEnds = Tag::kCodeByNumber | (crLf && format == FileFormat::text ? Tag::kCodeCrLf | Tag::kValueCrLf : 0u);
  const std::string_view stored = store(valueInFile);
  if (Tag::fitsInPlace(stored)) return Tag::inPlace(code, stored.data(), lineEnds);
  spills.push_back({stored.data(), static_cast<std::uint32_t>(stored.size()), 0});
  return Tag::spilledTo(code, &spills.back(), lineEnds);
}

void Database::Impl::replaceTags(std::uint32_t id, std::span<const Tag> newTags) {
  journalRecord(*this, id);
  Record& r = records[id];
  if (newTags.size() <= r.count) {
    std::copy(newTags.begin(), newTags.end(), tags.begin() + r.first);
  } else {
    r.first = static_cast<std::uint32_t>(tags.size());
    tags.insert(tags.end(), newTags.begin(), newTags.end());
  }
  r.count = static_cast<std::uint32_t>(newTags.size());
  changed(id);
}

namespace {

// Room for more, grown by at least an eighth: copies made one at a time must not move the whole
// drawing each time, and a huge drawing does not double for one copy.
template <typename T>
void makeRoom(std::vector<T>& items, std::size_t more) {
  const std::size_t needed = items.size() + more;
  if (needed > items.capacity()) items.reserve(std::max(needed, items.capacity() + items.capacity() / 8));
}

} // namespace

void Database::Impl::reserve(std::size_t moreRecords, std::size_t moreTags) {
  makeRoom(records, moreRecords);
  makeRoom(tags, moreTags);
}

void Database::Impl::setTag(std::uint32_t id, std::size_t index, const Tag& tag) {
  journalRecord(*this, id);
  tags[records[id].first + index] = tag;
  changed(id);
}

void Database::Impl::dropTag(std::uint32_t id, std::size_t index) {
  journalRecord(*this, id);
  Record& r = records[id];
  const auto at = tags.begin() + r.first;
  const auto i = static_cast<std::ptrdiff_t>(index);
  // The shorter side moves: a long list whose front entries go one by one costs nothing more
  // than a short one. The record's first slot is then left behind for compaction.
  if (index + 1 < r.count - index) {
    std::copy_backward(at, at + i, at + i + 1);
    ++r.first;
  } else {
    std::copy(at + i + 1, at + r.count, at + i);
  }
  --r.count;
  changed(id);
}

std::uint32_t Database::Impl::addRecord(std::span<const Tag> recordTags, std::uint32_t section,
                                        std::optional<std::uint32_t> beforePosition) {
  const auto id = static_cast<std::uint32_t>(records.size());
  Record r;
  r.first = static_cast<std::uint32_t>(tags.size());
  r.count = static_cast<std::uint32_t>(recordTags.size());
  r.section = section;
  tags.insert(tags.end(), recordTags.begin(), recordTags.end());
  auto& body = sections[section].body;
  const std::uint32_t position = beforePosition ? *beforePosition : static_cast<std::uint32_t>(body.size());
  journalBody(*this, section, position);
  r.position = position;
  records.push_back(r);
  body.insert(body.begin() + position, id);
  for (std::uint32_t p = position + 1; p < body.size(); ++p) records[body[p]].position = p;
  indexHandle(id);
  changed(id, true);
  return id;
}

void Database::Impl::indexHandle(std::uint32_t id, std::string_view type) {
  Record& r = records[id];
  const std::span<const Tag> t = recordTags(id);
  const int handleCode = type == "DIMSTYLE" ? 105 : 5;
  // A drawing without handles has only what is given in memory.
  for (std::size_t i = 1; handles && i < t.size(); ++i) {
    if (t[i].code == handleCode) {
      if (const auto h = parseHandle(t[i].value()); h && *h != 0) {
        r.handle = *h;
        r.flags |= Record::kHasHandle;
        byHandle.add(id);
        return;
      }
    }
  }
  r.handle = nextMemoryHandle++;
  r.flags |= Record::kMemoryHandle;
  byHandle.add(id);
}

// The code page applies only when the file is not Unicode; the way back in utf8 makes the same
// choice, and the two must agree for text to survive a round trip.
std::string Database::Impl::fileText(std::string_view text) const {
  return codePage && !unicode ? codePage->fromUtf8(text) : utf8ToFileText(text, unicode);
}
namespace {

// Plain ASCII without \U+ escapes reads the same in every encoding; most values are such.
bool plainText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; });
}

} // namespace

std::string Database::Impl::utf8(std::string_view text) const {
  if (plainText(text)) return std::string(text);
  return codePage && !unicode ? codePage->toUtf8(text) : fileTextToUtf8(text, unicode);
}
// Avoids a copy for plain text by returning the input itself. Otherwise the view points into
// buffer, so the caller must keep both alive and copy the result before using buffer again.
std::string_view Database::Impl::utf8View(std::string_view text, std::string& buffer) const {
  if (plainText(text)) return text;
  buffer = codePage && !unicode ? codePage->toUtf8(text) : fileTextToUtf8(text, unicode);
  return buffer;
}

Database::Database() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Database::~Database() = default;

bool Database::unicodeFile() const { return impl_->unicode; }
bool Database::hasHandles() const { return impl_->handles; }
bool Database::modified() const { return impl_->modified; }
Database::Revision Database::revision() const { return {impl_->serial, impl_->changes}; }

// A drawing without $ACADVER is treated as AC1009.
std::string Database::version() const { return textVariable("$ACADVER").value_or("AC1009"); }

bool Database::isValid(const EntityName& name) const { return impl_->idOf(name).has_value(); }

std::string_view Database::type(const EntityName& name) const {
  const auto id = impl_->idOf(name);
  return id ? impl_->type(*id) : std::string_view{};
}

std::string Database::handle(const EntityName& name) const {
  const auto id = impl_->idOf(name);
  return id ? formatHandle(impl_->records[*id].handle) : std::string{};
}

std::optional<EntityName> Database::byHandle(std::uint64_t handle) const {
  const auto found = impl_->byHandle.find(handle);
  if (!found || impl_->records[*found].erased()) return std::nullopt;
  return impl_->nameOf(*found);
}

std::optional<EntityName> Database::byHandle(std::string_view hexHandle) const {
  const auto handle = parseHandle(hexHandle);
  if (!handle) return std::nullopt;
  return byHandle(*handle);
}

std::span<const Tag> Database::tags(const EntityName& name) const {
  const auto id = impl_->idOf(name);
  if (!id) return {};
  impl_->dropStaleSortEntries(*id);
  return impl_->recordTags(*id).subspan(1);
}

// Folding first groups the tags into spans, and each span is then decoded into one field with its
// own value.
std::vector<Field> Database::fields(const EntityName& name) const {
  const std::span<const Tag> t = tags(name);
  const std::vector<FieldSpan> spans = foldTags(t);
  std::vector<Field> out;
  out.reserve(spans.size());
  for (const FieldSpan& span : spans) out.push_back(decodeField(*impl_, t, span));
  return out;
}

void Database::visitFieldsWith(const EntityName& name, void (*visit)(void*, const FieldView&),
                               void* context) const {
  const std::span<const Tag> t = tags(name);
  // One buffer serves all fields of the visit, so a visitor must copy text it wants to keep beyond
  // its call.
  std::string buffer;
  foldedFields(t, [&](int code, std::size_t first, std::size_t count) {
    const FieldSpan span{code, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)};
    visit(context, decodeFieldView(*impl_, t, span, buffer));
    return true;
  });
}

// Returns the first field with this code and decodes no other; later fields with the same code
// need fields.
std::optional<FieldValue> Database::field(const EntityName& name, int code) const {
  const std::span<const Tag> t = tags(name);
  for (const FieldSpan& span : foldTags(t))
    if (span.code == code) return decodeField(*impl_, t, span).value;
  return std::nullopt;
}

namespace {

// The graphical entities in file order: sections in order, bodies in order.
template <typename Visit>
void walkGraphical(const Database::Impl& db, std::uint32_t fromSection, std::uint32_t fromPosition,
                   Visit visit) {
  for (std::uint32_t s = fromSection; s < db.sections.size(); ++s) {
    const auto& body = db.sections[s].body;
    // The start position counts only in the first section; later sections are walked from 0.
    for (std::uint32_t p = s == fromSection ? fromPosition : 0; p < body.size(); ++p) {
      const Record& r = db.records[body[p]];
      // The visitor sees only live graphical records and ends the whole walk by returning false.
      if ((r.flags & Record::kGraphical) != 0 && !r.erased() && !visit(body[p])) return;
    }
  }
}

} // namespace

std::vector<EntityName> Database::entities() const {
  std::vector<EntityName> out;
  walkGraphical(*impl_, 0, 0, [&](std::uint32_t id) {
    out.push_back(impl_->nameOf(id));
    return true;
  });
  return out;
}

std::optional<EntityName> Database::firstEntity() const {
  std::optional<EntityName> out;
  walkGraphical(*impl_, 0, 0, [&](std::uint32_t id) {
    out = impl_->nameOf(id);
    return false;
  });
  return out;
}

std::optional<EntityName> Database::nextEntity(const EntityName& after) const {
  // The name is checked by hand because idOf would refuse an erased entity, from which a walk may
  // still continue.
  if (after[0] <= 0 || static_cast<std::uint64_t>(after[0]) > impl_->records.size()) return std::nullopt;
  const auto id = static_cast<std::uint32_t>(after[0] - 1);
  // An erased entity still has its place, so a walk can go on past one erased under it.
  if (impl_->nameOf(id) != after || (impl_->records[id].flags & Record::kGraphical) == 0) return std::nullopt;
  // With A, B and C at 0, 1 and 2, erasing A and compacting puts B at 0 and leaves A's position at
  // 0. The walk therefore starts at A's own position and finds B; adding one would skip it.
  const Record& r = impl_->records[id];
  std::optional<EntityName> out;
  // An erased entity may have left the body: its position is then where it stood.
  walkGraphical(*impl_, r.section, r.erased() ? r.position : r.position + 1, [&](std::uint32_t next) {
    out = impl_->nameOf(next);
    return false;
  });
  return out;
}

std::optional<EntityName> Database::lastEntity() const {
  // Walks backward from the end, so usually few records are read. The test happens before the
  // decrement, which lets the unsigned counters stop at zero.
  for (std::uint32_t s = static_cast<std::uint32_t>(impl_->sections.size()); s-- > 0;) {
    const auto& body = impl_->sections[s].body;
    for (std::size_t p = body.size(); p-- > 0;) {
      const Record& r = impl_->records[body[p]];
      if ((r.flags & Record::kGraphical) != 0 && !r.erased()) return impl_->nameOf(body[p]);
    }
  }
  return std::nullopt;
}

bool Database::isGraphical(const EntityName& name) const {
  const auto id = impl_->idOf(name);
  return id && (impl_->records[*id].flags & Record::kGraphical) != 0;
}

namespace {

const Tag* firstTag(std::span<const Tag> t, int code) {
  for (const Tag& tag : t.subspan(1))
    if (tag.code == code) return &tag;
  return nullptr;
}

std::optional<std::uint32_t> referencedRecord(const Database::Impl& db, const Tag* tag) {
  if (!tag) return std::nullopt;
  const auto h = parseHandle(tag->value());
  const auto found = h ? db.byHandle.find(*h) : std::nullopt;
  if (!found) return std::nullopt;
  const Record& r = db.records[*found];
  if (r.erased() || (r.flags & Record::kHasHandle) == 0) return std::nullopt;
  return found;
}

// The name of the layout a paper-space entity belongs to: its owner (a block record) names its
// LAYOUT object (340), whose name follows its AcDbLayout marker.
std::optional<std::string> layoutOfOwner(const Database::Impl& db, std::uint32_t entity) {
  const auto owner = referencedRecord(db, firstTag(db.recordTags(entity), 330));
  if (!owner || db.type(*owner) != "BLOCK_RECORD") return std::nullopt;
  const auto layout = referencedRecord(db, firstTag(db.recordTags(*owner), 340));
  if (!layout || db.type(*layout) != "LAYOUT") return std::nullopt;
  bool inLayout = false;
  for (const Tag& tag : db.recordTags(*layout)) {
    // Each 100 marker switches the flag afresh, so a code 1 text under an earlier marker, such as
    // the plot settings, is not taken for the layout's name.
    if (tag.code == 100) inLayout = trimBlanks(tag.value()) == "AcDbLayout";
    if (inLayout && tag.code == 1) return db.utf8(tag.value());
  }
  return std::nullopt;
}

} // namespace

Space Database::space(const EntityName& name) const {
  Space out;
  out.layout = "Model";
  const auto id = impl_->idOf(name);
  if (!id) return out;
  const Record& r = impl_->records[*id];
  std::optional<std::string> layout;
  bool paperFlag = false;
  for (const Tag& t : impl_->recordTags(*id).subspan(1)) {
    if (t.code == 67) paperFlag = parseInteger(t.value()).value_or(0) == 1;
    if (t.code == 410 && !layout) layout = impl_->utf8(t.value());
  }
  const bool inPaperBlock = (r.flags & Record::kInPaperBlock) != 0;
  out.paper = paperFlag || inPaperBlock;
  if (layout)
    out.layout = *layout;
  else if (out.paper)
    out.layout = layoutOfOwner(*impl_, *id).value_or("Layout1");
  if (!out.paper && layout && !equalsNoCase(*layout, "Model")) out.paper = true;
  return out;
}

// Layer "0" is the answer both for an entity without a code 8 tag and for an invalid name, whose
// tag list is empty.
std::string Database::layerOf(const EntityName& name) const {
  for (const Tag& t : tags(name))
    if (t.code == 8) return impl_->utf8(t.value());
  return "0";
}

} // namespace cadhost
