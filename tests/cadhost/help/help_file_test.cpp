/*
 * Checks how a text help file is read, searched and shown. parseHelpFile splits the text into
 * topics and findTopic picks one by name, both tested on strings alone. locateHelpFile chooses
 * among the module's, the drawing's and the current folder, and helpPage gives the text to show
 * together with a flag for whether the topic was found. The tests of these last two work on real
 * files in a temporary folder.
 */
#include "cadhost/help/help_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace cadhost::help;

TEST(HelpFile, TopicsAndTheirTexts) {
  // The input mixes both kinds of line end and has a blank after a topic name. Neither reaches the
  // result, nor do the comment and the blank lines at the end of a topic, while the indentation
  // inside a text stays.
  const HelpFile file = parseHelpFile(
      "# comment before the first topic\r\n"
      "\r\n"
      "== INHALT\r\n"
      "Übersicht der Befehle.\r\n"
      "\r\n"
      "== tarv-shear \n"
      "Schert ein Bild.\n"
      "  eingerückt\n"
      "\n"
      "\n");
  ASSERT_EQ(file.topics.size(), 2u);
  EXPECT_EQ(file.topics[0].name, "INHALT");
  EXPECT_EQ(file.topics[0].text, "Übersicht der Befehle.\n");
  EXPECT_EQ(file.topics[1].name, "tarv-shear");
  EXPECT_EQ(file.topics[1].text, "Schert ein Bild.\n  eingerückt\n");
}

TEST(HelpFile, LatinOneFilesAreReadAsLatinOne) {
  // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
  // and b is one. A lone FC byte is not valid UTF-8; read as Latin-1 it is the letter ü, which the
  // result holds as UTF-8.
  const HelpFile file = parseHelpFile("== INHALT\nBefehls\xfc" "bersicht\n");
  ASSERT_EQ(file.topics.size(), 1u);
  EXPECT_EQ(file.topics[0].text, "Befehlsübersicht\n");
}

TEST(HelpFile, FindingTopics) {
  // A topic line right after another names the same topic: a command and its synonym.
  const HelpFile file = parseHelpFile("== INHALT\na\n== tarv-nh\nb\n== Tarvelin\n== tarv\nc\n== Leer\n");
  struct Case {
    const char* asked;
    const char* found; // null: none
  };
  // Case and surrounding blanks do not count, and an empty name gives INHALT, here the first
  // topic. "TARV" finds the topic called Tarvelin, since tarv is its second name and the topic
  // carries the first. Leer is found although it has no text.
  const Case cases[] = {
      {"tarv-nh", "tarv-nh"}, {"TARV-NH", "tarv-nh"}, {" inhalt ", "INHALT"},
      {"", "INHALT"},         {"leer", "Leer"},       {"tarv-nv", nullptr},
      {"TARV", "Tarvelin"},   {"tarvelin", "Tarvelin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    const HelpTopic* topic = findTopic(file, c.asked);
    if (c.found == nullptr) {
      EXPECT_EQ(topic, nullptr);
    } else {
      // Stops the test on null, as the next line reads through the pointer.
      ASSERT_NE(topic, nullptr);
      EXPECT_EQ(topic->name, c.found);
    }
  }
  // With no topics, even the empty name has nothing to fall back on.
  EXPECT_EQ(findTopic(parseHelpFile("no topics at all\n"), ""), nullptr);
}

// Gives each test a fresh folder with the three places to search, and removes it afterwards.
class HelpFolders : public testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X with the name it chose.
    char name[] = "/tmp/help-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
    for (const char* f : {"module", "drawing", "current"}) fs::create_directory(root_ / f);
  }
  void TearDown() override { fs::remove_all(root_); }
  void place(const char* folder, const std::string& text) {
    // Binary mode keeps the text byte for byte as the test wrote it.
    std::ofstream(root_ / folder / "tarvelin.hlp", std::ios::binary) << text;
  }
  HelpPage page(const std::string& topic, const std::string& file = "tarvelin.hlp") {
    // The module folders are passed as a list, the other two as single folders.
    return helpPage(file, topic, {root_ / "module"}, root_ / "drawing", root_ / "current");
  }
  fs::path root_;
};

