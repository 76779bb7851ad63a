// GetModuleHandleA and GetModuleFileNameA, answered from the modules really loaded.
#include "cadhost/modules/loader.h"
#include "cadhost/modules/module_address.h"
#include "cadhost/modules/module_records.h"
#include "platform/windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The program's own handle: the load address of the file holding this function.
HMODULE programHandle() { return cadhost::modules::moduleOfAddress(reinterpret_cast<const void*>(&programHandle)); }

std::string programPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace

extern "C" HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) return programHandle();
  std::string name(moduleName);
  std::replace(name.begin(), name.end(), '\\', '/');
  // As on Windows: a name without an extension means a ".dll"; a trailing dot means none.
  const std::size_t slash = name.rfind('/');
  const std::string_view base = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.find('.') == std::string_view::npos) name += ".dll";
  else if (name.back() == '.') name.pop_back();
  const bool withFolder = slash != std::string::npos;
  for (const auto& record : cadhost::modules::moduleRecords()) {
    const auto& info = record->info;
    if (withFolder ? sameText(info.path.string(), name) : sameText(info.fileName, name)) return info.instance;
  }
  return nullptr;
}

extern "C" DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (module == nullptr || module == programHandle()) {
    path = programPath();
  } else if (const auto* info = cadhost::modules::findModuleByInstance(module)) {
    path = info->path.string();
  } else {
    return 0;
  }
  if (fileName == nullptr || size == 0 || path.empty()) return 0;
  // As on Windows: a name that does not fit is cut and ended, and the full size is returned,
  // so a caller can tell a cut name from a whole one.
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
