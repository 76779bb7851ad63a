// Waiting for a file that another process writes (an opener that runs on its own): woken by
// the file system's notices of changes in the file's folder, not by a clock. The limit only
// ends a wait for something that never comes.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// The file's contents once ready(contents) holds, or the last contents read when limit passed
// ("" for a file that does not exist).
std::string waitForFile(const std::filesystem::path& file, const std::function<bool(const std::string&)>& ready,
                        std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace testsupport
