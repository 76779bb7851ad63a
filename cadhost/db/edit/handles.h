// Fresh handles for the objects one edit makes. They are taken above $HANDSEED and the seed is
// written once, when the edit ends; in a drawing without handles, objects get handles in memory
// and a 5 tag that a record brought along is given a fresh file handle above all in the file (and
// above its record count), with a $HANDSEED that the file gives kept above them.
#pragma once

#include <cstdint>

#include "cadhost/db/database_impl.h"

namespace cadhost {

class HandleSource {
public:
  explicit HandleSource(Database::Impl& db) : db_(db) {}
  ~HandleSource() { finish(); }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  // The next free handle of the file (in a drawing with handles).
  std::uint64_t take();
  // A handle for the 5 tag of a record copied in a drawing without handles.
  std::uint64_t takeUntracked();
  // Writes $HANDSEED; later takes go on from there.
  void finish();

private:
  Database::Impl& db_;
  std::uint64_t next_ = 0;
  bool started_ = false;
  bool untracked_ = false; // a 5 tag was given in a drawing without handles
};

} // namespace cadhost
