// ShellExecuteA: the opener gets the file as one argument, started without a shell.
#include "cadhost/shell/shell_execute.h"
#include "tests/cadhost/dialogs/test_dialogs.h"
#include "tests/support/file_wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using dialogtest::transcriptOf;

// Gives each test a folder of its own with a recording opener in it, and names that opener through
// CADHOST_OPENER. Tests that need a missing, failing or long-running opener change the variable in
// their body, and TearDown takes it out of the environment again.
class Opener : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/dialog-opener-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    record_ = folder_ / "record.txt";
    // Writes each argument on a line of its own, then a last line "done".
    const fs::path script = folder_ / "recording opener";
    // The quoted "$@" keeps each argument whole, so a target holding blanks still makes one line.
    // The script appends, so a record left by an earlier run would mix with the next one. The
    // temporary stream closes at the end of the statement, so the script is complete before
    // anything starts it.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_.string()
                          << "'; done\necho done >> '" << record_.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("CADHOST_OPENER", script.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("CADHOST_OPENER");
    fs::remove_all(folder_);
  }
  // What the opener recorded, once it has finished (it runs on its own).
  std::string recorded() {
    // The final "done" line marks a complete record. Without waiting for it a test could read the
    // file between two writes of the script.
    const std::string text = testsupport::waitForFile(
        record_, [](const std::string& contents) { return contents.find("done\n") != std::string::npos; });
    // Checks the mark again, so an incomplete record becomes a readable mismatch instead of a
    // fragment.
    return text.find("done\n") != std::string::npos ? text : "(nothing recorded)";
  }
  fs::path folder_, record_;
};

// Passes targets full of characters a shell would act on and expects them back byte for byte.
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
    // The old record already ends in "done", so recorded() would accept it at once and compare the
    // previous case's target.
    fs::remove(record_);
    std::uintptr_t result = 0;
    const std::string transcript = transcriptOf("", [&] {
      result = reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", c.target, nullptr, nullptr, SW_SHOWNORMAL));
    });
    // ShellExecuteA reports through a handle-sized value: above 32 means success, anything up to
    // 32 is an error.
    EXPECT_GT(result, 32u);
    // One argument gives one line and then "done". A target split at its blanks would give several
    // lines and fail here.
    EXPECT_EQ(recorded(), std::string(c.target) + "\ndone\n");
    EXPECT_NE(transcript.find("Opening "), std::string::npos) << transcript;
  }
  // A shell that expanded $(touch pwned) would leave this file in the working directory.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Opener, LatinOneNamesReachTheOpenerAsUtf8) {
  // The byte DC is Ü in Latin-1. The literal is split after it because a hex escape takes in every
  // hex digit that follows, and the "b" of "bersicht" is one.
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
  // The file exists and has a valid first line but no execute permission, so the second case
  // differs from the first only in why the start fails.
  std::ofstream(folder_ / "plain file") << "#!/bin/sh\n";
  fs::permissions(folder_ / "plain file", fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, since the pointer from getenv may no longer be valid once setenv has changed PATH.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    if (c.opener == nullptr) {
      unsetenv("CADHOST_OPENER");
      setenv("PATH", folder_.c_str(), 1); // a folder without xdg-open
    } else {
      // A name starting with "/" is used as it stands; "plain file" is looked up in the test's
      // folder, whose name is known only at run time.
      const std::string opener = c.opener[0] == '/' ? c.opener : (folder_ / c.opener).string();
      setenv("CADHOST_OPENER", opener.c_str(), 1);
    }
    std::uintptr_t result = 0;
    const std::string transcript = transcriptOf("", [&] {
      result = reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", "hilfe.chm", nullptr, nullptr, 1));
    });
    // Restored before the checks, so the next case and later tests find their programs again.
    // CADHOST_OPENER is set anew by the next case or removed by TearDown.
    setenv("PATH", path.c_str(), 1);
    EXPECT_LE(result, 32u);
    EXPECT_NE(transcript.find("Cannot open hilfe.chm: there is no program to open it with"), std::string::npos)
        << transcript;
  }
}

} // namespace

