// A DIMENSION (and ARC_DIMENSION) is drawn by the anonymous block it names in 2, an ACAD_TABLE
// by its "*T" block. A copy moved elsewhere needs a block of its own, moved with it, or it would
// be drawn on its original.
#pragma once

#include <optional>
#include <string>

#include "cadhost/db/database_impl.h"
#include "cadhost/edit/handles.h"

namespace cadhost {

// Copies the block of a dimension or table (its BLOCK_RECORD, BLOCK, contents and ENDBLK) under
// a new anonymous name, its contents moved by offset where the dimension places the block at
// the origin (no 12); the new name, or none when the block is not found.
std::optional<std::string> copyOwnBlock(Database::Impl& db, HandleSource& handles, std::uint32_t entity,
                                        const Vector3& offset);

} // namespace cadhost
