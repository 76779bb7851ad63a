/*
 * Runs one table of byte strings through terminalText and withoutTerminalControls and compares
 * both results with the row's expectations. The first serves output and rewrites controls, bidi
 * marks and malformed bytes as visible escapes. The second serves typed answers and drops
 * controls, leaving no mark where they stood.
 */
#include "cadhost/io/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cadhost::terminalText;
using cadhost::withoutTerminalControls;

TEST(TerminalText, NothingThatDrivesTheTerminalIsLeft) {
  struct Case {
    const char* name;
    std::string text;  // UTF-8, or not quite
    std::string shown; // what the transcript gets
    // Of malformed bytes, only those from 0x80 to 0x9F are dropped here, so the cut sequence E2 80
    // leaves E2 and a Latin-1 letter such as FC survives.
    std::string typed; // what an answer keeps
  };
  const Case cases[] = {
      {"plain text, umlauts and the line's tab", "Blatt\t\xC3\x9C" "bersicht 12\xE2\x80\xA6",
       "Blatt\t\xC3\x9C" "bersicht 12\xE2\x80\xA6", "Blatt\t\xC3\x9C" "bersicht 12\xE2\x80\xA6"},
      {"retitle, bell and clear from a path", "/k/\x1B]0;pwn\x07\x1B[2Jb.tif", "/k/\\x1B]0;pwn\\x07\\x1B[2Jb.tif",
       "/k/]0;pwn[2Jb.tif"},
      {"carriage return, backspace and DEL", "a\rb\bc\x7F", "a\\x0Db\\x08c\\x7F", "abc"},
      {"line end kept in output, not in an answer", "one\ntwo", "one\ntwo", "onetwo"},
      {"C1 control sequence introducer as UTF-8", "a\xC2\x9B" "2Jb", "a\\u009B2Jb", "a2Jb"},
      {"C1 range ends at U+009F", "\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009F\xC2\xA0", "\xC2\xA0"},
      {"a lone 0x9B byte", "a\x9B" "2J", "a\\x9B2J", "a2J"},
      {"a lone Latin-1 letter stays in an answer", "M\xFC" "ller", "M\\xFCller", "M\xFC" "ller"},
      {"bidi embeddings and overrides U+202A to U+202E", "x\xE2\x80\xAA\xE2\x80\xAE" "y", "x\\u202A\\u202Ey", "xy"},
      {"bidi isolates U+2066 to U+2069", "\xE2\x81\xA6" "a\xE2\x81\xA9", "\\u2066a\\u2069", "a"},
      {"neighbours of the bidi ranges stay", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"an overlong form of ESC is no UTF-8", "\xC0\x9B", "\\xC0\\x9B", "\xC0"},
      {"a cut sequence at the end", "ab\xE2\x80", "ab\\xE2\\x80", "ab\xE2"},
      {"four-byte characters stay", "\xF0\x9F\x97\xBA", "\xF0\x9F\x97\xBA", "\xF0\x9F\x97\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminalText(c.text), c.shown);
    EXPECT_EQ(withoutTerminalControls(c.text), c.typed);
  }
}

} // namespace
