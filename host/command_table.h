// The one list of the module's commands: registration, dispatch, the overview and the
// demand-load registration all walk it up to its terminator row.
#pragma once

#include <cstdint>

using CommandHandler = int (*)();

struct CommandEntry {
  std::int32_t commandFlags;  // host command flags for addCommand
  std::int32_t lispFunction;  // nonzero: also an AutoLISP function named globalName
  std::uint32_t listRank;     // 255 or more: not listed in the overview
  const char* globalName;     // null ends the table
  const char* localName;      // null: globalName serves as the local name
  CommandHandler handler;     // null ends the table for registration and dispatch
  const char* description;    // one line for the overview, Latin-1
};

constexpr int kCommandRowCount = 8;

// Eight rows, then a terminator row of zeros. A row's index is its AutoLISP function code.
extern const CommandEntry CommandTable[kCommandRowCount + 1];

// A row's local name: its localName, or its globalName where it has none.
inline const char* localNameOf(const CommandEntry& row) {
  return row.localName != nullptr ? row.localName : row.globalName;
}

// Rows that registration and dispatch take: the walk stops at the first row without a name or
// without a handler.
inline bool isCommandRow(const CommandEntry& row) {
  return row.globalName != nullptr && row.handler != nullptr;
}
