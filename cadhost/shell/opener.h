// The desktop's opener: the program that opens a file or a web address for the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cadhost::shell {

// The program named by CADHOST_OPENER (a path, or a name looked up on PATH), else xdg-open
// from PATH; nullopt when there is none that can be run.
std::optional<std::filesystem::path> findOpener();

// Starts opener with the one argument target, as an argument vector (never through a shell),
// in folder (empty: the current one). The opener runs on its own: cadhost does not wait for
// it. False when it could not be started.
bool startOpener(const std::filesystem::path& opener, const std::string& target,
                 const std::filesystem::path& folder);

} // namespace cadhost::shell
