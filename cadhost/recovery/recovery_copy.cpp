#include "cadhost/recovery/recovery_copy.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cadhost/io/console.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/prompts.h"

namespace cadhost {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCopyInfix = ".recovery";

// Never a shared folder such as /tmp: the copies are the user's work.
fs::path userFolder() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return fs::path(state) / "cadhost/recovery";
  fs::path home;
  if (const char* given = std::getenv("HOME"); given && *given == '/') {
    home = given;
  } else {
    // The writer thread asks too: the reentrant form.
    passwd entry{};
    passwd* user = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &user) == 0 && user && user->pw_dir &&
        *user->pw_dir == '/')
      home = user->pw_dir;
  }
  return home.empty() ? home : home / ".local/state/cadhost/recovery";
}

// FNV-1a: the same name for the same path in every run.
std::uint64_t nameHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The copy's time as the question shows it: the time of day, with the date if not today.
std::string timeOf(const fs::path& copy) {
  struct stat info {};
  if (::stat(copy.c_str(), &info) != 0) return "?";
  std::tm then{}, today{};
  const std::time_t now = std::time(nullptr);
  localtime_r(&info.st_mtime, &then);
  localtime_r(&now, &today);
  const bool sameDay = then.tm_year == today.tm_year && then.tm_yday == today.tm_yday;
  char text[32];
  std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &then);
  return text;
}

// A copy is written only over a regular file of ours or over nothing: a link planted under the
// copy's name beside a shared drawing would lead the write elsewhere.
bool ours(const fs::path& copy) {
  struct stat info {};
  return ::lstat(copy.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

std::string writeAt(const fs::path& copy, const fs::path& drawing, std::string_view text) {
  struct stat there {};
  if (::lstat(copy.c_str(), &there) != 0) {
    if (errno != ENOENT) return copy.string() + ": " + std::strerror(errno);
  } else if (!ours(copy)) {
    return copy.string() + ": is not a file of this user and is left alone";
  }
  SaveTarget target = findSaveTarget(copy, false);
  if (!target.problem.empty()) return copy.string() + ": " + target.problem;
  // The copy is as private as the drawing, and stays writable for the next one.
  struct stat original {};
  if (!drawing.empty() && ::stat(drawing.c_str(), &original) == 0) {
    original.st_mode |= S_IWUSR;
    target.old = original;
  }
  const std::string error = replaceWholeFile(target, text);
  return error.empty() ? error : copy.string() + ": " + error;
}

} // namespace

fs::path recoveryCopyBeside(const fs::path& drawing) {
  if (drawing.empty()) return {};
  fs::path copy = drawing;
  copy.replace_filename(drawing.stem().string() + kCopyInfix + drawing.extension().string());
  return copy;
}

fs::path recoveryCopyForUser(const fs::path& drawing) {
  const fs::path folder = userFolder();
  if (folder.empty()) return {};
  if (drawing.empty()) return folder / ("new-drawing-" + std::to_string(::getpid()) + kCopyInfix + ".dxf");
  std::error_code error;
  const std::string full = fs::absolute(drawing, error).lexically_normal().string();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(nameHash(full)));
  // The name's own part for a person who looks into the folder; the hash keeps it unique.
  return folder / (drawing.stem().string().substr(0, 64) + "-" + hash + kCopyInfix + drawing.extension().string());
}

std::optional<fs::path> findRecoveryCopy(const fs::path& drawing) {
  std::optional<fs::path> found;
  fs::file_time_type newest{};
  for (const fs::path& copy : {recoveryCopyBeside(drawing), recoveryCopyForUser(drawing)}) {
    std::error_code error;
    if (copy.empty() || !ours(copy)) continue;
    const auto time = fs::last_write_time(copy, error);
    if (error || (found && time <= newest)) continue;
    found = copy;
    newest = time;
  }
  return found;
}

RecoveryWrite writeRecoveryCopy(const fs::path& drawing, std::string_view text) {
  std::string errors;
  if (!drawing.empty()) {
    const fs::path beside = recoveryCopyBeside(drawing);
    errors = writeAt(beside, drawing, text);
    if (errors.empty()) return {beside, {}};
  }
  const fs::path forUser = recoveryCopyForUser(drawing);
  if (forUser.empty()) return {{}, (errors.empty() ? "" : errors + "; ") + "there is no home folder for a copy"};
  std::error_code made;
  fs::create_directories(forUser.parent_path(), made);
  fs::permissions(forUser.parent_path(), fs::perms::owner_all, made);
  const std::string error = writeAt(forUser, drawing, text);
  if (error.empty()) return {forUser, {}};
  return {{}, errors.empty() ? error : errors + "; " + error};
}

void removeRecoveryCopies(const fs::path& drawing) {
  for (const fs::path& copy : {recoveryCopyBeside(drawing), recoveryCopyForUser(drawing)}) {
    std::error_code error;
    if (!copy.empty() && ours(copy)) fs::remove(copy, error);
  }
}

LoadResult loadOfferingRecovery(const fs::path& drawing) {
  if (const auto copy = findRecoveryCopy(drawing)) {
    const std::string question =
        "A recovery copy from " + timeOf(*copy) + " exists. Open it instead? [Yes/No] <No>: ";
    if (askYesNo(question).value_or(false)) {
      LoadResult recovered = Database::load(*copy);
      if (recovered.drawing) {
        // What the copy holds is not in the drawing's file yet.
        recovered.drawing->markModified();
        print("Opened the recovery copy " + copy->string() + "; SAVE writes it to " + drawing.string() + ".\n");
        return recovered;
      }
      print("The recovery copy cannot be read: " + recovered.error + "\n");
    }
  }
  return Database::load(drawing);
}

} // namespace cadhost