namespace {

// What the transcript says depends on how the opener went: only an opener that did not fail
// is said to be opening the target.
TEST_F(Opener, TheTranscriptSaysHowTheOpenerWent) {
  struct Case {
    const char* name;
    const char* program; // the opener's shell script
    const char* called;  // "xdg-open" on PATH, else named by CADHOST_OPENER
    const char* display; // DISPLAY, null for unset
    const char* said;
    bool opened;
    bool runsOn; // runs until the test ends it (or its folder goes): cadhost stops waiting at once
  };
  // In the scripts %R stands for the record file, %S for the stop file and %F for the test's
  // folder. The viewer loops until the stop file appears or the folder is gone, so it cannot
  // outlive the test for long.
  const Case cases[] = {
      {"it fails: its status and first line, nothing more of what it printed",
       "echo 'first complaint' >&2\necho 'second complaint' >&2\nexit 3\n", "failing", nullptr,
       "Cannot open hilfe.chm: failing failed (exit status 3): first complaint.", false, false},
      {"xdg-open without a desktop is not run", "echo ran > '%R'\n", "xdg-open", nullptr,
       "Cannot open hilfe.chm: there is no desktop to show it on", false, false},
      {"xdg-open on a desktop", "echo ran > '%R'\n", "xdg-open", ":0", "Opening hilfe.chm with xdg-open", true, false},
      {"one still running when cadhost stops waiting is taken to show it",
       "while [ ! -e '%S' ] && [ -d '%F' ]; do sleep 0.05; done\nexit 1\n", "viewer", nullptr, "Opening hilfe.chm with viewer",
       true, true},
  };
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  const char* shownOn = getenv("DISPLAY");
  // Keeps unset apart from empty, so that the variable can be put back exactly as it was.
  const std::optional<std::string> display = shownOn ? std::optional<std::string>(shownOn) : std::nullopt;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    std::string body = c.program;
    const fs::path stop = folder_ / "stop";
    // Replaces the first occurrence of each two-character mark, which is enough because no script
    // holds the same mark twice.
    for (const auto& [mark, text] : {std::pair{"%R", record_.string()}, {"%S", stop.string()}, {"%F", folder_.string()}})
      if (const auto at = body.find(mark); at != std::string::npos) body.replace(at, 2, text);
    const fs::path program = folder_ / c.called;
    std::ofstream(program) << "#!/bin/sh\n" << body;
    fs::permissions(program, fs::perms::owner_all);
    if (std::string(c.called) == "xdg-open") {
      unsetenv("CADHOST_OPENER");
      // The folder goes in front so that this xdg-open is found before an installed one, and the
      // rest of PATH stays usable.
      setenv("PATH", (folder_.string() + ":" + path).c_str(), 1);
    } else {
      setenv("CADHOST_OPENER", program.c_str(), 1);
    }
    if (c.display) setenv("DISPLAY", c.display, 1);
    else unsetenv("DISPLAY");
    // A Wayland session on the test machine would also be a desktop; with this unset, DISPLAY
    // alone decides the case.
    unsetenv("WAYLAND_DISPLAY");
    // Openers that end are waited for however slow the machine is; one that runs on is left at once.
    const std::chrono::milliseconds patience = c.runsOn ? std::chrono::milliseconds(0) : std::chrono::minutes(2);
    std::uintptr_t result = 0;
    const std::string transcript = transcriptOf("", [&] {
      result = reinterpret_cast<std::uintptr_t>(cadhost::shell::shellExecute("open", "hilfe.chm", nullptr, patience));
    });
    // Lets the viewer leave its loop. It then exits with 1, but only after shellExecute has
    // returned, so that failure cannot change the result.
    if (c.runsOn) std::ofstream(stop) << "stop\n";
    setenv("PATH", path.c_str(), 1);
    if (display) setenv("DISPLAY", display->c_str(), 1);
    else unsetenv("DISPLAY");
    EXPECT_EQ(result > 32u, c.opened);
    EXPECT_NE(transcript.find(c.said), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("Opening ") != std::string::npos, c.opened) << transcript;
    // Only the first line of the opener's error output may be quoted.
    EXPECT_EQ(transcript.find("second complaint"), std::string::npos) << transcript;
    // Only the two xdg-open scripts write a record. No wait is needed here: the one that runs has
    // ended within the patience, and the other must not have been started.
    if (std::string(c.program).find("%R") != std::string::npos) {
      EXPECT_EQ(fs::exists(record_), c.opened) << "run only on a desktop";
    }
  }
}

// Started with SIGCHLD ignored, as a parent may leave it, cadhost still learns how the opener
// ended instead of waiting for ever or taking a failure for a success.
TEST_F(Opener, AnInheritedIgnoredChildSignalHidesNothing) {
  const fs::path program = folder_ / "failing";
  std::ofstream(program) << "#!/bin/sh\necho 'first complaint' >&2\nexit 3\n";
  fs::permissions(program, fs::perms::owner_all);
  setenv("CADHOST_OPENER", program.c_str(), 1);
  // While SIGCHLD is ignored the system discards the status of ended children and waitpid fails,
  // so the exit status 3 expected below would be lost unless the host deals with it.
  struct sigaction ignored{}, before{};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGCHLD, &ignored, &before);
  const std::string transcript = transcriptOf("", [] {
    cadhost::shell::shellExecute("open", "hilfe.chm", nullptr, std::chrono::minutes(2));
  });
  // Put back before the check, so that later tests in this process start their children under the
  // former setting.
  sigaction(SIGCHLD, &before, nullptr);
  EXPECT_NE(transcript.find("Cannot open hilfe.chm: failing failed (exit status 3): first complaint."), std::string::npos)
      << transcript;
}

} // namespace
