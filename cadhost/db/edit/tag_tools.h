// Reading a record's tags the way the editing code needs: tags by code, handle references,
// owners and the 102 groups of reactors and extension dictionaries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cadhost/db/database_impl.h"

namespace cadhost {

// Index of the first tag with this code at or after from (the 0 tag is index 0).
std::optional<std::size_t> findTag(std::span<const Tag> t, int code, std::size_t from = 1);

bool isHandleReferenceCode(int code); // 320-369, 390-399, 480-481

// The live record a handle names (only handles of the file).
std::optional<std::uint32_t> recordOfHandle(const Database::Impl& db, std::uint64_t handle);
// The live record a handle-reference tag names.
std::optional<std::uint32_t> referenced(const Database::Impl& db, const Tag& tag);

// A 102 group of a record: the indices of its opening and closing tags.
struct TagGroup {
  std::size_t open = 0, close = 0;
};
std::optional<TagGroup> findGroup(std::span<const Tag> t, std::string_view name); // "{ACAD_REACTORS"
// Whether tag i lies inside a 102 group (the brackets count as inside). Most records have no
// group: then nothing is allocated.
struct GroupMask {
  std::vector<bool> mask;
  bool operator[](std::size_t i) const { return i < mask.size() && mask[i]; }
};
GroupMask insideGroups(std::span<const Tag> t);

// The handles listed in a record's {ACAD_REACTORS group.
std::vector<std::uint64_t> reactorsOf(std::span<const Tag> t);
// The owner: the first 330 outside the 102 groups.
std::optional<std::size_t> ownerTag(std::span<const Tag> t);
// The extension dictionary: the 360 of the {ACAD_XDICTIONARY group.
std::optional<std::uint64_t> extensionDictionaryOf(std::span<const Tag> t);

// Whether a record can list an entity among its reactors: table entries list their owners, an
// IMAGEDEF its dictionary and reactor objects; looking through their lists is wasted.
bool mayListEntityReactors(const Database::Impl& db, std::uint32_t id);

// Whether a record is a table entry, block content or a structure record, which are not edited
// as objects.
bool inSection(const Database::Impl& db, std::uint32_t id, SectionKind kind);

} // namespace cadhost
