// The help files delivered beside the module: the compiled help and the text help's topics.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The build passes this folder in as a macro; the help files must have been made there before
// these tests run.
const fs::path kBuild = HELP_BUILD_DIR;

// Returns what the command wrote to standard output, or nothing if it could not be started. The
// exit status is dropped, so callers have to judge by the output or by the files made.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// A file that cannot be opened gives an empty string, so a page that was not extracted fails the
// text searches below.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Global command names and the page of the compiled help that explains each.
struct CommandPage {
  const char* command;
  const char* page;
};
// Both tests go by this table: the command is the page's heading and also a topic of the text
// help. A new command needs a row here, a page and a topic.
constexpr CommandPage kPages[] = {
    {"Tarvelin", "tarvelin.html"},     {"tarv", "tarv.html"},
    {"tarv-shear", "tarv-shear.html"}, {"tarv-nh", "tarv-nh.html"},
    {"tarv-nv", "tarv-nv.html"},       {"tarv-install", "tarv-install.html"},
    {"tarv-uninstall", "tarv-uninstall.html"}, {"tarv-about", "tarv-about.html"},
    {"Tarvelin?", "overview.html"},
};

TEST(CompiledHelp, HasAContentsPageAndOnePagePerCommand) {
  ASSERT_TRUE(fs::exists(kBuild / "Tarvelin.chm"));
  // chmls locks the file it reads, so each run reads a copy in a folder of its own.
  fs::create_directories(kBuild / "test-tmp");
  std::string pattern = (kBuild / "test-tmp" / "chm-XXXXXX").string();
  // mkdtemp fills in the X's within the string's own buffer, so pattern holds the real folder name
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path out = pattern;
  const fs::path chm = out / "Tarvelin.chm";
  fs::copy_file(kBuild / "Tarvelin.chm", chm);

  // The quotes keep a path with blanks in one piece, and the empty standard input keeps the tool
  // from waiting for keys.
  const std::string listing = run("chmls -p -n list '" + chm.string() + "' </dev/null 2>/dev/null");
  EXPECT_NE(listing.find("/index.html"), std::string::npos) << listing;
  EXPECT_NE(listing.find("/Tarvelin.hhc"), std::string::npos) << listing;
  const std::string contents = [&] {
    run("chmls -p extract '" + chm.string() + "' /index.html '" + (out / "index.html").string() + "' </dev/null");
    return readFile(out / "index.html");
  }();
  for (const CommandPage& p : kPages) {
    SCOPED_TRACE(p.command);
    // The slash and the line end pin down the whole file name, so a longer name that merely
    // contains it does not count.
    EXPECT_NE(listing.find(std::string("/") + p.page + "\n"), std::string::npos);
    const fs::path extracted = out / p.page;
    run("chmls -p extract '" + chm.string() + "' /" + p.page + " '" + extracted.string() + "' </dev/null");
    EXPECT_NE(readFile(extracted).find(std::string("<h1>") + p.command + "</h1>"),
              std::string::npos);
    EXPECT_NE(contents.find(std::string("href=\"") + p.page + "\""), std::string::npos);
  }
  // Reached even when checks in the loop failed, since EXPECT does not leave the test.
  fs::remove_all(out);
}

TEST(TextHelp, HasTheContentsTopicAndOneTopicPerCommand) {
  std::istringstream in(readFile(kBuild / "tarvelin.hlp"));
  std::set<std::string> topics;
  std::string line, current;
  std::size_t bodyLength = 0;
  bool named = false; // the line before named a topic: this name is another of the same topic
  // Checks the topic just finished. It runs when the next topic begins and once more after the
  // loop, as no heading follows the last topic. Before the first topic there is no name and
  // nothing to check.
  const auto close = [&] {
    if (!current.empty()) {
      EXPECT_GT(bodyLength, 80u) << "topic " << current << " says too little";
    }
  };
  while (std::getline(in, line)) {
    if (line.rfind("== ", 0) == 0) {
      // For two headings in a row, such as a command and its synonym, the first has no text of its
      // own yet. It is not measured; the text below counts for the second name.
      if (!named) close();
      current = line.substr(3);
      bodyLength = 0;
      named = true;
      EXPECT_TRUE(topics.insert(current).second) << "topic twice: " << current;
    } else {
      bodyLength += line.size();
      named = false;
    }
  }
  close();
  std::set<std::string> expected{"INHALT"};
  for (const CommandPage& p : kPages) expected.insert(p.command);
  // Comparing whole sets catches a topic without a command as well as a command without a topic.
  EXPECT_EQ(topics, expected);
}

} // namespace
