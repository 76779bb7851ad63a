/*
 * Turns a registry tree into REGEDIT4 text and parses such text back into a tree. Writing walks
 * each hive depth first and picks for each value the most readable form that keeps its bytes:
 * quoted text, dword, or hex with the type. Parsing goes line by line, with the last key section
 * deciding where the values that follow are stored. The helpers for reading describe a failure in
 * a Fault, and parseRegedit adds the line number. The first fault refuses the whole text, so a
 * caller never gets a half-read registry.
 */
#include "cadhost/registry/regedit_format.h"

#include <charconv>
#include <cstdio>

namespace cadhost::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
// The type that a plain "hex:" stands for, in writing and in reading; other types are named in
// parentheses.
constexpr DWORD REG_BINARY = 3;

// --- Writing. ---

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Without the escape a quote inside the text would end it early on reading. The text C:\a is
    // written as "C:\\a", and takeQuoted undoes this.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Text that the quoted form carries unchanged: one terminating zero, no other control bytes.
bool plainText(const RegistryValue& value) {
  // Text without its terminating zero goes out as hex instead, because reading the quoted form
  // adds a zero that was not there.
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0') return false;
  // The loop stops before the terminator, so a second zero further in counts as a control byte and
  // sends the value to hex.
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i)
    if (static_cast<unsigned char>(value.data[i]) < 0x20) return false;
  return true;
}

std::string valueLine(const RegistryValue& value) {
  std::string line = value.name.empty() ? "@" : quoted(value.name);
  line += '=';
  char buffer[32];
  if (plainText(value)) {
    // The terminating zero is left out here; parseData puts it back through textData.
    line += quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    // Data is stored lowest byte first: 0C 00 00 00 becomes 12 and is written as dword:0000000c. A
    // REG_DWORD of another size does not get here and is written as hex with its type.
    for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<unsigned char>(value.data[i]);
    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(number));
    line += buffer;
  } else {
    if (value.type == REG_BINARY) {
      line += "hex:";
    } else {
      std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
      line += buffer;
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      // The comma goes before each byte but the first, since parseHexBytes refuses a trailing one.
      // The cast to unsigned char keeps a byte such as FF from being sign-extended and printed as
      // ffffffff.
      std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x",
                    static_cast<unsigned>(static_cast<unsigned char>(value.data[i])));
      line += buffer;
    }
  }
  return line;
}

// The section is written even for a key without values, as an empty key would otherwise be lost on
// the next read.
void writeKey(std::string& out, const RegistryKey& key, const std::string& path) {
  out += '[' + path + "]\n";
  for (const auto& value : key.values) out += valueLine(value) + '\n';
  out += '\n';
  for (const auto& subkey : key.subkeys) writeKey(out, subkey, path + '\\' + subkey.name);
}

// --- Reading. ---

struct Fault {
  std::string what;
};

// Reads a quoted text at the start of rest and removes it from rest.
std::optional<std::string> takeQuoted(std::string_view& rest, Fault& fault) {
  // On success rest begins just after the closing quote, so the caller can check what follows,
  // such as '=' or the end of the line.
  if (rest.empty() || rest.front() != '"') {
    fault.what = "a quoted text was expected";
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return text;
    }
    if (c == '\\') {
      // The test for the end of the text must come first, as rest[i + 1] does not exist when the
      // backslash is the last character.
      if (i + 1 == rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"')) {
        fault.what = "only \\\\ and \\\" may follow a backslash in a quoted text";
        return std::nullopt;
      }
      // Stepping over the escaped character here keeps an escaped quote from being taken for the
      // closing one.
      text.push_back(rest[++i]);
      continue;
    }
    text.push_back(c);
  }
  fault.what = "the quoted text is not closed";
  return std::nullopt;
}

// The digits must fill the whole text: "1g" and "0x1" fail because from_chars stops early, and a
// number too large for unsigned long fails as out of range.
bool parseHexNumber(std::string_view text, unsigned long& number) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, 16);
  return error == std::errc() && end == text.data() + text.size();
}

