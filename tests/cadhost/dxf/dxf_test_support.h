// Small helpers of the database tests: fixtures, files and a drawing made current for a test.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "cadhost/db/current.h"
#include "cadhost/db/database.h"

namespace dxftest {

inline std::filesystem::path fixture(const std::string& name) { return std::filesystem::path(FIXTURES_DIR) / name; }

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeBytes(const std::filesystem::path& file, const std::string& data) {
  std::ofstream out(file, std::ios::binary);
  out << data;
}

// A folder of its own for each test, below the build folder.
inline std::filesystem::path scratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto folder = std::filesystem::path(TEST_TEMP_DIR) / "scratch" /
                (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::unique_ptr<cadhost::Database> loadFixture(const std::string& name) {
  auto result = cadhost::Database::load(fixture(name));
  EXPECT_TRUE(result.drawing) << result.error;
  return std::move(result.drawing);
}

// Makes a drawing the current one for the entity-data functions while it lives.
class CurrentDrawing {
public:
  explicit CurrentDrawing(cadhost::Database& db) { cadhost::setCurrentDatabase(&db); }
  ~CurrentDrawing() { cadhost::setCurrentDatabase(nullptr); }
  CurrentDrawing(const CurrentDrawing&) = delete;
  CurrentDrawing& operator=(const CurrentDrawing&) = delete;
};

// The first graphical entity of a type.
inline std::optional<cadhost::EntityName> firstOfType(const cadhost::Database& db, std::string_view type) {
  for (const auto& name : db.entities())
    if (db.type(name) == type) return name;
  return std::nullopt;
}

} // namespace dxftest
