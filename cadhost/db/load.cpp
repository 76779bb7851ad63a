// Reading a drawing: tags into records, records into sections, with the checks of structure.
#include <algorithm>
#include <fstream>
#include <random>
#include <system_error>

#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/dxf/reader.h"

namespace cadhost {

struct DatabaseAccess {
  static std::unique_ptr<Database> make() { return std::unique_ptr<Database>(new Database()); }
  static Database::Impl& impl(Database& db) { return *db.impl_; }
};

namespace {

constexpr std::uintmax_t kMaxFileSize = 2000u << 20; // tag offsets are 32-bit

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isSubEntity(std::string_view type) { return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB"; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

class Loader {
public:
  Loader(Database::Impl& db, std::string_view fileName) : db_(db), fileName_(fileName) {}

  // Empty on success, else the message.
  std::string run() {
    std::string_view text = db_.buffer;
    if (text.starts_with("\xEF\xBB\xBF")) {
      db_.prefix = text.substr(0, 3);
      text.remove_prefix(3);
    }
    TagReader reader(text);
    db_.crLf = reader.crLf();
    // Two lines a tag: one allocation for the tags instead of a doubling series.
    db_.tags.reserve(static_cast<std::size_t>(std::count(db_.buffer.begin(), db_.buffer.end(), '\n')) / 2 + 1);
    Tag tag;
    std::optional<std::uint32_t> current; // the record being read
    bool sawEof = false;
    while (reader.next(tag)) {
      if (tag.code == 0) {
        if (current && !closeRecord(*current)) return error_;
        current = static_cast<std::uint32_t>(db_.records.size());
        Record r;
        r.first = static_cast<std::uint32_t>(db_.tags.size());
        db_.records.push_back(r);
        recordLine_ = reader.line();
      } else if (!current) {
        if (tag.code != 999) return message(reader.line(), "expected 0 SECTION, found group code " + std::to_string(tag.code));
        if (!db_.preamble) {
          db_.preamble = static_cast<std::uint32_t>(db_.records.size());
          Record r;
          r.first = static_cast<std::uint32_t>(db_.tags.size());
          r.flags = Record::kStructure;
          db_.records.push_back(r);
        }
      }
      if (db_.tags.size() >= UINT32_MAX - 1) return message(reader.line(), "too many tags");
      db_.tags.push_back(tag);
      db_.records.back().count++;
      if (tag.code == 0 && trimBlanks(tag.value()) == "EOF" && !section_) {
        if (!closeRecord(*current)) return error_;
        sawEof = true;
        break;
      }
    }
    if (!reader.error().empty()) return message(reader.line(), reader.error());
    if (!sawEof) {
      if (current && !closeRecord(*current)) return error_;
      if (section_) return message(reader.line(), "the file ends inside section " + db_.sections[*section_].name);
      return message(reader.line(), "the file ends without 0 EOF");
    }
    db_.trailer = text.substr(reader.offset());
    readVersion();
    db_.nextMemoryHandle = db_.handles ? (std::uint64_t{1} << 48) : maxHandle_ + 1;
    db_.byHandle.reserve(db_.records.size());
    for (std::uint32_t id = 0; id < db_.records.size(); ++id)
      if ((db_.records[id].flags & Record::kStructure) == 0) db_.indexHandle(id);
    return {};
  }

private:
  std::string message(std::uint64_t line, const std::string& what) {
    error_ = std::string(fileName_) + ", line " + std::to_string(line) + ": " + what;
    return error_;
  }

  std::optional<std::string_view> firstValue(std::uint32_t id, int code) const {
    for (const Tag& t : db_.recordTags(id).subspan(1))
      if (t.code == code) return trimBlanks(t.value());
    return std::nullopt;
  }

  // Files the finished record into the structure.
  bool closeRecord(std::uint32_t id) {
    Record& r = db_.records[id];
    const std::string_view type = db_.type(id);
    if (type == "SECTION") {
      if (section_) {
        message(recordLine_, "SECTION inside section " + db_.sections[*section_].name + " (ENDSEC missing)");
        return false;
      }
      const auto t = db_.recordTags(id);
      if (t.size() < 2 || t[1].code != 2) {
        message(recordLine_, "SECTION without its name (2)");
        return false;
      }
      const std::string name = upper(trimBlanks(t[1].value()));
      const SectionKind kind = sectionKind(name);
      for (const Section& s : db_.sections) {
        if (s.name == name) {
          message(recordLine_, "section " + name + " appears twice");
          return false;
        }
        const SectionKind earlier = sectionKind(s.name);
        if (kind != SectionKind::other && earlier != SectionKind::other && earlier > kind) {
          message(recordLine_, "section " + name + " comes after " + s.name);
          return false;
        }
      }
      r.flags = Record::kStructure;
      Section s;
      s.name = name;
      s.head = id;
      section_ = static_cast<std::uint32_t>(db_.sections.size());
      r.section = *section_;
      db_.sections.push_back(std::move(s));
      return true;
    }
    if (type == "ENDSEC") {
      if (!section_) {
        message(recordLine_, "ENDSEC without SECTION");
        return false;
      }
      if (block_) {
        message(recordLine_, "ENDSEC inside a block (ENDBLK missing)");
        return false;
      }
      r.flags = Record::kStructure;
      r.section = *section_;
      db_.sections[*section_].end = id;
      section_.reset();
      return true;
    }
    if (type == "EOF") {
      if (section_) {
        message(recordLine_, "0 EOF inside section " + db_.sections[*section_].name + " (ENDSEC missing)");
        return false;
      }
      r.flags = Record::kStructure;
      db_.eof = id;
      return true;
    }
    if (!section_) {
      message(recordLine_, "expected 0 SECTION or 0 EOF, found 0 " + std::string(type.substr(0, 40)));
      return false;
    }
    Section& s = db_.sections[*section_];
    r.section = *section_;
    r.position = static_cast<std::uint32_t>(s.body.size());
    s.body.push_back(id);
    const SectionKind kind = sectionKind(s.name);
    if (kind == SectionKind::header) {
      message(recordLine_, "0 " + std::string(type.substr(0, 40)) + " inside the HEADER");
      return false;
    }
    if (kind == SectionKind::entities) {
      if (!isSubEntity(type)) r.flags |= Record::kGraphical;
    } else if (kind == SectionKind::blocks) {
      if (type == "BLOCK") {
        if (block_) {
          message(recordLine_, "BLOCK inside a block (ENDBLK missing)");
          return false;
        }
        block_ = id;
        paperBlock_ = startsWithNoCase(firstValue(id, 2).value_or(""), "*Paper_Space");
      } else if (type == "ENDBLK") {
        if (!block_) {
          message(recordLine_, "ENDBLK without BLOCK");
          return false;
        }
        block_.reset();
      } else if (block_ && paperBlock_) {
        r.block = *block_ + 1;
        if (!isSubEntity(type)) r.flags |= Record::kGraphical;
      }
    }
    // Handles in use, so that memory handles of a file without handles stay clear of them.
    const int handleCode = type == "DIMSTYLE" ? 105 : 5;
    if (const auto h = firstValue(id, handleCode))
      if (const auto value = parseHandle(*h)) maxHandle_ = std::max(maxHandle_, *value);
    return true;
  }

  void readVersion() {
    const auto header = db_.headerRecord();
    std::string version = "AC1009";
    std::optional<std::int64_t> handling;
    if (header) {
      const auto t = db_.recordTags(*header);
      for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i].code != 9) continue;
        const std::string_view name = trimBlanks(t[i].value());
        if (name == "$ACADVER") version = std::string(trimBlanks(t[i + 1].value()));
        if (name == "$HANDLING") handling = parseInteger(t[i + 1].value());
      }
    }
    db_.unicode = version >= "AC1021";
    db_.handles = version > "AC1009" || handling.value_or(0) != 0;
  }

