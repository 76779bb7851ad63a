/*
 * Reads text into expressions by recursive descent over one shared position: run collects the
 * top-level values, readValue chooses a method by the next character, and lists and quotes call it
 * again one level deeper. A method that fails notes status and message in failure_ and returns
 * false, which its callers hand up to run. The status separates incomplete text, which another
 * line may finish, from invalid text, which it cannot.
 */
#include "cadhost/lisp/reader.h"

#include <cctype>
#include <clocale>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace cadhost::lisp {
namespace {

struct Failure {
  ReadOutcome::Status status;
  std::string message;
};

class Reader {
public:
  // The text is not copied and must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  ReadOutcome run() {
    ReadOutcome outcome;
    for (;;) {
      skipSpace();
      if (atEnd()) break;
      // readList consumes the parenthesis that closes its list, so one met here closes nothing.
      if (text_[pos_] == ')') return failed(ReadOutcome::invalid, "extra right paren on input");
      Value value;
      // failed starts a fresh outcome, so the expressions read before the failure are dropped: (a)
      // (b gives none.
      if (!readValue(0, value)) return failed(failure_.status, failure_.message);
      outcome.expressions.push_back(std::move(value));
    }
    return outcome;
  }

private:
  bool atEnd() const { return pos_ >= text_.size(); }

  static bool delimiter(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '"' || c == ';' || c == '\'';
  }

  ReadOutcome failed(ReadOutcome::Status status, std::string message) {
    ReadOutcome outcome;
    outcome.status = status;
    outcome.error = std::move(message);
    return outcome;
  }

  bool fail(ReadOutcome::Status status, std::string message) {
    failure_ = {status, std::move(message)};
    return false;
  }

