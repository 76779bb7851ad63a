/*
 * Turns tags into typed fields and back. foldTags groups the tags of a point into one span,
 * decodeFieldView reads a span as a value, and encodeField checks a value against its group code
 * and writes it as tags. rewriteFields joins them for an edited list: it aligns the new fields
 * with the old spans, copies the original tags where the value is equal and encodes the rest. A
 * value that does not suit its code is refused with a message, and a failed rewrite leaves the
 * output list as it was.
 */
#include "cadhost/db/fields.h"

#include <cmath>

#include "cadhost/db/field_alignment.h"
#include "cadhost/db/tag_folding.h"
#include "cadhost/dxf/group_codes.h"
#include "cadhost/dxf/numbers.h"

namespace cadhost {

// Greedy: each new code takes the first old one after the last match. With old codes 10 40 50 and
// new codes 40 10, the 40 matches index 1 and the 10 gets -1, because the search has already
// passed index 0. A code that is not found does not move the search on.
std::vector<int> alignFields(std::span<const int> oldCodes, std::span<const int> newCodes) {
  std::vector<int> match(newCodes.size(), -1);
  std::size_t next = 0;
  for (std::size_t i = 0; i < newCodes.size(); ++i) {
    for (std::size_t k = next; k < oldCodes.size(); ++k) {
      if (oldCodes[k] == newCodes[i]) {
        match[i] = static_cast<int>(k);
        next = k + 1;
        break;
      }
    }
  }
  return match;
}

std::vector<FieldSpan> foldTags(std::span<const Tag> tags) {
  std::vector<FieldSpan> spans;
  // A span covers at least one tag, so the number of tags is an upper bound.
  spans.reserve(tags.size());
  foldedFields(tags, [&](int code, std::size_t first, std::size_t count) {
    spans.push_back({code, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)});
    return true;
  });
  return spans;
}

// The text of the result may lie in buffer or in the tags, so both must outlive it, and buffer
// must not be reused while the view is needed.
FieldView decodeFieldView(const Database::Impl& db, std::span<const Tag> tags, const FieldSpan& span,
                          std::string& buffer) {
  FieldView field;
  field.code = span.code;
  const Tag& tag = tags[span.first];
  if (span.count > 1) {
    Vector3 p;
    p.x = parseReal(tag.value()).value_or(0);
    p.y = parseReal(tags[span.first + 1].value()).value_or(0);
    if (span.count == 3) p.z = parseReal(tags[span.first + 2].value()).value_or(0);
    field.value = p;
    // Keeps a point written without a z apart from one whose z is 0, which the value alone cannot
    // show.
    field.hasZ = span.count == 3;
    return field;
  }
  switch (valueTypeOf(span.code).value_or(ValueType::text)) {
  case ValueType::text: field.value = db.utf8View(tag.value(), buffer); break;
  case ValueType::binary: field.value = tag.value(); break;
  case ValueType::real: field.value = parseReal(tag.value()).value_or(0); break;
  case ValueType::int16:
  case ValueType::int32:
  case ValueType::int64:
  case ValueType::boolean: field.value = parseInteger(tag.value()).value_or(0); break;
  case ValueType::handleRef: {
    const std::uint64_t handle = parseHandle(tag.value()).value_or(0);
    // Handle 0 names nothing and is not looked up; it becomes an UnresolvedHandle of 0.
    const auto found = handle != 0 ? db.byHandle.find(handle) : std::nullopt;
    // References name handles of the file, never the ones given in memory.
    if (found && !db.records[*found].erased() && (db.records[*found].flags & Record::kHasHandle) != 0)
      field.value = db.nameOf(*found);
    else
      field.value = UnresolvedHandle{handle};
    break;
  }
  }
  return field;
}

Field decodeField(const Database::Impl& db, std::span<const Tag> tags, const FieldSpan& span) {
  std::string buffer;
  return fieldOf(decodeFieldView(db, tags, span, buffer));
}

// Exact, with no tolerance, and the kind counts too: the integer 1 and the real 1.0 are different
// values.
bool sameValue(const FieldValue& a, const FieldValue& b) { return a == b; }

namespace {

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The ranges admit both signed and unsigned use of a code: 40000 fits an int16 code, 70000 does
// not. The default turns away integers given for text, binary or handle codes.
bool integerFits(ValueType type, std::int64_t v) {
  switch (type) {
  case ValueType::int16: return v >= -32768 && v <= 65535;
  case ValueType::boolean: return v >= -32768 && v <= 32767;
  case ValueType::int32: return v >= -2147483648LL && v <= 4294967295LL;
  case ValueType::int64: return true;
  default: return false;
  }
}

} // namespace

