// Reading a drawing: tags into records, records into sections, with the checks of structure.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <system_error>
#include <unordered_set>

#include "cadhost/db/database_impl.h"
#include "cadhost/dxf/byte_count.h"
#include "cadhost/dxf/binary_reader.h"
#include "cadhost/dxf/file_kind.h"
#include "cadhost/dxf/numbers.h"
#include "cadhost/dxf/prefault.h"
#include "cadhost/io/progress_line.h"
#include "cadhost/dxf/reader.h"
#include "cadhost/dxf/reader_parts.h"

namespace cadhost {

struct DatabaseAccess {
  static std::unique_ptr<Database> make() { return std::unique_ptr<Database>(new Database()); }
  static Database::Impl& impl(Database& db) { return *db.impl_; }
};

std::uint64_t mostTags() {
  // A record finds its tags by a 32-bit index. Tests set a lower limit to reach it.
  constexpr std::uint64_t kMostTags = UINT32_MAX - 1;
  const char* lower = std::getenv("CADHOST_MOST_TAGS");
  if (lower == nullptr || *lower == '\0') return kMostTags;
  const std::uint64_t wanted = std::strtoull(lower, nullptr, 10);
  return wanted > 0 && wanted < kMostTags ? wanted : kMostTags;
}

std::string tooManyTags(std::uint64_t most) {
  return "the drawing holds more than " + std::to_string(most) + " tags, the most cadhost can open";
}

namespace {

constexpr std::uint32_t kProgressEvery = 1u << 16;     // tags between looks at the clock
constexpr std::size_t kParts = 4; // a large text is read in parts side by side

// The tags of a text read in parts, given again one by one as the reader gives them, so that the
// records are made by the same code, with the same lines in messages: a tag is two lines.
class TagsGivenAgain {
public:
  static constexpr bool kGivenAgain = true; // the tags are in place already
  TagsGivenAgain(std::span<const Tag> tags, std::string_view text, std::uint64_t nameAsHandleLine)
      : tags_(tags), text_(text), nameAsHandleLine_(nameAsHandleLine) {}

