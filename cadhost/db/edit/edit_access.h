// Helpers of the editing code that need the inside of the database: sections made on demand,
// the owners of the spaces, and the reactors that tie an IMAGE to its IMAGEDEF.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cadhost/db/database_impl.h"

namespace cadhost {

struct EditAccess {
  Database::Impl& db;

  // The section of this kind, made (empty) if the drawing has none.
  std::optional<std::uint32_t> ensureSection(SectionKind kind, std::string_view name);
  // The handle of the block record of model space (or paper space).
  std::optional<std::uint64_t> spaceOwner(bool paper) const;
  // The live IMAGEDEF an IMAGE names in 340.
  std::optional<std::uint32_t> imageDefOf(std::uint32_t image) const;
  // A new IMAGEDEF_REACTOR with this handle for an image, at the end of the OBJECTS section.
  void makeReactor(std::uint64_t reactor, std::uint64_t image);
};

} // namespace cadhost
