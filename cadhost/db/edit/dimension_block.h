// A DIMENSION (and ARC_DIMENSION) is drawn by the anonymous block it names in 2, an ACAD_TABLE
// by its "*T" block. A copy moved elsewhere needs a block of its own, moved with it, or it would
// be drawn on its original.
#pragma once

#include <optional>
#include <string>

#include "cadhost/db/database_impl.h"
#include "cadhost/db/edit/handles.h"

namespace cadhost {

// A block copied for a copy of its dimension or table: its name and, where the drawing has
// block records, the handles of the original's record and of the new one.
struct OwnBlock {
  std::string name;
  std::optional<std::uint64_t> oldRecord, newRecord;
};

// Copies the block of a dimension or table (its BLOCK_RECORD, BLOCK, contents and ENDBLK) under
// a new anonymous name, its contents moved by offset where the dimension places the block at
// the origin (no 12); none when the block is not found.
std::optional<OwnBlock> copyOwnBlock(Database::Impl& db, HandleSource& handles, std::uint32_t entity,
                                     const Vector3& offset);

} // namespace cadhost