  bool next(Tag& tag) {
    if (next_ == tags_.size()) {
      ended_ = true;
      return false;
    }
    // One move of eight bytes: a copy field by field, as the default build makes it, stalls on
    // the partial stores.
    std::memcpy(&tag, tags_.data() + next_++, sizeof tag);
    return true;
  }
  // As the reader says: the last tag's code line, or at the end the line after the last tag.
  std::uint64_t line() const { return ended_ ? 2 * next_ + 1 : 2 * next_ - 1; }
  std::size_t offset() const {
    if (ended_ || next_ == 0) return ended_ ? text_.size() : 0;
    const Tag& last = tags_[next_ - 1];
    const std::string_view value = last.value();
    const std::size_t lineEnd = (last.lineEnds & Tag::kValueCrLf) ? 2 : (last.lineEnds & Tag::kValueNoLineEnd) ? 0 : 1;
    return static_cast<std::size_t>(value.data() + value.size() - text_.data()) + lineEnd;
  }
  const std::string& error() const { return error_; }
  std::uint64_t nameAsHandleLine() const { return nameAsHandleLine_ <= line() ? nameAsHandleLine_ : 0; }

private:
  std::span<const Tag> tags_;
  std::string_view text_;
  std::uint64_t nameAsHandleLine_;
  std::size_t next_ = 0;
  bool ended_ = false;
  std::string error_;
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A name or type from the file inside a message: shortened, and with its control characters
// escaped (the quotes of quotedForMessage taken off).
std::string shown(std::string_view text) {
  const std::string quoted = quotedForMessage(text);
  return quoted.substr(1, quoted.size() - 2);
}

// Types that belong to the entity before them; closeRecord() does not mark them as graphical.
bool isSubEntity(std::string_view type) { return type == "VERTEX" || type == "SEQEND" || type == "ATTRIB"; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// 0 EOF as writers put it: also in lower case, or with the ^Z of old DOS programs on its line.
bool isEof(std::string_view value, bool& unusual) {
  std::string_view word = trimBlanks(value);
  while (!word.empty() && word.back() == '\x1A') word.remove_suffix(1);
  if (word == "EOF") {
    unusual = word.size() != trimBlanks(value).size();
    return true;
  }
  // Set even when the answer is false, so a caller may look at unusual only after a true result.
  unusual = true;
  return equalsNoCase(word, "EOF");
}

class Loader {
public:
  Loader(Database::Impl& db, std::string_view fileName, ProgressLine* progress)
      : db_(db), fileName_(fileName), progress_(progress) {}

  // Empty on success, else the message.
  std::string run() {
    std::string_view text = db_.buffer;
    const FileGuess guess = guessFileKind(text);
    if (guess.kind == FileKind::other) {
      error_ = std::string(fileName_) + ": cannot be read as DXF: it is " + guess.what;
      return error_;
    }
    if (guess.kind == FileKind::binaryDxf) {
      binary_ = true;
      db_.prefix = text.substr(0, kBinaryDxfSentinel.size());
      BinaryTagReader reader(text, db_.strings, db_.spills);
      db_.format = reader.oneByteCodes() ? FileFormat::binaryOneByteCodes : FileFormat::binary;
      // A tag takes three bytes at least.
      reserve(text.size() / 3 + 1);
      return read(reader, text);
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
      db_.prefix = text.substr(0, 3);
      text.remove_prefix(3);
    }
    TagReader reader(text, db_.spills);
    db_.crLf = reader.crLf();
    if (reader.crOnly()) {
      db_.format = FileFormat::textCrOnly;
      notes_.push_back("lines end with CR alone");
    }
    // Two lines a tag: one allocation for the tags instead of a doubling series. A file's line
    // ends were counted as it was read (a byte order mark holds none).
    const char separator = reader.crOnly() ? '\r' : '\n';
    const auto counted = db_.buffer.lineFeeds();
    const std::size_t lines = separator == '\n' && counted ? *counted : countByte(text, separator);
    const std::size_t expectedTags = lines / 2 + 1;
    reserve(expectedTags);
    // The pages of the tags to come, no more: those of the reserve cost nothing until an edit
    // needs them. The tags are not moved while it runs: they fit the reserve.
    Prefault tagPages(db_.tags.data(), expectedTags * sizeof(Tag));
    if (separator == '\n' && text.size() >= kLeastForParts) {
      tagPages.finish(); // the parts write their tags anywhere in the array
      db_.partSpills.resize(kParts - 1);
      std::vector<std::deque<TagSpill>*> spills{&db_.spills};
      for (auto& part : db_.partSpills) spills.push_back(&part);
      if (const auto parts = readTagsInParts(db_.buffer, db_.prefix.size(), db_.tags, spills)) {
        // The records to come (one a 0 tag, and the tags before the first), known now: their pages
        // are faulted in ahead of them too. They fit the reserve, so it is not moved meanwhile.
        const std::size_t records = parts->zeros + 1;
        if (records > db_.records.capacity()) db_.records.reserve(records);
        Prefault recordPages(db_.records.data(), records * sizeof(Record));
        TagsGivenAgain given(db_.tags, text, parts->nameAsHandleLine);
        return read(given, text);
      }
      // Something in the text is not plain: read again one tag after another, to say what.
      db_.tags.clear();
      db_.spills.clear();
      db_.partSpills.clear();
    }
    return read(reader, text);
  }

  // What was unusual but accepted, on one line; empty if nothing was.
  std::string notice() const {
    if (notes_.empty()) return {};
    std::string line = std::string(fileName_) + ": unusual, kept as it is: ";
    for (std::size_t i = 0; i < notes_.size(); ++i) line += (i ? "; " : "") + notes_[i];
    return line;
  }

private:
  // Room for the tags of the file (expectedTags, or more) and their records.
  void reserve(std::size_t expectedTags) {
    // Room beyond the file's tags, so that the first edits append in place instead of copying the
    // whole array (at 10^6 entities a copy of some 100 MiB); pages never touched cost nothing.
    db_.tags.reserve(expectedTags + expectedTags / 8 + 4096);
    // Records are rarely shorter than four tags; reserved pages that stay unused cost nothing, a
    // vector that grows holds its old and new copies at once.
    db_.records.reserve(expectedTags / 4 + 16);
    expectedTags_ = expectedTags;
  }

  // Reads the tags into records; a reader of tags read before (kGivenAgain) finds them in place.
  template <typename Reader> std::string read(Reader& reader, std::string_view text) {
    constexpr bool givenAgain = requires { Reader::kGivenAgain; };
    std::size_t count = 0; // tags read
    Tag tag;
    std::optional<std::uint32_t> current; // the record being read
    bool sawEof = false;
    std::uint32_t untilProgress = kProgressEvery;
    while (reader.next(tag)) {
      if (--untilProgress == 0) {
        untilProgress = kProgressEvery;
        if (progress_) progress_->update(reader.offset());
      }
      if (tag.code == 0) {
        if (current && !closeRecord(*current)) return error_;
        current = static_cast<std::uint32_t>(db_.records.size());
        Record r;
        r.first = static_cast<std::uint32_t>(count);
        db_.records.push_back(r);
        recordLine_ = reader.line();
      } else if (!current) {
        if (tag.code != 999) return message(reader.line(), "expected 0 SECTION, found group code " + std::to_string(tag.code));
        if (!db_.preamble) {
          db_.preamble = static_cast<std::uint32_t>(db_.records.size());
          Record r;
          r.first = static_cast<std::uint32_t>(count);
          r.flags = Record::kStructure;
          db_.records.push_back(r);
        }
      }
      if (count >= mostTags_) return message(reader.line(), tooManyTags(mostTags_));
      if constexpr (!givenAgain) db_.tags.push_back(tag);
      ++count;
      db_.records.back().count++;
      bool unusual = false;
      if (tag.code == 0 && !section_ && isEof(tag.value(), unusual)) {
        if (unusual) notes_.push_back("0 EOF reads " + quotedForMessage(tag.value()));
        if (!closeRecord(*current)) return error_;
        sawEof = true;
        if constexpr (givenAgain) db_.tags.resize(count); // what follows EOF is kept as text
        break;
      }
    }
    if (!reader.error().empty()) return message(reader.line(), reader.error());
    if (!sawEof) {
      if (current && !closeRecord(*current)) return error_;
      if (section_) return message(reader.line(), "the file ends inside section " + shown(db_.sections[*section_].name));
      return message(reader.line(), "the file ends without 0 EOF");
    }
    if (reader.nameAsHandleLine() != 0)
      notes_.push_back("line " + std::to_string(reader.nameAsHandleLine()) + " holds a name where a handle belongs");
    db_.trailer = text.substr(reader.offset());
    if (!versionRead_) readVersion();
    if (!indexing_) {
      db_.nextMemoryHandle = db_.handles ? (std::uint64_t{1} << 48) : maxHandle_ + 1;
      db_.byHandle.reserve(db_.records.size());
      for (std::uint32_t id = 0; id < db_.records.size(); ++id)
        if ((db_.records[id].flags & Record::kStructure) == 0) db_.indexHandle(id);
    }
    return {};
  }

  std::string message(std::uint64_t place, const std::string& what) {
    error_ = std::string(fileName_) + (binary_ ? ", byte " : ", line ") + std::to_string(place) + ": " + what;
    return error_;
  }

  std::optional<std::string_view> firstValue(std::uint32_t id, int code) const {
    for (const Tag& t : db_.recordTags(id).subspan(1))
      if (t.code == code) return trimBlanks(t.value());
    return std::nullopt;
  }

  bool openSection(std::uint32_t id) {
    if (section_) {
      message(recordLine_, "SECTION inside section " + shown(db_.sections[*section_].name) + " (ENDSEC missing)");
      return false;
    }
    const auto t = db_.recordTags(id);
    if (t.size() < 2 || t[1].code != 2) {
      message(recordLine_, "SECTION without its name (2)");
      return false;
    }
    if (db_.sections.size() >= Record::kMaxSections) {
      message(recordLine_, "too many sections");
      return false;
    }
    const std::string name = upper(trimBlanks(t[1].value()));
    const SectionKind kind = sectionKind(name);
    if (!sectionNames_.insert(name).second) {
      message(recordLine_, "section " + shown(name) + " appears twice");
      return false;
    }
    // The known sections come in their order; one of them after a later one is refused.
    if (kind != SectionKind::other) {
      if (latestKnown_ && sectionKind(db_.sections[*latestKnown_].name) > kind) {
        message(recordLine_, "section " + name + " comes after " + db_.sections[*latestKnown_].name);
        return false;
      }
      latestKnown_ = static_cast<std::uint32_t>(db_.sections.size());
    }
    Record& r = db_.records[id];
    r.flags = Record::kStructure;
    Section s;
    s.name = name;
    s.head = id;
    section_ = static_cast<std::uint32_t>(db_.sections.size());
    sectionKind_ = kind;
    r.section = *section_;
    db_.sections.push_back(std::move(s));
    return true;
  }

  // Files the finished record into the structure.
  bool closeRecord(std::uint32_t id) {
    Record& r = db_.records[id];
    const std::string_view type = db_.type(id);
    if (type == "SECTION") return openSection(id);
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
      if (sectionKind_ == SectionKind::header && !versionRead_) startIndexing();
      return true;
    }
    bool unusual = false;
    if (isEof(type, unusual)) {
      if (section_) {
        message(recordLine_, "0 EOF inside section " + shown(db_.sections[*section_].name) + " (ENDSEC missing)");
        return false;
      }
      r.flags = Record::kStructure;
      db_.eof = id;
      return true;
    }
    if (!section_) {
      message(recordLine_, "expected 0 SECTION or 0 EOF, found 0 " + shown(type));
      return false;
    }
    Section& s = db_.sections[*section_];
    r.section = *section_;
    r.position = static_cast<std::uint32_t>(s.body.size());
    s.body.push_back(id);
    const SectionKind kind = sectionKind_;
    if (kind == SectionKind::header) {
      message(recordLine_, "0 " + shown(type) + " inside the HEADER");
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
        r.flags |= Record::kInPaperBlock;
        if (!isSubEntity(type)) r.flags |= Record::kGraphical;
      }
    }
    if (indexing_) {
      db_.indexHandle(id, type);
      return true;
    }
    // Handles in use, so that memory handles of a file without handles stay clear of them.
    const int handleCode = type == "DIMSTYLE" ? 105 : 5;
    if (const auto h = firstValue(id, handleCode))
      if (const auto value = parseHandle(*h)) maxHandle_ = std::max(maxHandle_, *value);
    return true;
  }

