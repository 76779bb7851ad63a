// The rows of the command overview, taken from a command table.
#pragma once

#include "host/command_table.h"

struct OverviewRow {
  char command[80];      // the local name, upper-cased
  char description[256]; // the row's description
};

// Rows up to the terminator, the first row without a globalName.
int countTableRows(const CommandEntry* table);

// For each table row with a listRank below 255, in table order: list row k gets its texts in
// rows[k] and its table index in rowCommands[k]. Both arrays have room for countTableRows(table).
// Returns the number of list rows.
int collectOverviewRows(const CommandEntry* table, int* rowCommands, OverviewRow* rows);