  Database::Impl& db_;
  std::string_view fileName_;
  std::optional<std::uint32_t> section_;
  std::optional<std::uint32_t> block_;
  bool paperBlock_ = false;
  std::uint64_t recordLine_ = 0;
  std::uint64_t maxHandle_ = 0;
  std::string error_;
};

std::uint32_t newSerial() {
  std::random_device device;
  std::uint32_t serial = 0;
  while (serial == 0) serial = device();
  return serial;
}

} // namespace

LoadResult Database::parse(std::string contents, std::string_view fileName) {
  LoadResult result;
  if (contents.size() > kMaxFileSize) {
    result.error = std::string(fileName) + ": the file is too large";
    return result;
  }
  auto db = DatabaseAccess::make();
  Impl& impl = DatabaseAccess::impl(*db);
  impl.buffer = std::move(contents);
  impl.serial = newSerial();
  Loader loader(impl, fileName);
  result.error = loader.run();
  if (result.error.empty()) result.drawing = std::move(db);
  return result;
}

LoadResult Database::load(const std::filesystem::path& file) {
  LoadResult result;
  const std::string name = file.string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    result.error = name + ": " + ec.message();
    return result;
  }
  if (size > kMaxFileSize) {
    result.error = name + ": the file is too large";
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = name + ": cannot be opened";
    return result;
  }
  std::string contents(size, '\0');
  in.read(contents.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    result.error = name + ": cannot be read";
    return result;
  }
  return parse(std::move(contents), name);
}

} // namespace cadhost
