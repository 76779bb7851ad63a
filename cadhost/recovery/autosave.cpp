/*
 * Runs a background thread that writes recovery copies of a changed drawing. An Idle object
 * publishes the drawing and its revision under the mutex and wakes the thread, which waits out the
 * interval, serialises the drawing and then writes the text with the mutex released. The flags
 * snapshotting_ and writing_ mark those two unlocked stretches, and the main thread waits on them
 * before it touches the drawing or removes copies.
 */
#include "cadhost/recovery/autosave.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <utility>

#include "cadhost/session/session.h"

namespace cadhost {
namespace fs = std::filesystem;

Autosave::Autosave() {
  // Signals are the main thread's: a Ctrl+C must interrupt its wait for input, not this writer.
  sigset_t all, before;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the block comes before the start and the old mask
  // returns after it.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Autosave::~Autosave() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

Autosave::Idle::Idle(Autosave& autosave, const Database& drawing, const fs::path& path, double minutes)
    : autosave_(autosave) {
  {
    std::lock_guard lock(autosave_.mutex_);
    autosave_.idle_ = true;
    autosave_.drawing_ = &drawing;
    autosave_.path_ = path;
    autosave_.interval_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::ratio<60>>(minutes > 0 ? minutes : 0));
    autosave_.modified_ = drawing.modified();
    autosave_.revision_ = drawing.revision();
  }
  autosave_.changed_.notify_all();
}

Autosave::Idle::~Idle() {
  std::unique_lock lock(autosave_.mutex_);
  // Waits for the serialisation only; the slower file write works on its own text and may go on
  // during the next command.
  autosave_.changed_.wait(lock, [&] { return !autosave_.snapshotting_; });
  autosave_.idle_ = false;
  autosave_.drawing_ = nullptr;
}

void Autosave::forget(const fs::path& drawing) {
  std::unique_lock lock(mutex_);
  // Removing the copies during a write would let the writer put one back afterwards.
  changed_.wait(lock, [&] { return !writing_; });
  written_.reset();
  changeSeen_.reset();
  removeRecoveryCopies(drawing);
}

std::string Autosave::takeError() {
  std::lock_guard lock(mutex_);
  return std::exchange(error_, {});
}

void Autosave::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const bool pending = idle_ && modified_ && interval_.count() > 0 && written_ != revision_;
    if (!pending) {
      if (idle_ && !modified_) changeSeen_.reset(); // saved: the clock starts at the next change
      changed_.wait(lock);
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    // The time survives the end of an Idle: with 10 minutes set, a change seen at 12:00 and a
    // command running until 12:15, the snapshot is taken at the next prompt.
    if (!changeSeen_) changeSeen_ = now;
    if (now < *changeSeen_ + interval_) {
      changed_.wait_until(lock, *changeSeen_ + interval_);
      continue;
    }
    // The main thread waits at the prompt and cannot leave it before the snapshot is taken.
    snapshotting_ = true;
    const Database* drawing = drawing_;
    const fs::path path = path_;
    const Database::Revision revision = revision_;
    lock.unlock();
    // An exception here would end the program and take the unsaved work with it.
    std::string text, failure;
    try {
      text = drawing->serialize();
    } catch (const std::exception& e) {
      failure = std::string("no snapshot could be taken: ") + e.what();
    }
    lock.lock();
    snapshotting_ = false;
    writing_ = true;
    // Set even if the snapshot or write fails, so a failing revision is not tried again in a loop.
    written_ = revision;
    changeSeen_.reset();
    changed_.notify_all();
    lock.unlock();
    if (failure.empty()) {
      try {
        failure = writeRecoveryCopy(path, text).error;
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    lock.lock();
    writing_ = false;
    if (!failure.empty()) error_ = failure;
    changed_.notify_all();
  }
}

Autosave* autosave() { return session().autosave.get(); }

void forgetRecoveryCopy(const fs::path& drawing) {
  if (Autosave* writer = autosave()) writer->forget(drawing);
}

} // namespace cadhost
