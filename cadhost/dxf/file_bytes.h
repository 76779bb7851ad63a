// The bytes of a drawing's file as the database keeps them: a file mapped read-only into memory
// (no copy of it is made, and its pages come from the page cache), or text handed over in memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cadhost {

class FileBytes {
public:
  FileBytes() = default;
  explicit FileBytes(std::string text) : text_(std::move(text)), view_(text_) {}
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  // Maps the file; on failure error says why (the text of strerror).
  static FileBytes map(const std::filesystem::path& file, std::string& error);

  std::string_view view() const { return view_; }
  std::size_t size() const { return view_.size(); }
  operator std::string_view() const { return view_; }

private:
  void release();

  std::string text_;
  void* mapped_ = nullptr;
  std::string_view view_;
};

} // namespace cadhost
