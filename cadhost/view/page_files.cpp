/*
 * Finds a page file by exact name in the compiled-in table, by linear scan.
 */
#include "cadhost/view/page_files.h"

#include "cadhost/view/page_bytes.h"

namespace cadhost::view {

const PageFile* pageFile(std::string_view name) {
  for (const PageFile& file : kPageFiles)
    if (file.name == name) return &file;
  return nullptr;
}

} // namespace cadhost::view
