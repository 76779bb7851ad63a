// Autosave and recovery: a recovery copy of a changed drawing every SAVETIME minutes, written
// in the background from a snapshot taken while cadhost waits at the command prompt, removed
// when the drawing is saved or left normally, and offered when the drawing is opened again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cadhost/db/database.h"

namespace cadhost {

// Where a drawing's recovery copy lies: beside it ("plan.dxf" gives "plan.recovery.dxf"), or,
// where that folder cannot take it, in the per-user folder ($XDG_STATE_HOME/cadhost/recovery,
// else ~/.local/state/cadhost/recovery) under a name made from the drawing's full path. A new
// drawing that was never saved (empty path) has its copy in the per-user folder, named by the
// process.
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

// The background writer of one program run. The main thread says when it waits at the command
// prompt (Idle): only then is the drawing read for a snapshot, so a command never sees it change
// and never waits for more than the snapshot's serialisation.
class Autosave {
public:
  Autosave();
  ~Autosave(); // finishes a write in progress
  Autosave(const Autosave&) = delete;
  Autosave& operator=(const Autosave&) = delete;

  // The main thread waits for input, touching no drawing, for the object's lifetime. minutes:
  // SAVETIME, 0 for none.
  class Idle {
  public:
    Idle(Autosave& autosave, const Database& drawing, const std::filesystem::path& path, double minutes);
    ~Idle();
    Idle(const Idle&) = delete;
    Idle& operator=(const Idle&) = delete;

  private:
    Autosave& autosave_;
  };

  // The drawing's recovery copy is of no use any more (the drawing was saved, or is left
  // normally): waits for a write in progress and removes the copies in both places.
  void forget(const std::filesystem::path& drawing);
  // What went wrong in the last write since the last call, to be said between commands.
  std::string takeError();

private:
  void run();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool idle_ = false;        // the main thread waits at the command prompt
  bool snapshotting_ = false; // the writer reads the drawing: the main thread must wait
  bool writing_ = false;
  const Database* drawing_ = nullptr;
  std::filesystem::path path_;
  std::chrono::steady_clock::duration interval_{};
  bool modified_ = false;
  Database::Revision revision_;
  std::optional<Database::Revision> written_; // of the drawing in the last copy
  std::optional<std::chrono::steady_clock::time_point> changeSeen_;
  std::string error_;
  std::thread thread_; // started by the constructor, with every signal blocked
};

// The session's writer, or null where none runs (unit tests, fuzzing).
Autosave* autosave();
// Removes the recovery copy of that drawing, if a writer runs.
void forgetRecoveryCopy(const std::filesystem::path& drawing);

} // namespace cadhost
