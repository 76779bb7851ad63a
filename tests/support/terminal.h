// A program (cadhost unless told otherwise) on the slave side of a pseudo-terminal, typed at as
// a person would: the one pseudo-terminal driver of the suites.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct TerminalOptions {
  std::vector<std::pair<std::string, std::string>> environment; // added to the program's
  unsigned short rows = 0, columns = 0;                         // 0: the terminal tells no size
  std::filesystem::path program = {};                           // empty: cadhost
};

class Terminal {
public:
  // Runs the program with args in folder (empty: this process's folder).
  Terminal(const std::filesystem::path& folder, std::vector<std::string> args,
           const TerminalOptions& options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until text appears after what was seen before, or the time runs out.
  bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Reads until text has appeared count times in all the output, or the time runs out: for a
  // drawing shown again and again.
  bool waitForCount(const std::string& text, std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool started() const { return pid_ > 0 && master_ >= 0; }
  // Typed at once, whatever the terminal's mode.
  void type(const std::string& keys);
  // A line, typed once cadhost reads lines (cooked mode), with Return.
  void typeLine(const std::string& line);
  // A key, typed once a dialog reads keys (raw mode).
  void typeKey(const std::string& key);
  // Gives the terminal a new size, as a person dragging its window does.
  void resize(unsigned short rows, unsigned short columns);
  // The exit status, or -1 after twenty seconds.
  int waitForExit();
  const std::string& screen() const { return screen_; }

private:
  void typeInMode(const std::string& text, bool raw);
  // Reads what has come, waiting until the deadline at most; false at the end of the output.
  bool readSome(std::chrono::steady_clock::time_point deadline);
  int master_ = -1;
  int pid_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

} // namespace testsupport
