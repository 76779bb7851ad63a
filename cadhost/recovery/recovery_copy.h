// The recovery copy of a drawing: where it lies, how it is written and found, and the offer to
// open it in the drawing's place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cadhost/db/database.h"

namespace cadhost {

// Where a drawing's recovery copy lies: beside it ("plan.dxf" gives "plan.recovery.dxf"), or,
// where that folder cannot take it, in the per-user folder ($XDG_STATE_HOME/cadhost/recovery,
// else ~/.local/state/cadhost/recovery) under a name made from the drawing's full path. A new
// drawing that was never saved (empty path) has its copy in the per-user folder, named by the
// process. Without a home folder there is no per-user copy (an empty path).
std::filesystem::path recoveryCopyBeside(const std::filesystem::path& drawing);
std::filesystem::path recoveryCopyForUser(const std::filesystem::path& drawing);

// The recovery copy of this drawing that is there (the newer of the two places), if any.
std::optional<std::filesystem::path> findRecoveryCopy(const std::filesystem::path& drawing);

// Writes the recovery copy of a drawing from its DXF text: beside the drawing, else in the
// per-user folder, each atomically. The copy written, or the error naming the files tried.
struct RecoveryWrite {
  std::filesystem::path copy; // empty on failure
  std::string error;
};
RecoveryWrite writeRecoveryCopy(const std::filesystem::path& drawing, std::string_view text);

// Reads a drawing to open. Where it has a recovery copy, asks first ("A recovery copy from
// 14:32 exists. Open it instead?"); on yes the copy is read in its place and counts as a
// drawing with unsaved changes, on no (or Enter) the drawing itself, and the copy stays.
LoadResult loadOfferingRecovery(const std::filesystem::path& drawing);

// Removes the drawing's copies in both places (only files of this user, never a link).
void removeRecoveryCopies(const std::filesystem::path& drawing);

} // namespace cadhost