  // Once the HEADER says that the file has handles, each record joins the handle index as it is
  // read, while its tags are still in the cache; a file without handles is indexed at its end,
  // when the largest handle in it is known.
  void startIndexing() {
    readVersion();
    if (!db_.handles) return;
    indexing_ = true;
    db_.nextMemoryHandle = std::uint64_t{1} << 48;
    // Records of a dozen tags or more are the rule (a LINE has twelve); the table grows if not.
    db_.byHandle.reserve(expectedTags_ / 12);
    for (std::uint32_t id = 0; id < db_.records.size(); ++id)
      if ((db_.records[id].flags & Record::kStructure) == 0) db_.indexHandle(id);
  }

  void readVersion() {
    versionRead_ = true;
    const auto header = db_.headerRecord();
    std::string version = "AC1009";
    std::optional<std::int64_t> handling;
    std::string_view codePage;
    if (header) {
      const auto t = db_.recordTags(*header);
      // Starts behind the 0 tag and stops one short of the end, so that t[i + 1], the value after
      // a name, exists. Of a repeated variable the last one counts.
      for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i].code != 9) continue;
        const std::string_view name = trimBlanks(t[i].value());
        if (name == "$ACADVER") version = std::string(trimBlanks(t[i + 1].value()));
        if (name == "$HANDLING") handling = parseInteger(t[i + 1].value());
        if (name == "$DWGCODEPAGE") codePage = trimBlanks(t[i + 1].value());
      }
    }
    // Compared as text, which orders versions properly as long as they have the same form: AC1009
    // < AC1015 < AC1021. Up to AC1009 $HANDLING decides about handles; later versions have them
    // regardless.
    db_.unicode = version >= "AC1021";
    db_.handles = version > "AC1009" || handling.value_or(0) != 0;
    if (!db_.unicode && !codePage.empty()) {
      // Where no converter is opened the texts are read as ANSI_1252. That is worth a note, except
      // when the file asks for that very code page.
      db_.codePage = FileCodePage::open(codePage);
      if (!db_.codePage && !equalsNoCase(codePage, "ANSI_1252"))
        notes_.push_back("code page " + quotedForMessage(codePage) +
                         (iconvNameOf(codePage) ? " cannot be converted here" : " unknown") + ": texts read as ANSI_1252");
    }
  }

  Database::Impl& db_;
  std::string_view fileName_;
  ProgressLine* progress_;
  bool binary_ = false;
  std::optional<std::uint32_t> section_;
  SectionKind sectionKind_ = SectionKind::other; // of section_
  std::optional<std::uint32_t> latestKnown_; // the last of the known sections so far
  std::unordered_set<std::string> sectionNames_;
  std::optional<std::uint32_t> block_;
  bool paperBlock_ = false;
  std::uint64_t recordLine_ = 0;
  std::uint64_t maxHandle_ = 0;
  std::size_t expectedTags_ = 0;
  bool versionRead_ = false;
  bool indexing_ = false;
  std::vector<std::string> notes_;
  std::string error_;
  const std::uint64_t mostTags_ = mostTags();
};

