#include "cadhost/registry/registry_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cadhost/registry/regedit_format.h"

namespace cadhost::registry {
namespace fs = std::filesystem;
namespace {

struct Store {
  bool opened = false;
  bool writable = true;
  fs::path file;
  Registry registry;
};

Store& store() {
  static Store s;
  return s;
}

Store& openedStore() {
  Store& s = store();
  if (!s.opened) openRegistry({});
  return s;
}

// Writes text to a temporary file in the target's folder and renames it over the target.
bool writeAtomically(const fs::path& target, const std::string& text) {
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  fs::create_directories(folder, ec);
  std::string pattern = (folder / (target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  const fs::path temporary = pattern;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool ok = written == text.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok) {
    fs::remove(temporary, ec);
    return false;
  }
  // mkstemp makes the file private; a registry export is an ordinary file.
  fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read, ec);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

} // namespace

fs::path defaultRegistryFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return fs::path(config) / "cadhost" / "registry.reg";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : ".") / ".config" / "cadhost" / "registry.reg";
}

std::string openRegistry(const fs::path& file) {
  Store& s = store();
  s.opened = true;
  s.writable = true;
  s.registry = Registry{};
  s.file = file.empty() ? defaultRegistryFile() : file;

  std::error_code ec;
  if (!fs::exists(s.file, ec) && !ec) return {};
  std::ifstream in(s.file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (ec || !in.is_open() || !fs::is_regular_file(s.file, ec) || in.bad()) {
    s.writable = false;
    return "Registry file " + s.file.string() +
           " cannot be read. It is left as it is and not written.";
  }
  ParsedRegistry parsed = parseRegedit(text.str());
  if (!parsed.registry) {
    s.writable = false;
    return "Registry file " + s.file.string() + ", line " + std::to_string(parsed.errorLine) + ": " +
           parsed.error + ". It is left as it is and not written.";
  }
  s.registry = std::move(*parsed.registry);
  return {};
}

const fs::path& registryFile() { return openedStore().file; }
bool registryWritable() { return openedStore().writable; }
const Registry& currentRegistry() { return openedStore().registry; }

ChangeResult changeRegistry(const std::function<bool(Registry&)>& change) {
  Store& s = openedStore();
  if (!s.writable) return ChangeResult::refused;
  Registry copy = s.registry;
  if (!change(copy)) return ChangeResult::unchanged;
  if (!writeAtomically(s.file, writeRegedit(copy))) return ChangeResult::notSaved;
  s.registry = std::move(copy);
  return ChangeResult::changed;
}

} // namespace cadhost::registry
