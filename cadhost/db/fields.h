// Tags folded into fields (points as one field, handle references as entity names) and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

struct FieldSpan {
  int code = 0;
  std::uint32_t first = 0; // index of its first tag
  std::uint32_t count = 1; // 2 or 3 for a point
};

std::vector<FieldSpan> foldTags(std::span<const Tag> tags);
Field decodeField(const Database::Impl& db, std::span<const Tag> tags, const FieldSpan& span);
// The same as a view: a text views the tag, or buffer where it had to be converted.
FieldView decodeFieldView(const Database::Impl& db, std::span<const Tag> tags, const FieldSpan& span,
                          std::string& buffer);
bool sameValue(const FieldValue& a, const FieldValue& b);
// Appends the tags of a field; false (and nothing appended) if the value does not fit the code.
bool encodeField(Database::Impl& db, const Field& field, std::vector<Tag>& out, std::string* error);

} // namespace cadhost

namespace cadhost {

// The tags for a new list of fields in place of old tags: a field that stands for an old one
// with the same value keeps the old tags as they are; the rest are written anew.
bool rewriteFields(Database::Impl& db, std::span<const Tag> oldTags, std::span<const Field> fields,
                   std::vector<Tag>& out, std::string* error);

} // namespace cadhost
