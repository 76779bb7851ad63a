#include "cadhost/dialogs/dialog_input.h"

#include <charconv>
#include <string>

namespace cadhost::dialogs {
namespace {

constexpr std::string_view kDialogPrompt = "Dialog> ";

struct KeyName {
  std::string_view name;
  DialogKey key;
};
// The names are matched after lower() has run on the typed word, so an entry with a capital in it
// would never be found.
constexpr KeyName kKeyNames[] = {
    {"{enter}", DialogKey::enter}, {"{esc}", DialogKey::escape},    {"{close}", DialogKey::close},
    {"{tab}", DialogKey::tab},     {"{backtab}", DialogKey::backTab}, {"{space}", DialogKey::space},
    {"{up}", DialogKey::up},       {"{down}", DialogKey::down},     {"{left}", DialogKey::left},
    {"{right}", DialogKey::right},
};

Action keyAction(DialogKey key) {
  Action a;
  a.kind = ActionKind::key;
  a.key = key;
  return a;
}

Action invalid(std::string why) {
  Action a;
  a.kind = ActionKind::invalid;
  a.error = std::move(why);
  return a;
}

// Judges by the lead byte alone; a stray continuation byte (0x80 to 0xBF) counts as a character of
// length 1.
std::size_t utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// One UTF-8 character as the Latin-1 letter of a mnemonic; nullopt-like 0 if it is none.
char letterOf(std::string_view utf8) {
  // The length implied by the lead byte must match the whole text, so "ab" is refused (1 against
  // 2) while a two-byte umlaut passes (2 against 2).
  if (utf8.empty() || utf8Length(static_cast<unsigned char>(utf8[0])) != utf8.size()) return 0;
  const std::string latin = utf8ToLatin1(utf8);
  // A '?' in the result counts only if '?' was typed; otherwise it is taken as a character that
  // Latin-1 lacks.
  if (latin.size() != 1 || (latin[0] == '?' && utf8 != "?")) return 0;
  return latin[0];
}

bool parseNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check makes the whole word count: "12" is taken, "12x" stops at the x and is refused,
  // as is a number too large for int.
  return error == std::errc{} && end == text.data() + text.size();
}

// The views point into line, so its text must outlive them. Runs of blanks yield no empty words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Folds ASCII only; the bytes of a UTF-8 letter are left as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

} // namespace

Action parseDialogLine(std::string_view utf8) {
  const auto parts = words(utf8);
  if (parts.empty()) return keyAction(DialogKey::enter);
  if (parts.size() == 1) {
    const std::string name = lower(parts[0]);
    for (const auto& k : kKeyNames)
      if (name == k.name) return keyAction(k.key);
    // A misspelt key such as {entr} skips the mnemonic test and falls through to the message
    // below, as does a longer word that is no verb.
    if (name.front() != '{') {
      if (const char letter = letterOf(parts[0])) {
        Action a;
        a.kind = ActionKind::mnemonic;
        // The letter keeps the case it was typed in; only the copy used for key names is folded.
        a.letter = letter;
        return a;
      }
    }
  }
  const std::string verb = lower(parts[0]);
  const bool isClick = verb == "click", isDouble = verb == "dblclick", isSelect = verb == "select";
  if (!isClick && !isDouble && !isSelect) {
    return invalid("not a dialog input: a letter, {enter} {esc} {tab} {space} {up} {down}, "
                   "click ID [ROW], dblclick ID [ROW] or select ID ROW[,ROW...]");
  }
  Action a;
  a.kind = isClick ? ActionKind::click : isDouble ? ActionKind::doubleClick : ActionKind::select;
  if (parts.size() < 2 || !parseNumber(parts[1], a.id)) return invalid(verb + " needs a control id");
  if (isSelect) {
    // Words are split at blanks, so the row list must be written without them: "select 5 0,2" has
    // three parts, "select 5 0, 2" has four and is refused.
    if (parts.size() != 3) return invalid("select needs a control id and rows: select ID ROW[,ROW...]");
    std::string_view rows = parts[2];
    while (!rows.empty()) {
      // For "0,2" the first pass takes 0 and leaves "2"; the second finds no comma, takes 2 and
      // empties rows, which ends the loop.
      const std::size_t comma = rows.find(',');
      int row = 0;
      if (!parseNumber(rows.substr(0, comma), row)) return invalid("rows are numbers from 0, split by commas");
      a.rows.push_back(row);
      rows = comma == std::string_view::npos ? std::string_view{} : rows.substr(comma + 1);
    }
    return a;
  }
  if (parts.size() > 3) return invalid(verb + " takes a control id and at most one row");
  if (parts.size() == 3) {
    int row = 0;
    if (!parseNumber(parts[2], row)) return invalid("a row is a number from 0");
    // Without a third word rows stays empty, which is how a click on the control as a whole
    // differs from one on a row.
    a.rows.push_back(row);
  }
  return a;
}

Action actionForKey(const Key& key) {
  switch (key.kind) {
  case KeyKind::enter: return keyAction(DialogKey::enter);
  case KeyKind::escape:
  case KeyKind::cancel: return keyAction(DialogKey::escape);
  case KeyKind::tab: return keyAction(DialogKey::tab);
  case KeyKind::space: return keyAction(DialogKey::space);
  case KeyKind::up: return keyAction(DialogKey::up);
  case KeyKind::down: return keyAction(DialogKey::down);
  case KeyKind::left: return keyAction(DialogKey::left);
  case KeyKind::right: return keyAction(DialogKey::right);
  case KeyKind::endOfInput: {
    Action a;
    a.kind = ActionKind::endOfInput;
    return a;
  }
  case KeyKind::resized: {
    Action a;
    a.kind = ActionKind::redraw;
    return a;
  }
  case KeyKind::character:
    if (const char letter = letterOf(key.text)) {
      Action a;
      a.kind = ActionKind::mnemonic;
      a.letter = letter;
      return a;
    }
    break;
  case KeyKind::other:
    if (key.text == "\x1b[Z") return keyAction(DialogKey::backTab);
    if (key.text.size() >= 2 && key.text[0] == '\x1b' &&
        utf8Length(static_cast<unsigned char>(key.text[1])) == key.text.size() - 1) { // Alt+letter
      Key letter{KeyKind::character, key.text.substr(1)};
      return actionForKey(letter);
    }
    break;
  case KeyKind::backspace: break;
  }
  return invalid("that key does nothing here");
}

Action readDialogAction(const Window&) {
  if (inputSource() == InputSource::terminal) {
    Key key;
    {
      RawTerminal raw; // only while waiting: handlers may read lines of their own
      key = readKey(true);
      // Alt with a letter outside ASCII: the rest of its UTF-8 bytes come as keys of their own.
      if (key.kind == KeyKind::other && key.text.size() == 2 && key.text[0] == '\x1b') {
        const std::size_t length = utf8Length(static_cast<unsigned char>(key.text[1]));
        for (std::size_t i = 1; i < length; ++i) key.text += readKey().text;
      }
    }
    return actionForKey(key);
  }
  const ReadResult line = readLine(kDialogPrompt);
  switch (line.status) {
  case ReadStatus::cancelled: return keyAction(DialogKey::escape);
  case ReadStatus::endOfInput: {
    Action a;
    a.kind = ActionKind::endOfInput;
    return a;
  }
  case ReadStatus::line: break;
  }
  return parseDialogLine(line.text);
}

} // namespace cadhost::dialogs