TEST_F(HelpFolders, FoundBesideTheModuleThenTheDrawingThenTheCurrentFolder) {
  struct Case {
    const char* name;
    std::vector<const char*> folders; // where a help file is placed
    const char* from;
  };
  const Case cases[] = {
      {"beside the module first", {"current", "drawing", "module"}, "module"},
      {"then the drawing's folder", {"current", "drawing"}, "drawing"},
      {"then the current folder", {"current"}, "current"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one root folder, so files of the case before must go first. Removing a file
    // that does not exist is no error.
    for (const char* f : {"module", "drawing", "current"}) fs::remove(root_ / f / "tarvelin.hlp");
    // The text names its own folder, so the page shows which of the files was read.
    for (const char* f : c.folders) place(f, std::string("== INHALT\nfrom ") + f + "\n");
    const auto found = locateHelpFile("tarvelin.hlp", {root_ / "module"}, root_ / "drawing", root_ / "current");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, root_ / c.from / "tarvelin.hlp");
    EXPECT_NE(page("INHALT").text.find(std::string("from ") + c.from), std::string::npos);
  }
}

TEST_F(HelpFolders, WhatTheViewerShows) {
  // One line of 90 characters: shown on two lines, broken at a blank, indented as it was.
  const std::string longLine = "  " + std::string(70, 'a') + " " + std::string(8, 'b') + " " + std::string(8, 'c');
  place("drawing", "== INHALT\nAlle Befehle.\n== tarv-shear\nSchert ein Bild.\n== lang\n" + longLine + "\n");
  // The b's would bring the first line to 2 + 70 + 1 + 8 = 81 characters, so the break comes
  // before them, and the second line repeats the indent of two. The leading bracket and line end
  // belong to the heading, which closes with the file's path.
  const std::string wrappedLine = ")\n  " + std::string(70, 'a') + "\n  " + std::string(8, 'b') + " " + std::string(8, 'c') + "\n";
  struct Case {
    const char* name;
    const char* topic;
    bool found;
    const char* shown;
  };
  // The last case points into wrappedLine, which therefore has to outlive this table.
  const Case cases[] = {
      {"a topic", "tarv-shear", true, "Help: tarv-shear ("},
      {"its text", "TARV-SHEAR", true, "\nSchert ein Bild.\n"},
      {"the list of topics", "*", true, "  INHALT\n  tarv-shear\n"},
      {"a missing topic", "tarv-nv", false, "has no topic \"tarv-nv\""},
      {"a long line broken for the page", "lang", true, wrappedLine.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HelpPage shown = page(c.topic);
    // A page without its topic still carries text, namely the message, so the flag and the text
    // are checked separately.
    EXPECT_EQ(shown.found, c.found);
    EXPECT_NE(shown.text.find(c.shown), std::string::npos) << shown.text;
  }
  const HelpPage missing = page("INHALT", "fehlt.hlp");
  EXPECT_FALSE(missing.found);
  EXPECT_NE(missing.text.find("the help file \"fehlt.hlp\" was not found (looked in " + (root_ / "module").string() +
                              ", " + (root_ / "drawing").string() + ", " + (root_ / "current").string() + ":"),
            std::string::npos)
      << missing.text;
  // A name with a folder is taken as it stands, not searched for.
  EXPECT_TRUE(page("INHALT", (root_ / "drawing" / "tarvelin.hlp").string()).found);
  // The drawing's folder does hold a tarvelin.hlp, so this would be found if the folder part were
  // dropped and the bare name searched for.
  EXPECT_FALSE(page("INHALT", "module/tarvelin.hlp").found);
}

} // namespace
