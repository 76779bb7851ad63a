/*
 * Runs cadhost in a folder of the session's own and turns what it leaves there into values a test
 * can compare. The constructor lays out the fixture and the opener script; run() must come before
 * saved() and savedBytes(), which read the out.dxf it writes. Opener calls come back through a log
 * file instead.
 */
#include "tests/ui/end_to_end.h"

#include "tests/support/file_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace uitest {

namespace fs = std::filesystem;

namespace {

// The log lands beside the script, whatever the working directory. Arguments a and b give the line
// "[a][b]".
constexpr const char* kOpener =
    "#!/bin/sh\n"
    "{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '\\n'; } >> \"$(dirname \"$0\")/opened.log\"\n";

// Yields the command's standard output, or an empty string if it can't be started; the exit status
// is not passed on.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

} // namespace

Session::Session(const std::string& fixture) : fixture_(fixture) {
  fs::copy_file(testsupport::sourceDir() / "tests/ui/fixtures" / fixture, folder_ / fixture);
  testsupport::writeFile(folder_ / "opener.sh", kOpener);
  fs::permissions(folder_ / "opener.sh", fs::perms::owner_all);
}

testsupport::RunResult Session::run(const std::string& script, const std::string& modulePath) {
  const std::string module = modulePath.empty() ? testsupport::tarvelinArx() : modulePath;
  return testsupport::runCadhost(folder_.path(), {fixture_, "--load", module, "--save-as", "out.dxf"},
                                 script, {"CADHOST_OPENER=" + path("opener.sh")});
}

Drawing Session::saved() const {
  // auditErrors stays -1 until an AUDIT line is read, so a listing that breaks off can't pass for
  // zero errors.
  Drawing drawing;
  // Qualified because Session::run hides the free function here. Error output is merged in, so a
  // Python traceback reaches the last branch below and fails the test with its text.
  const std::string listing = uitest::run("/usr/bin/python3 '" +
                                          (testsupport::sourceDir() / "tests/ui/read_drawing.py").string() +
                                          "' '" + path("out.dxf") + "' 2>&1");
  std::istringstream in(listing);
  std::string kind;
  while (in >> kind) {
    if (kind == "IMAGE") {
      Image i{};
      in >> i.x >> i.y >> i.ux >> i.uy >> i.vx >> i.vy;
      drawing.images.push_back(i);
    } else if (kind == "LINE") {
      Line l{};
      in >> l.sx >> l.sy >> l.ex >> l.ey;
      drawing.lines.push_back(l);
    } else if (kind == "TEXT") {
      Text t{};
      in >> t.x >> t.y >> t.height;
      std::getline(in, t.text);
      // Reading the height stops before the separating space; only that one goes, further leading
      // spaces belong to the text.
      if (!t.text.empty() && t.text.front() == ' ') t.text.erase(0, 1);
      drawing.texts.push_back(t);
    } else if (kind == "AUDIT") {
      in >> drawing.auditErrors;
    } else {
      std::string rest;
      std::getline(in, rest);
      ADD_FAILURE() << "unexpected listing: " << kind << rest;
    }
  }
  return drawing;
}

std::string Session::savedBytes() const { return testsupport::readFile(folder_ / "out.dxf"); }
std::string Session::fixtureBytes() const { return testsupport::readFile(folder_ / fixture_); }

std::vector<std::string> Session::openerCalls(std::size_t expected) const {
  // The opener runs on its own: its lines may come after cadhost has ended.
  const std::string log = testsupport::waitForFile(folder_ / "opened.log", [expected](const std::string& text) {
    // Counts line ends, so a line still being written is not taken for a finished call.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= expected;
  });
  std::vector<std::string> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  // Steps on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

std::string lastShowing(const std::string& transcript, const std::string& caption) {
  // The spaces keep "Tarvelin" from matching inside "Tarvelin-Hilfe".
  const std::size_t at = transcript.rfind(" " + caption + " ");
  return at == std::string::npos ? std::string() : transcript.substr(at);
}

} // namespace uitest
