// The shell actions over a stand-in for the host's module list and shell, in a build whose
// maker's address setting is empty.
#include "ui/shell_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/arx.h"
#include "platform/windows.h"

namespace {

struct Fake {
  std::string loadedModule = "Tarvelin.arx";
  std::string modulePath;
  std::vector<std::string> opened;
  std::string printed;
};
Fake fake;
char moduleToken;

} // namespace

extern "C" {
int acutPrintf(const char* format, ...) {
  // The format goes in unexpanded and the variable arguments are ignored, so tests compare the raw
  // format string.
  fake.printed += format;
  return RTNORM;
}
HMODULE GetModuleHandleA(LPCSTR name) {
  return fake.loadedModule == name ? static_cast<HMODULE>(&moduleToken) : nullptr;
}
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (module != &moduleToken || size == 0) return 0;
  std::strncpy(fileName, fake.modulePath.c_str(), size);
  // strncpy writes no terminator when the path fills the buffer, so the last byte is set here and
  // a long path comes back cut to size - 1 characters.
  fileName[size - 1] = '\0';
  return static_cast<DWORD>(std::strlen(fileName));
}
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int show) {
  EXPECT_EQ(owner, nullptr);
  EXPECT_STREQ(verb, "open");
  EXPECT_EQ(parameters, nullptr);
  EXPECT_EQ(directory, nullptr);
  EXPECT_EQ(show, SW_SHOWNORMAL);
  fake.opened.push_back(file);
  return nullptr;
}
}

namespace {

TEST(ShellActions, CompiledHelpLiesBesideTheModule) {
  struct Case {
    const char* loaded;
    const char* path;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"Tarvelin.arx", "D:\\Zusatz\\Tarvelin.arx", {"D:\\Zusatz\\Tarvelin.chm"}},
      {"Tarvelin.arx", "/opt/cad/Tarvelin.arx", {"/opt/cad/Tarvelin.chm"}},
      {"Tarvelin.arx", "arx", {}},              // too short to name a help file
      {"Tarvelin2.arx", "D:\\Tarvelin2.arx", {}}, // loaded under another name
  };
  for (const Case& c : cases) {
    fake = Fake{c.loaded, c.path, {}, {}};
    openCompiledHelp();
    // The heading is expected in all four cases, also in the two where no help file is opened.
    EXPECT_EQ(fake.printed, "\nTarvelin-Hilfe") << c.path;
    EXPECT_EQ(fake.opened, c.opened) << c.path;
  }
}

TEST(ShellActions, EmptyAddressSettingOpensNothing) {
  fake = Fake{};
  EXPECT_EQ(makerWebAddress(), nullptr);
  openMakerWebPage();
  EXPECT_TRUE(fake.opened.empty());
}

} // namespace
