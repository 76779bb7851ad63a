// Autosave: a recovery copy (recovery_copy.h) of a changed drawing every SAVETIME minutes,
// written in the background from a snapshot taken while cadhost waits at the command prompt,
// and removed when the drawing is saved or left normally.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cadhost/recovery/recovery_copy.h"
#include "cadhost/db/database.h"

namespace cadhost {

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
