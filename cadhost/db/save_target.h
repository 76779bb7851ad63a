// Where and how a save writes: the file at the end of a chain of symbolic links, the checks
// that keep a save from replacing what is no drawing file, and the temporary files beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace cadhost {

struct SaveTarget {
  std::filesystem::path file;     // the file that is replaced: a link's target, never the link
  std::optional<struct stat> old; // what is there now; nothing for a new file
  std::string problem;            // why the file may not be written at all (empty: it may)
};

// Follows symbolic links from the name given to the file they lead to (which need not exist),
// and says whether a drawing may be saved there: a device, a FIFO, a socket or a folder is
// refused, and so is a write-protected file unless replaceWriteProtected.
SaveTarget findSaveTarget(const std::filesystem::path& file, bool replaceWriteProtected);

// True for an existing file that has no write permission at all or that this process may not
// write: a save asks before it replaces such a file.
bool writeProtected(const struct stat& info, const std::filesystem::path& file);

// The name of a temporary file for this drawing in its folder, short enough for any name the
// folder allows: "." + the name (cut if need be) + ".~" + six random characters.
std::string temporaryName(const std::filesystem::path& file);

// Where a save of a file with other hard links keeps the whole new drawing until the copy over
// the file is finished and flushed: "." + the name (cut if need be) + ".~saved". A kill in
// between leaves it there, and OPEN of the file offers it.
std::string interruptedSaveName(const std::filesystem::path& file);
// That name, if a file is there (file is followed through symbolic links first).
std::optional<std::string> wholeCopyOfInterruptedSave(const std::filesystem::path& file);

// Removes temporary files that earlier saves of this drawing left (a process killed while it
// saved); one that another process is still writing is locked and left alone.
void removeStaleTemporaries(const std::filesystem::path& file);

// The file a file is written to first: unnamed where the file system allows (nothing is left
// behind if the process is killed), else named beside the target; locked while it is written,
// so that another save does not take it for a leftover. Closed, and removed unless it was
// renamed over the target or kept, when the object goes.
class TemporaryFile {
public:
  explicit TemporaryFile(const std::filesystem::path& target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }      // negative if it could not be made
  int openError() const { return error_; }

  // Gives it the owner, group and permissions of the file it replaces, as far as this process
  // may (the group alone where the owner cannot be kept); a new file gets the usual ones.
  void takeOwnership(const std::optional<struct stat>& old);
  // Puts it in the target's place and flushes the folder. False with errno set on failure.
  bool renameOverTarget();
  // Gives it the name given, in place of any file of that name, flushes the folder and leaves
  // it there. False with errno set on failure.
  bool keepAs(const std::string& name);
  // Removes it after all (from under the name it was kept as).
  void discard();

private:
  bool name();
  std::filesystem::path target_;
  std::string name_; // empty while unnamed
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

// Makes a rename in the folder durable. False with errno set if it could not be flushed; a file
// system that offers no folder flush (EINVAL, ENOTSUP) is no failure.
bool syncFolder(const std::filesystem::path& folder);

// Writes text in place of the target's file (a file with no other hard links): a temporary file
// beside it, flushed, then renamed over it; an old file keeps its owner and permissions. Empty
// on success, else why not.
std::string replaceWholeFile(const SaveTarget& target, std::string_view text);

} // namespace cadhost
