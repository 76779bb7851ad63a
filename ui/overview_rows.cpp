/*
 * Picks and formats the rows of the command overview from a command table. Both functions stop at
 * the same terminator, so arrays sized by the count hold whatever the collecting pass writes.
 */
#include "ui/overview_rows.h"

#include <cstdio>

namespace {

constexpr std::uint32_t kUnlistedRank = 255;

// Upper case of a Latin-1 letter: ASCII, and the accented small letters except the division sign.
char upper(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 0x20);
  // Latin-1 capitals lie 0x20 below their small letters: 0xE4 becomes 0xC4. 0xDF and 0xFF have no
  // capital there and stay.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<char>(byte - 0x20);
  return c;
}

} // namespace

int countTableRows(const CommandEntry* table) {
  int count = 0;
  while (table[count].globalName != nullptr) ++count;
  return count;
}

int collectOverviewRows(const CommandEntry* table, int* rowCommands, OverviewRow* rows) {
  int listed = 0;
  for (int i = 0; table[i].globalName != nullptr; ++i) {
    const CommandEntry& entry = table[i];
    if (entry.listRank >= kUnlistedRank) continue;
    OverviewRow& row = rows[listed];
    std::snprintf(row.command, sizeof row.command, "%s", localNameOf(entry));
    for (char* c = row.command; *c != '\0'; ++c) *c = upper(*c);
    std::snprintf(row.description, sizeof row.description, "%s",
                  entry.description != nullptr ? entry.description : "");
    // Skipped rows make the two indexes differ: if table row 0 is unlisted, list row 0 stores 1.
    rowCommands[listed] = i;
    ++listed;
  }
  return listed;
}
