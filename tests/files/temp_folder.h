// A fresh folder per test for the files written and read, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "fake_drawing.h"

class FileTest : public ::testing::Test {
protected:
  void SetUp() override {
    fakedrawing::reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two simultaneous runs of the same test apart; suite and test name do so
    // for the tests within one run.
    folder_ = std::filesystem::temp_directory_path() /
              (std::string("tarvelin-") + info->test_suite_name() + "-" + info->name() + "-" +
               std::to_string(::getpid()));
    // A process that ended before TearDown may have left a folder behind under a process id that
    // is now in use again.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const char* name) const { return (folder_ / name).string(); }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // A missing file and an empty one both come back as an empty string.
    text << in.rdbuf();
    return text.str();
  }
  static void write(const std::string& file, const std::string& contents) {
    // The temporary stream is closed at the end of this statement, so the contents are in the file
    // before a test reads it.
    std::ofstream(file, std::ios::binary) << contents;
  }
  fakedrawing::Drawing& drawing() { return fakedrawing::drawing(); }

private:
  std::filesystem::path folder_;
};