std::optional<std::string> parseHexBytes(std::string_view text, Fault& fault) {
  std::string bytes;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    unsigned long byte = 0;
    // One or two digits make a byte. An empty item, as in "01,,02", fails in parseHexNumber.
    if (item.size() > 2 || !parseHexNumber(item, byte)) {
      fault.what = "bad byte \"" + std::string(item) + "\" in hex data";
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(byte));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
    // Checked here because the loop would otherwise end normally on the empty rest and accept the
    // comma. Empty data from the start is valid and gives no bytes.
    if (text.empty()) {
      fault.what = "hex data ends with a comma";
      return std::nullopt;
    }
  }
  return bytes;
}

// The value part after '='. Sets erase for "-" (the value is deleted).
std::optional<RegistryValue> parseData(std::string_view text, bool& erase, Fault& fault) {
  // The name stays empty; parseRegedit has already read it and passes it on separately.
  RegistryValue value;
  erase = false;
  if (text == "-") {
    erase = true;
    return value;
  }
  if (!text.empty() && text.front() == '"') {
    const auto string = takeQuoted(text, fault);
    if (!string) return std::nullopt;
    if (!text.empty()) {
      fault.what = "unexpected text after the quoted value";
      return std::nullopt;
    }
    value.type = REG_SZ;
    value.data = textData(*string);
    return value;
  }
  if (text.starts_with("dword:")) {
    unsigned long number = 0;
    const std::string_view digits = text.substr(6);
    // Exactly eight digits also means that the number fits the four bytes stored below.
    if (digits.size() != 8 || !parseHexNumber(digits, number)) {
      fault.what = "a dword needs eight hex digits";
      return std::nullopt;
    }
    value.type = REG_DWORD;
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>(number >> (8 * i) & 0xFF));
    return value;
  }
  if (text.starts_with("hex")) {
    text.remove_prefix(3);
    unsigned long type = REG_BINARY;
    if (!text.empty() && text.front() == '(') {
      const std::size_t close = text.find(')');
      // For "(7):" close is 2, so one character, the 7, is parsed. The upper limit matters where
      // unsigned long is wider than DWORD, as the cast below would cut the type.
      if (close == std::string_view::npos || !parseHexNumber(text.substr(1, close - 1), type) ||
          type > 0xFFFFFFFFul) {
        fault.what = "bad value type in hex(...)";
        return std::nullopt;
      }
      text.remove_prefix(close + 1);
    }
    if (text.empty() || text.front() != ':') {
      fault.what = "':' expected after hex";
      return std::nullopt;
    }
    const auto bytes = parseHexBytes(text.substr(1), fault);
    if (!bytes) return std::nullopt;
    value.type = static_cast<DWORD>(type);
    value.data = *bytes;
    return value;
  }
  fault.what = "unknown value form";
  return std::nullopt;
}

RegistryKey* rootByName(Registry& registry, std::string_view name) {
  if (sameName(name, registry.machine.name)) return &registry.machine;
  if (sameName(name, registry.currentUser.name)) return &registry.currentUser;
  return nullptr;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Dropping '\r' lets files with CRLF line ends be read like those with LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

} // namespace

std::string writeRegedit(const Registry& registry) {
  std::string out = std::string(kHeader) + "\n\n";
  for (const RegistryKey* root : {&registry.machine, &registry.currentUser}) {
    // Values of the hive itself get a section of its own name.
    if (!root->values.empty()) {
      out += '[' + root->name + "]\n";
      for (const auto& value : root->values) out += valueLine(value) + '\n';
      out += '\n';
    }
    for (const auto& key : root->subkeys) writeKey(out, key, root->name + '\\' + key.name);
  }
  return out;
}