// Appends one tag, or two or three for a point. Every check comes before the first push, so a
// refused field adds nothing to out. The error pointer may be null.
bool encodeField(Database::Impl& db, const Field& field, std::vector<Tag>& out, std::string* error) {
  const int code = field.code;
  const std::string codeWord = "group code " + std::to_string(code);
  if (code < 0 || code > 1071) return fail(error, "no such " + codeWord);
  const ValueType type = valueTypeOf(code).value_or(ValueType::text);
  if (const auto* text = std::get_if<std::string>(&field.value)) {
    // A value takes up one line of the file; a break inside it would shift all the code and value
    // pairs after it.
    if (text->find_first_of("\r\n") != std::string::npos)
      return fail(error, "text of " + codeWord + " holds a line break");
    if (type == ValueType::binary) {
      for (const char c : *text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
          return fail(error, "value of " + codeWord + " is not hexadecimal data");
      out.push_back(db.makeTag(code, *text));
      return true;
    }
    if (type != ValueType::text) return fail(error, codeWord + " takes no text");
    out.push_back(db.makeTag(code, db.fileText(*text)));
    return true;
  }
  if (const auto* real = std::get_if<double>(&field.value)) {
    if (type != ValueType::real) return fail(error, codeWord + " takes no real number");
    if (!std::isfinite(*real)) return fail(error, "value of " + codeWord + " is not finite");
    out.push_back(db.makeTag(code, formatReal(*real)));
    return true;
  }
  if (const auto* integer = std::get_if<std::int64_t>(&field.value)) {
    // An integer is accepted where a real is expected, but a real is refused for an integer code,
    // as it could lose its fraction.
    if (type == ValueType::real) {
      out.push_back(db.makeTag(code, formatReal(static_cast<double>(*integer))));
      return true;
    }
    if (!integerFits(type, *integer)) return fail(error, "value of " + codeWord + " is out of range");
    out.push_back(db.makeTag(code, std::to_string(*integer)));
    return true;
  }
  if (const auto* point = std::get_if<Vector3>(&field.value)) {
    if (!isPointCode(code)) return fail(error, codeWord + " takes no point");
    if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z))
      return fail(error, "point of " + codeWord + " is not finite");
    out.push_back(db.makeTag(code, formatReal(point->x)));
    out.push_back(db.makeTag(code + 10, formatReal(point->y)));
    const int z = pointZCode(code);
    // The point (1, 2, 0) of code 10 becomes two tags without hasZ and three with it; a z other
    // than 0 is written in either case if the code has one.
    if (z != 0 && (field.hasZ || point->z != 0)) out.push_back(db.makeTag(z, formatReal(point->z)));
    return true;
  }
  // Only the two handle kinds are left here, which is what the plain std::get further down relies
  // on.
  if (type != ValueType::handleRef) return fail(error, codeWord + " takes no entity name");
  if (const auto* name = std::get_if<EntityName>(&field.value)) {
    // A reference to an object erased since stays what it was: a handle that names no object.
    const auto id = db.idOfErasedToo(*name);
    // A handle given only in memory means nothing in the file, so a reference to such a record is
    // refused.
    if (!id || (db.records[*id].flags & Record::kHasHandle) == 0)
      return fail(error, "the entity name of " + codeWord + " names no object");
    out.push_back(db.makeTag(code, formatHandle(db.records[*id].handle)));
    return true;
  }
  // Written back without a lookup, so a dangling reference survives an edit of its record.
  const auto& unresolved = std::get<UnresolvedHandle>(field.value);
  out.push_back(db.makeTag(code, formatHandle(unresolved.handle)));
  return true;
}

} // namespace cadhost

namespace cadhost {

// Appends the new tags to out in the order of fields; old fields that no new one matches are left
// out. oldTags must not point into out, which may reallocate while they are being copied.
bool rewriteFields(Database::Impl& db, std::span<const Tag> oldTags, std::span<const Field> fields,
                   std::vector<Tag>& out, std::string* error) {
  const std::vector<FieldSpan> spans = foldTags(oldTags);
  std::vector<int> oldCodes;
  oldCodes.reserve(spans.size());
  for (const FieldSpan& s : spans) oldCodes.push_back(s.code);
  std::vector<int> newCodes;
  newCodes.reserve(fields.size());
  for (const Field& f : fields) newCodes.push_back(f.code);
  const std::vector<int> match = alignFields(oldCodes, newCodes);
  // Marks where this call's tags begin, so that a failure removes only those and keeps what the
  // caller had in out.
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (match[i] >= 0) {
      const FieldSpan& span = spans[static_cast<std::size_t>(match[i])];
      // Copying keeps the original spelling: a real stored as 1.50 stays 1.50 instead of being
      // formatted anew.
      if (sameValue(decodeField(db, oldTags, span).value, fields[i].value)) {
        out.insert(out.end(), oldTags.begin() + span.first, oldTags.begin() + span.first + span.count);
        continue;
      }
      if (span.count > 1) {
        Field changed = fields[i];
        // The old point decides whether a z of 0 is written: one with three tags that changes to
        // (1, 2, 0) keeps its third tag.
        changed.hasZ = span.count == 3;
        if (!encodeField(db, changed, out, error)) {
          out.resize(start);
          return false;
        }
        continue;
      }
    }
    // Reached by new fields and by changed ones that had a single tag.
    if (!encodeField(db, fields[i], out, error)) {
      out.resize(start);
      return false;
    }
  }
  return true;
}

} // namespace cadhost