  void skipSpace() {
    while (!atEnd()) {
      const char c = text_[pos_];
      // A comment runs up to the '\n', which the next round skips as space.
      if (c == ';') {
        while (!atEnd() && text_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  bool readValue(int depth, Value& out) {
    // Each list and each quote adds a level; the limit keeps a long run of '(' from using up the
    // stack.
    if (depth > kMaxNesting) return fail(ReadOutcome::invalid, "expression nested too deeply");
    skipSpace();
    if (atEnd()) return fail(ReadOutcome::incomplete, "malformed list on input");
    const char c = text_[pos_];
    if (c == '(') return readList(depth, out);
    if (c == ')') return fail(ReadOutcome::invalid, "extra right paren on input");
    if (c == '"') return readString(out);
    if (c == '\'') {
      ++pos_;
      Value quoted;
      if (!readValue(depth + 1, quoted)) return false;
      // 'x is short for (QUOTE x), the form that evaluate knows.
      out = Value::makeList({Value::makeSymbol("QUOTE"), std::move(quoted)});
      return true;
    }
    return readAtom(out);
  }

  bool readList(int depth, Value& out) {
    ++pos_; // '('
    std::vector<Value> items;
    Value tail; // the cdr after " . ", nil when there is none
    for (;;) {
      skipSpace();
      if (atEnd()) return fail(ReadOutcome::incomplete, "malformed list on input");
      if (text_[pos_] == ')') {
        ++pos_;
        break;
      }
      // A dot separates the tail only when a delimiter follows it; in (1 .5) it begins the number
      // .5.
      const bool dot = text_[pos_] == '.' && pos_ + 1 < text_.size() && delimiter(text_[pos_ + 1]);
      if (!dot) {
        Value item;
        if (!readValue(depth + 1, item)) return false;
        items.push_back(std::move(item));
        continue;
      }
      // (. b) has no member before the dot.
      if (items.empty()) return fail(ReadOutcome::invalid, "malformed list on input");
      ++pos_;
      if (!readValue(depth + 1, tail)) return false;
      skipSpace();
      if (atEnd()) return fail(ReadOutcome::incomplete, "malformed list on input");
      // Just one value may follow the dot, so (a . b c) is refused.
      if (text_[pos_] != ')') return fail(ReadOutcome::invalid, "malformed list on input");
      ++pos_;
      break;
    }
    if (tail.kind == Kind::list && !tail.dotted) { // (a . (b c)) is (a b c)
      for (Value& v : tail.items) items.push_back(std::move(v));
      tail = Value{};
    } else if (tail.kind == Kind::list) {
      // (a . (b . c)) is (a b . c): the inner members join this list and the inner tail becomes
      // its tail.
      for (Value& v : tail.items) items.push_back(std::move(v));
      // The new tail is held by the old one, so it is copied in full before the assignment lets go
      // of its owner.
      tail = Value(*tail.dotted);
    }
    out = Value::makeList(std::move(items));
    // A nil tail adds nothing: (a . nil) is (a).
    if (!tail.isNil()) out.dotted = std::make_shared<const Value>(std::move(tail));
    return true;
  }

  bool readString(Value& out) {
    ++pos_; // '"'
    std::string text;
    while (!atEnd()) {
      const char c = text_[pos_++];
      if (c == '"') {
        out = Value::makeString(std::move(text));
        return true;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash at the very end leaves the string open, so the text counts as incomplete.
      if (atEnd()) break;
      const char e = text_[pos_++];
      switch (e) {
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case 'e': text += '\x1b'; break;
      default:
        if (e >= '0' && e <= '7') { // up to three octal digits
          // For \101 the code goes 1, 8, 65, which is 'A'. Three digits can exceed a byte, and the
          // mask below then cuts 511 from \777 to 255.
          int code = e - '0';
          for (int i = 0; i < 2 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i)
            code = code * 8 + (text_[pos_++] - '0');
          text += static_cast<char>(code & 0xFF);
        } else {
          // Any other character stands for itself, which covers \" and \\.
          text += e;
        }
      }
    }
    return fail(ReadOutcome::incomplete, "malformed string on input");
  }

  bool readAtom(Value& out) {
    const std::size_t start = pos_;
    while (!atEnd() && !delimiter(text_[pos_])) ++pos_;
    // Never empty: readValue has dealt with spaces, comments and the other delimiters before it
    // comes here, so parseNumber may look at token[0].
    const std::string token(text_.substr(start, pos_ - start));
    // A dot stands only between the last two members of a list.
    if (token == ".") return fail(ReadOutcome::invalid, "misplaced dot on input");
    // Numbers are tried first; what does not fit as a whole becomes a symbol.
    if (parseNumber(token, out)) return true;
    std::string upper;
    for (const char c : token) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "NIL") out = Value{};
    else if (upper == "T") out = Value::makeT();
    else out = Value::makeSymbol(std::move(upper));
    return true;
  }

  // Accepts a token only if all of it is a number: -5 is an integer, .5, 5. and 1e3 are reals,
  // while +, 1+ and 1e are left to be symbols.
  static bool parseNumber(const std::string& token, Value& out) {
    std::size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
    std::size_t digits = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i, ++digits;
    if (i == token.size()) {
      if (digits == 0) return false;
      // strtoll reports overflow through errno but does not clear it on success. 2147483647 stays
      // an integer; 2147483648 becomes a real.
      errno = 0;
      const long long v = std::strtoll(token.c_str(), nullptr, 10);
      if (errno == 0 && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        out = Value::makeInteger(static_cast<std::int32_t>(v));
        return true;
      }
      // Too large for an integer: a real, as AutoLISP reads it.
      out = Value::makeReal(std::strtod(token.c_str(), nullptr));
      return true;
    }
    // A real: digits with a point and/or an exponent, read the same in every locale.
    std::size_t j = i;
    std::size_t fraction = 0;
    if (j < token.size() && token[j] == '.') {
      ++j;
      while (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j]))) ++j, ++fraction;
    }
    // A point alone is no number; a digit is needed on at least one side of it.
    if (digits + fraction == 0) return false;
    if (j < token.size() && (token[j] == 'e' || token[j] == 'E')) {
      ++j;
      if (j < token.size() && (token[j] == '+' || token[j] == '-')) ++j;
      std::size_t exponent = 0;
      while (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j]))) ++j, ++exponent;
      if (exponent == 0) return false;
    }
    if (j != token.size()) return false;
    double value = 0;
    if (!decimalToDouble(token, value)) return false;
    out = Value::makeReal(value);
    return true;
  }

  // strtod follows LC_NUMERIC; the text has a decimal point whatever the locale.
  static bool decimalToDouble(const std::string& token, double& value) {
    std::string text = token;
    const char* point = std::localeconv()->decimal_point;
    // Where the locale has a decimal comma, strtod would stop at the point, so 1.5 is handed to it
    // as 1,5.
    if (point[0] != '.' && point[0] != '\0') {
      for (char& c : text)
        if (c == '.') c = point[0];
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Refuses text that strtod did not read to its end and values that overflow to infinity.
    return end != nullptr && *end == '\0' && std::isfinite(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  Failure failure_{ReadOutcome::invalid, {}};
};

} // namespace

ReadOutcome readExpressions(std::string_view text) {
  // Refused before any reading, so no part of an overlong text is evaluated.
  if (text.size() > kMaxInputSize) {
    ReadOutcome outcome;
    outcome.status = ReadOutcome::invalid;
    outcome.error = "input too long";
    return outcome;
  }
  return Reader(text).run();
}

} // namespace cadhost::lisp
