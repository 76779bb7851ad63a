#include "cadhost/view/page_files.h"

#include "cadhost/view/page_bytes.h"

namespace cadhost::view {
namespace {

std::string_view bytesOf(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

} // namespace

const PageFile* pageFile(std::string_view name) {
  static const PageFile kFiles[] = {
      {"", "text/html; charset=utf-8", bytesOf(kPageHtml, sizeof kPageHtml)},
      {"view.js", "text/javascript; charset=utf-8", bytesOf(kPageScript, sizeof kPageScript)},
      {"view.css", "text/css; charset=utf-8", bytesOf(kPageStyle, sizeof kPageStyle)},
  };
  for (const PageFile& file : kFiles)
    if (file.name == name) return &file;
  return nullptr;
}

} // namespace cadhost::view
