// Which field of a record's old list each field of a new list stands for, so that a list handed
// back unchanged (or with some values changed) keeps the original text of every unchanged value.
#pragma once

#include <span>
#include <vector>

namespace cadhost {

// For each new code, the index of the old field it stands for, or -1 for a field that is new.
// Matching goes forward only: old fields skipped over count as removed.
std::vector<int> alignFields(std::span<const int> oldCodes, std::span<const int> newCodes);

} // namespace cadhost
