/*
 * Checks the text form of the registry in both directions, in memory and without files. Registries
 * built with createKey and setValue go through writeRegedit and are compared with exact text, or
 * parsed back and compared with their source; hand-written texts go through parseRegedit alone.
 * Success is a filled registry in the result, while a refusal leaves it empty and gives an error
 * text with a line number. Keys are found without regard to case.
 */
#include "cadhost/registry/regedit_format.h"

#include <gtest/gtest.h>

namespace cadhost::registry {
namespace {

TEST(RegeditFormat, WritesEveryKeyParentsFirstWithEachValueForm) {
  Registry registry;
  RegistryKey& app = createKey(registry.machine, *splitKeyPath("Software\\cadhost\\R1\\Applications\\App"));
  setValue(app, "Loader", REG_SZ, textData("C:\\dir\\\"x\".arx"));
  // The length is given because the data holds zero bytes. The lowest byte comes first, so 0c 00
  // 00 00 is written as dword:0000000c.
  setValue(app, "LOADCTRLS", REG_DWORD, std::string("\x0c\0\0\0", 4));
  setValue(app, "", REG_SZ, textData("default"));
  setValue(app, "Multi", 7, std::string("a\0b\0\0", 5));
  // The quoted form stands for text with its closing zero byte. These three bytes have none, so
  // they are written as hex(1); in quotes they would gain a byte when read back.
  setValue(app, "NoZero", REG_SZ, "abc");
  createKey(registry.currentUser, {"Empty"});

  EXPECT_EQ(writeRegedit(registry),
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications\\App]\n"
            "\"Loader\"=\"C:\\\\dir\\\\\\\"x\\\".arx\"\n"
            "\"LOADCTRLS\"=dword:0000000c\n"
            "@=\"default\"\n"
            "\"Multi\"=hex(7):61,00,62,00,00\n"
            "\"NoZero\"=hex(1):61,62,63\n\n"
            "[HKEY_CURRENT_USER\\Empty]\n\n");
}

TEST(RegeditFormat, ReadsBackWhatItWrites) {
  Registry registry;
  RegistryKey& key = createKey(registry.currentUser, {"A", "B"});
  // The literal is split because the e is a hex digit and would join the escape.
  setValue(key, "Latin-1 \xe4\xfc", REG_SZ, textData("Stra\xdf" "e"));
  setValue(key, "bin", 3, std::string("\x00\xff\x10", 3));
  setValue(key, "line", REG_SZ, textData("two\nlines"));
  // Two bytes do not fill the eight digits that dword: requires, so this value has to survive in
  // another form.
  setValue(key, "short", REG_DWORD, std::string("\x01\x02", 2));
  setValue(registry.machine, "on the hive", REG_SZ, textData("itself"));
  const std::string text = writeRegedit(registry);

  const ParsedRegistry parsed = parseRegedit(text);
  ASSERT_TRUE(parsed.registry) << parsed.errorLine << ": " << parsed.error;
  EXPECT_EQ(writeRegedit(*parsed.registry), text);
  EXPECT_TRUE(*parsed.registry == registry);
  const RegistryKey* back = findKey(parsed.registry->currentUser, {"a", "b"});
  ASSERT_TRUE(back);
  ASSERT_EQ(back->values.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back->values[i].name, key.values[i].name);
    EXPECT_EQ(back->values[i].type, key.values[i].type);
    EXPECT_EQ(back->values[i].data, key.values[i].data);
  }
}

TEST(RegeditFormat, ReadsWhatOtherWritersProduce) {
  // CR LF line ends, comments, blank lines before the header, wrapped hex data, deletions.
  const ParsedRegistry parsed = parseRegedit(
      "\r\nREGEDIT4\r\n\r\n; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n\"x\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n"
      "\"wrapped\"=hex:01,02,\\\r\n  03,04\r\n"
      "\"dropped\"=\"no\"\r\n"
      "\"dropped\"=-\r\n"
      "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\r\n\"ignored\"=\"value of a deleted key\"\r\n");
  ASSERT_TRUE(parsed.registry) << parsed.errorLine << ": " << parsed.error;
  const RegistryKey* software = findKey(parsed.registry->machine, {"Software"});
  ASSERT_TRUE(software);
  // Gone was read and then deleted by its line with the minus sign. The value after that line is
  // dropped and is no error, so Kept is the one key left.
  ASSERT_EQ(software->subkeys.size(), 1u);
  const RegistryKey& kept = software->subkeys[0];
  EXPECT_EQ(kept.name, "Kept");
  ASSERT_EQ(kept.values.size(), 1u);
  EXPECT_EQ(kept.values[0].data, std::string("\x01\x02\x03\x04", 4));
}

TEST(RegeditFormat, EmptyFileIsAnEmptyRegistry) {
  // The header may be missing when nothing else stands in the text; other content without it is
  // refused, as the "no header" row below shows.
  for (const char* text : {"", "\n\n", "REGEDIT4\n"}) {
    const ParsedRegistry parsed = parseRegedit(text);
    ASSERT_TRUE(parsed.registry) << '"' << text << '"';
    EXPECT_TRUE(parsed.registry->machine.subkeys.empty());
  }
}

TEST(RegeditFormat, RefusesMalformedTextWithItsLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"no header", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n", 1},
      {"unknown hive", "REGEDIT4\n\n[HKEY_USERS\\A]\n", 3},
      {"empty key part", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
      {"hive without key", "REGEDIT4\n[HKEY_CURRENT_USER\\]\n", 2},
      {"unclosed key", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
      {"value before key", "REGEDIT4\n\"a\"=\"b\"\n", 2},
      {"unclosed text", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n", 3},
      {"bad escape", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\\n\"\n", 3},
      {"text after value", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" x\n", 3},
      {"no equals", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\" \"b\"\n", 3},
      {"short dword", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:12\n", 3},
      {"bad hex byte", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,zz\n", 3},
      {"wide hex byte", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:123\n", 3},
      {"bad hex type", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(q):01\n", 3},
      {"unknown form", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=qword:1\n", 3},
      {"continuation past end", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n", 3},
      {"line after wrapped value", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n02\nbad\n", 5},
  };
  for (const Case& c : cases) {
    const ParsedRegistry parsed = parseRegedit(c.text);
    EXPECT_FALSE(parsed.registry) << c.name;
    EXPECT_EQ(parsed.errorLine, c.line) << c.name;
    EXPECT_FALSE(parsed.error.empty()) << c.name;
  }
}

} // namespace
} // namespace cadhost::registry
