// Open and save file dialogs: proposed name, default extension, the must-exist and overwrite
// checks, cancel.
#include "tests/cadhost/dialogs/test_dialogs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using dialogtest::transcriptOf;

// Each test runs a CFileDialog against scripted input: transcriptOf feeds the lines while DoModal
// runs and returns what was shown, and the test then checks the end code, the chosen path and the
// text. The fixture makes a fresh folder the process's current folder, so short names such as
// blatt12.tfw resolve there. The table covers ordinary answers and refusals, and a second test
// passes oversized constructor arguments.
constexpr const char* kWorldFilter = "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||";

// A fresh folder that is the current folder while the test runs.
class InTempFolder : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/dialog-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    // Read before the change below, since TearDown needs the old folder to go back to.
    previous_ = fs::current_path();
    fs::current_path(folder_);
    std::ofstream(folder_ / "blatt12.tfw") << "1\n";
    std::ofstream(folder_ / "карта.tfw") << "1\n";
    // Serves two cases: a folder given where a file is wanted, and a subfolder to save into.
    fs::create_directory(folder_ / "karten");
  }
  void TearDown() override {
    // Leave the folder before deleting it, so the process is not left in a current folder that no
    // longer exists.
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  fs::path folder_, previous_;
};

TEST_F(InTempFolder, NamesChecksAndAnswers) {
  struct Case {
    const char* name;
    BOOL open;
    DWORD flags;
    const char* proposed;
    // One answer per line; an empty string means the input ends at once.
    const char* lines;
    INT_PTR code;
    const char* path; // relative to the folder, when chosen
    // Must occur somewhere in the transcript; an empty string matches any transcript, so such a
    // case checks only code and path.
    const char* said;
  };
  const Case cases[] = {
      {"open takes an existing file", TRUE, OFN_FILEMUSTEXIST, "blatt12.tfw", "blatt12.tfw\n", IDOK, "blatt12.tfw", "World File (*.tfw) | All Files (*.*)"},
      {"default extension appended", TRUE, OFN_FILEMUSTEXIST, "", "blatt12\n", IDOK, "blatt12.tfw", ""},
      {"Enter takes the proposed name", TRUE, OFN_FILEMUSTEXIST, "blatt12.tfw", "\n", IDOK, "blatt12.tfw", "Proposed name: blatt12.tfw"},
      {"missing file refused, next line asked", TRUE, OFN_FILEMUSTEXIST, "", "fehlt\nblatt12.tfw\n", IDOK, "blatt12.tfw", "fehlt.tfw: file not found"},
      {"a folder is no file", TRUE, OFN_FILEMUSTEXIST, "", "karten\n^C\n", IDCANCEL, nullptr, "is a folder"},
      {"^C cancels", TRUE, OFN_FILEMUSTEXIST, "blatt12.tfw", "^C\n", IDCANCEL, nullptr, ""},
      {"the dialog keys work too", TRUE, OFN_FILEMUSTEXIST, "", "{esc}\n", IDCANCEL, nullptr, ""},
      {"{enter} takes the proposed name", FALSE, 0, "blatt12.tfw", "{enter}\n", IDOK, "blatt12.tfw", ""},
      {"end of input cancels", TRUE, OFN_FILEMUSTEXIST, "blatt12.tfw", "", IDCANCEL, nullptr, ""},
      {"open without must-exist takes a new name", TRUE, 0, "", "neu\n", IDOK, "neu.tfw", ""},
      {"save a new file", FALSE, OFN_OVERWRITEPROMPT, "blatt12.tfw", "karten/neu\n", IDOK, "karten/neu.tfw", ""},
      {"save into a missing folder refused, next line asked", FALSE, OFN_OVERWRITEPROMPT, "", "fehlt/neu\nneu\n", IDOK, "neu.tfw", "fehlt: folder not found"},
      {"an extension of its own stays", FALSE, OFN_OVERWRITEPROMPT, "", "bericht.txt\n", IDOK, "bericht.txt", ""},
      {"overwrite answered yes", FALSE, OFN_OVERWRITEPROMPT, "blatt12.tfw", "\nj\n", IDOK, "blatt12.tfw", "already exists"},
      {"overwrite asked with a name outside Latin-1", FALSE, OFN_OVERWRITEPROMPT, "карта.tfw", "\nj\n", IDOK, "карта.tfw", "/карта.tfw already exists"},
      {"overwrite answered no asks again", FALSE, OFN_OVERWRITEPROMPT, "blatt12.tfw", "\nn\nanders\n", IDOK, "anders.tfw", "Do you want to replace it?"},
      {"without the prompt an existing file is taken", FALSE, 0, "blatt12.tfw", "\n", IDOK, "blatt12.tfw", ""},
      {"no name at all is asked again", FALSE, OFN_OVERWRITEPROMPT, "", "\nneu\n", IDOK, "neu.tfw", "No file name was given."},
  };
  // All cases share one folder. Several choose neu.tfw, and the later ones expect no overwrite
  // question, which holds because the dialog only returns a path and creates no file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFileDialog dialog(c.open, "tfw", c.proposed, c.flags, kWorldFilter);
    // Zero is neither IDOK nor IDCANCEL, so a run that never sets the code fails the check.
    INT_PTR code = 0;
    const std::string transcript = transcriptOf(c.lines, [&] { code = dialog.DoModal(); });
    EXPECT_EQ(code, c.code) << transcript;
    if (c.path) {
      EXPECT_EQ(fs::path(dialog.GetPathName()), (folder_ / c.path).lexically_normal()) << transcript;
    }
    EXPECT_NE(transcript.find(c.said), std::string::npos) << transcript;
  }
}

TEST_F(InTempFolder, LongInputsStayInTheirBuffers) {
  const std::string longName(2000, 'a');
  CFileDialog dialog(FALSE, "a-default-extension-longer-than-its-buffer", longName.c_str(), OFN_OVERWRITEPROMPT,
                     std::string(800, '|').c_str());
  EXPECT_EQ(std::string(dialog.m_defaultExtension).size(), sizeof dialog.m_defaultExtension - 1);
  INT_PTR code = 0;
  // The empty line accepts the 2000-character proposal, which is refused as too long; the second
  // line then gives a usable name.
  const std::string transcript = transcriptOf("\nkurz\n", [&] { code = dialog.DoModal(); });
  EXPECT_EQ(code, IDOK);
  EXPECT_NE(transcript.find("the name is too long"), std::string::npos) << transcript;
  // The extension was cut to 15 characters, "a-default-exten", and that cut form is what gets
  // appended to kurz.
  EXPECT_EQ(fs::path(dialog.GetPathName()).filename(), "kurz.a-default-exten");
}

} // namespace
