// The bytes of a drawing's file as the database keeps them for the drawing's life: read once into
// memory of its own (not mapped, so that another program that rewrites the file cannot change or
// cut them short), or text handed over in memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost {

class FileBytes {
public:
  FileBytes() = default;
  explicit FileBytes(std::string text) : text_(std::move(text)), view_(text_) {}
  FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // Reads the whole file; on failure error says why. A file of twice partBytes or more is read in
  // parts of that size or more, side by side.
  static constexpr std::size_t kPartBytes = 64u << 20;
  static FileBytes read(const std::filesystem::path& file, std::string& error, std::size_t partBytes = kPartBytes);

  std::string_view view() const { return view_; }
  // The LF bytes in the file, counted as it was read; none for text handed over.
  std::optional<std::size_t> lineFeeds() const {
    return lineFeedsBefore_.empty() ? std::nullopt : std::optional(lineFeedsBefore_.back());
  }
  // The LF bytes before the piece that starts at piece * kPieceBytes (up to the size, rounded up
  // to a whole piece); none for text handed over.
  static constexpr std::size_t kPieceBytes = 256u << 10;
  std::optional<std::size_t> lineFeedsBefore(std::size_t piece) const {
    if (piece >= lineFeedsBefore_.size()) return std::nullopt;
    return lineFeedsBefore_[piece];
  }
  std::size_t size() const { return view_.size(); }
  operator std::string_view() const { return view_; }

private:
  std::string text_;
  std::unique_ptr<char[]> read_; // not zeroed first: every byte is read into it
  std::string_view view_;
  std::vector<std::size_t> lineFeedsBefore_; // at each piece's start, and at the end

};

} // namespace cadhost