ParsedRegistry parseRegedit(std::string_view text) {
  ParsedRegistry result;
  Registry registry;
  RegistryKey* current = nullptr; // the key of the last [section]; null after a deletion
  bool inDeletedKey = false;
  bool headerSeen = false;
  int lineNumber = 0;
  // Only the error fields are set, so result.registry stays empty and whatever was parsed so far
  // is dropped.
  const auto refuse = [&](int line, std::string what) {
    result.errorLine = line;
    result.error = std::move(what);
    return result;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    std::string logical(trimmed(text.substr(pos, end == std::string_view::npos ? text.npos : end - pos)));
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // Faults within an entry are reported at its first line, even when continuation lines have
    // moved lineNumber on.
    const int firstLine = ++lineNumber;
    // Hex data may go on over several lines, each but the last ending with a backslash.
    while (!logical.empty() && logical.back() == '\\' && logical.find("=hex") != std::string::npos) {
      // The backslash is removed and the next line joined without its indentation: "hex:01,\"
      // followed by "  02" becomes "hex:01,02".
      logical.pop_back();
      if (pos >= text.size()) return refuse(lineNumber, "hex data continues past the end of the file");
      const std::size_t next = text.find('\n', pos);
      logical += trimmed(text.substr(pos, next == std::string_view::npos ? text.npos : next - pos));
      pos = next == std::string_view::npos ? text.size() : next + 1;
      ++lineNumber;
    }
    const std::string_view line = logical;
    if (!headerSeen) {
      if (line.empty()) continue;
      if (line != kHeader) return refuse(firstLine, "the file does not begin with REGEDIT4");
      headerSeen = true;
      continue;
    }
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      // This also refuses a lone "[", so the length computed below cannot go under zero.
      if (line.back() != ']') return refuse(firstLine, "a key line must end with ']'");
      std::string_view name = line.substr(1, line.size() - 2);
      const bool erase = !name.empty() && name.front() == '-';
      if (erase) name.remove_prefix(1);
      const std::size_t slash = name.find('\\');
      RegistryKey* root = rootByName(registry, name.substr(0, slash));
      if (!root) return refuse(firstLine, "unknown hive \"" + std::string(name.substr(0, slash)) + "\"");
      // A hive name alone gives an empty path, which means the hive's own key. A backslash with
      // nothing after it gives an empty path too, and is refused below.
      const auto path = splitKeyPath(slash == std::string_view::npos ? "" : name.substr(slash + 1));
      if (!path || (slash != std::string_view::npos && path->empty()))
        return refuse(firstLine, "empty key name in \"" + std::string(name) + "\"");
      if (erase) {
        removeKey(*root, *path);
        // The old pointer may lead into the key just erased, so it must not be kept.
        current = nullptr;
        inDeletedKey = true;
      } else {
        // A section that appears twice leads to the same key, so its values are merged and a later
        // one replaces an earlier one of the same name.
        current = &createKey(*root, *path);
        inDeletedKey = false;
      }
      continue;
    }

    std::string_view rest = line;
    std::string valueName;
    Fault fault;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else {
      const auto name = takeQuoted(rest, fault);
      if (!name) return refuse(firstLine, fault.what);
      if (name->empty()) return refuse(firstLine, "an empty value name is written @");
      valueName = *name;
    }
    rest = trimmed(rest);
    if (rest.empty() || rest.front() != '=') return refuse(firstLine, "'=' expected after the value name");
    rest = trimmed(rest.substr(1));
    bool erase = false;
    // Parsed before the check for a current key, so malformed data refuses the file even below a
    // deleted key.
    auto value = parseData(rest, erase, fault);
    if (!value) return refuse(firstLine, fault.what);
    if (!current) {
      if (inDeletedKey) continue; // values of a deleted key go with it
      return refuse(firstLine, "a value before the first key");
    }
    if (erase)
      removeValue(*current, valueName);
    else
      setValue(*current, valueName, value->type, std::move(value->data));
  }
  // A file of blank lines (or none) is an empty registry.
  result.registry = std::move(registry);
  return result;
}

} // namespace cadhost::registry
