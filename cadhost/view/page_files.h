// The page's files, compiled in by the build from cadhost/view/page/.
#pragma once

#include <string_view>

namespace cadhost::view {

struct PageFile {
  std::string_view name; // as asked for below the token: "" for the page itself
  std::string_view mimeType;
  std::string_view bytes;
};

// Null for a name that is not one of them.
const PageFile* pageFile(std::string_view name);

} // namespace cadhost::view
