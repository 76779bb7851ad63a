// ShellExecuteA: the opener gets the file as one argument, started without a shell.
#include "tests/dialogs/test_dialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dialogtest::transcriptOf;

class Opener : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/dialog-opener-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    record_ = folder_ / "record.txt";
    // Writes each argument on a line of its own, then a last line "done".
    const fs::path script = folder_ / "recording opener";
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // before it is made executable. Its own name holds a blank, which also tests that the opener's
    // path is not split.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_.string()
                          << "'; done\necho done >> '" << record_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("CADHOST_OPENER", script.c_str(), 1);
  }
  // The environment belongs to the whole process; a value left here would reach later tests and
  // name a deleted script.
  void TearDown() override {
    unsetenv("CADHOST_OPENER");
    fs::remove_all(folder_);
  }
  // What the opener recorded, once it has finished (it runs on its own).
  std::string recorded() {
    // Waits up to 500 times 10 ms, about five seconds. The script writes "done" last, so once that
    // line is there all the arguments are too. The file is opened afresh each round to read it
    // from the start.
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(record_);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("done\n") != std::string::npos) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A text that no expected record equals, so a missing opener shows up as a readable mismatch.
    return "(nothing recorded)";
  }
  fs::path folder_, record_;
};

TEST_F(Opener, TheTargetIsOneArgumentWhateverItHoldsInside) {
  struct Case {
    const char* name;
    const char* target;
  };
  const Case cases[] = {
      {"web address", "https://www.velmora-software.example/"},
      {"blanks, quotes and shell signs", "/tmp/Mein Ordner/\"Hilfe\" 'x' $(touch pwned); `id` & | > *.chm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script appends, and an old "done" would end the wait in recorded() at once, so the
    // record of the previous case has to go first.
    fs::remove(record_);
    std::uintptr_t result = 0;
    const std::string transcript = transcriptOf("", [&] {
      result = reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", c.target, nullptr, nullptr, SW_SHOWNORMAL));
    });
    // ShellExecute reports success with a value above 32; values up to 32 are errors.
    EXPECT_GT(result, 32u);
    // A target split at its blanks would be recorded on several lines, and one expanded by a shell
    // would come out changed.
    EXPECT_EQ(recorded(), std::string(c.target) + "\ndone\n");
    EXPECT_NE(transcript.find("Opening "), std::string::npos) << transcript;
  }
  // The name is relative, as in the target's touch command, so a shell started in the test's
  // working folder would have left the file here.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Opener, LatinOneNamesReachTheOpenerAsUtf8) {
  // The literal is split after \xdc because a hex escape takes every hex digit that follows, and
  // "be" would be read as part of it. The one byte DC has to arrive as the two bytes C3 9C.
  ShellExecuteA(nullptr, "open", "/tmp/Karten/\xdc" "bersicht.chm", nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_EQ(recorded(), "/tmp/Karten/Übersicht.chm\ndone\n");
}

TEST_F(Opener, WithoutAnOpenerItSaysSo) {
  struct Case {
    const char* name;
    const char* opener;
  };
  const Case cases[] = {
      {"named program missing", "/nonexistent/opener"},
      {"named program not executable", "plain file"},
      {"none named and no xdg-open on the path", nullptr},
  };
  std::ofstream(folder_ / "plain file") << "#!/bin/sh\n";
  // Readable and writable but without the execute bit, so the file exists and still cannot be
  // started.
  fs::permissions(folder_ / "plain file", fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    if (c.opener == nullptr) {
      unsetenv("CADHOST_OPENER");
      setenv("PATH", folder_.c_str(), 1); // a folder without xdg-open
    } else {
      // An absolute name is used as it stands; "plain file" becomes a path in the test's folder.
      const std::string opener = c.opener[0] == '/' ? c.opener : (folder_ / c.opener).string();
      setenv("CADHOST_OPENER", opener.c_str(), 1);
    }
    std::uintptr_t result = 0;
    const std::string transcript = transcriptOf("", [&] {
      result = reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", "hilfe.chm", nullptr, nullptr, 1));
    });
    // Put back before the checks and in every round, since the last case replaces the search path
    // of the whole process.
    setenv("PATH", path.c_str(), 1);
    EXPECT_LE(result, 32u);
    EXPECT_NE(transcript.find("Cannot open hilfe.chm: there is no program to open it with"), std::string::npos)
        << transcript;
  }
}

} // namespace