std::uint32_t newSerial() {
  std::random_device device;
  std::uint32_t serial = 0;
  while (serial == 0) serial = device();
  return serial;
}

LoadResult parseWith(FileBytes contents, std::string_view fileName, ProgressLine* progress) {
  LoadResult result;
  auto db = DatabaseAccess::make();
  Database::Impl& impl = DatabaseAccess::impl(*db);
  impl.buffer = std::move(contents);
  impl.serial = newSerial();
  Loader loader(impl, fileName, progress);
  result.error = loader.run();
  if (result.error.empty()) {
    result.notice = loader.notice();
    result.drawing = std::move(db);
  }
  return result;
}

} // namespace

void Database::markModified() { impl_->changed(); }

LoadResult Database::parse(std::string contents, std::string_view fileName) {
  return parseWith(FileBytes(std::move(contents)), fileName, nullptr);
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
  // As large a drawing as memory allows: the file's bytes, 8 bytes a tag and 24 a record.
  try {
    std::string error;
    FileBytes bytes = FileBytes::read(file, error);
    if (!error.empty()) {
      result.error = name + ": cannot be read: " + error;
      return result;
    }
    ProgressLine progress("Loading " + name, size);
    return parseWith(std::move(bytes), name, &progress);
  } catch (const std::bad_alloc&) {
    result.error = name + ": cannot be read: there is not enough memory for a drawing of " + std::to_string(size) +
                   " bytes";
    return result;
  }
}

} // namespace cadhost
