// The registry functions, acrxRegisterApp/acrxUnregisterApp and the demand-load entries, on a
// registry file of each test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cadhost/registry/applications.h"
#include "cadhost/registry/regedit_format.h"
#include "cadhost/registry/registry_store.h"
#include "host/arx.h"
#include "platform/windows.h"
#include "tests/cadhost/registry/scratch.h"

namespace cadhost::registry {
namespace {

using scratch::readFile;
using scratch::writeFile;

// The functions under test work on one open registry per process, so SetUp opens a new one for
// each test; an empty text from openRegistry means success. The folder sub does not exist at that
// point: a missing file opens as an empty registry, and the first save creates the folder.
class RegistryFile : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(openRegistry(file()), ""); }
  std::filesystem::path file() const { return folder / "sub" / "registry.reg"; }

  // A failure is recorded without ending the test. The cast is there because the Windows signature
  // takes the class name as a non-const pointer.
  static HKEY create(HKEY parent, const char* name, REGSAM access = KEY_WRITE, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, name, 0, const_cast<char*>(""), 0, access, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  // The + 1 stores the closing zero byte; without it the value would go to the file in the hex(1)
  // form.
  static LONG setText(HKEY key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  }

  scratch::Folder folder;
};

TEST_F(RegistryFile, CreatesKeysAndValuesAndWritesThemAtOnce) {
  DWORD disposition = 0;
  // One call creates all four levels of the path, and disposition tells that the last one is new.
  HKEY apps = create(HKEY_LOCAL_MACHINE, "Software\\cadhost\\R1\\Applications", KEY_WRITE, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY app = create(apps, "App");
  EXPECT_EQ(RegCloseKey(apps), ERROR_SUCCESS);
  EXPECT_EQ(setText(app, "Loader", "/x/App.arx"), ERROR_SUCCESS);
  // The file is compared while app is still open: the change is there when the call returns, not
  // at closing. Closing apps before does not affect app, as each handle stands for itself.
  EXPECT_EQ(readFile(file()),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\cadhost]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications]\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications\\App]\n\"Loader\"=\"/x/App.arx\"\n\n");
  EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);

  // A later program run finds the same registry; opening an existing key changes nothing.
  const std::string before = readFile(file());
  ASSERT_EQ(openRegistry(file()), "");
  app = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\CADHOST\\r1\\applications\\app", KEY_WRITE, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Key and value are named in another case here and the data is the same, so the file must stay
  // equal to the byte and keep the first spelling.
  EXPECT_EQ(setText(app, "loader", "/x/App.arx"), ERROR_SUCCESS);
  EXPECT_EQ(readFile(file()), before);
  EXPECT_EQ(RegCloseKey(app), ERROR_SUCCESS);
}

TEST_F(RegistryFile, RefusesBadHandlesArgumentsAndRights) {
  HKEY key = create(HKEY_CURRENT_USER, "A");
  // The rights belong to the handle and not to the key: key and readOnly both lead to A, and the
  // writes refused for lack of rights are those through readOnly.
  HKEY readOnly = create(HKEY_CURRENT_USER, "A", KEY_READ);
  HKEY result = nullptr;
  const BYTE byte = 0;
  EXPECT_EQ(RegCreateKeyExA(key, "B", 1, nullptr, 0, KEY_WRITE, nullptr, &result, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(key, "B", 0, nullptr, 0, KEY_WRITE, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // The leading backslash makes an empty first part, which is refused as a key name.
  EXPECT_EQ(RegCreateKeyExA(key, "\\B", 0, nullptr, 0, KEY_WRITE, nullptr, &result, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "B", 0, nullptr, 0, KEY_WRITE, nullptr, &result, nullptr),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCreateKeyExA(readOnly, "B", 0, nullptr, 0, KEY_WRITE, nullptr, &result, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(setText(readOnly, "v", "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, nullptr, 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "v", 1, REG_SZ, &byte, 1), ERROR_INVALID_PARAMETER);
  // A line end in a name would break the file's lines.
  EXPECT_EQ(setText(key, "two\nlines", "x"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(key, "B\rC", 0, nullptr, 0, KEY_WRITE, nullptr, &result, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);

  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(setText(key, "v", "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t{12345})), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(findValue(*findKey(currentRegistry().currentUser, {"A"}), "v"));
}

TEST_F(RegistryFile, HandleOfARemovedKeyIsRefused) {
  ASSERT_EQ(acrxRegisterApp(AcadApp::kOnLoadRequest, "App", true), AcadApp::eOk);
  HKEY commands = create(HKEY_CURRENT_USER, "Software\\cadhost\\R1\\Applications\\App\\Commands");
  ASSERT_EQ(acrxUnregisterApp("App", true), AcadApp::eOk);
  // Unregistering took App away with its subkeys, so the handle no longer leads to a key and
  // writing is refused. The handle itself is still open and has to be closed.
  EXPECT_EQ(setText(commands, "tarv", "tarv"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(commands), ERROR_SUCCESS);
}

TEST_F(RegistryFile, RegisterAndUnregisterWorkOnTheHiveAsked) {
  // 12 is 8 + 4, kOnLoadRequest and kOnCommandInvocation together, stored lowest byte first as 0c
  // 00 00 00. The last argument chooses the hive: false for the machine, true for the current
  // user.
  ASSERT_EQ(acrxRegisterApp(AcadApp::LoadReasons(12), "App", false), AcadApp::eOk);
  ASSERT_EQ(acrxRegisterApp(AcadApp::kOnCommandInvocation, "Other", false), AcadApp::eOk);
  HKEY groups = create(HKEY_LOCAL_MACHINE, "Software\\cadhost\\R1\\Applications\\App\\Groups");
  EXPECT_EQ(setText(groups, "G", "G"), ERROR_SUCCESS);
  RegCloseKey(groups);
  const RegistryValue* reasons =
      findValue(*findKey(currentRegistry().machine, applicationPath("App")), kLoadReasonsValue);
  ASSERT_TRUE(reasons);
  EXPECT_EQ(reasons->type, REG_DWORD);
  EXPECT_EQ(reasons->data, std::string("\x0c\0\0\0", 4));

  const std::string registered = readFile(file());
  EXPECT_EQ(acrxRegisterApp(AcadApp::LoadReasons(12), "App", false), AcadApp::eOk);
  EXPECT_EQ(readFile(file()), registered);

  // App is in the machine's hive alone; a request for the current user's must not fall back to it.
  EXPECT_EQ(acrxUnregisterApp("App", true), AcadApp::eKeyNotFound);
  EXPECT_EQ(acrxUnregisterApp("App", false), AcadApp::eOk);
  EXPECT_FALSE(findKey(currentRegistry().machine, applicationPath("App")));
  EXPECT_TRUE(findKey(currentRegistry().machine, applicationPath("Other")));
  EXPECT_EQ(readFile(file()).find("\\App]"), std::string::npos);
  EXPECT_EQ(acrxUnregisterApp("App", false), AcadApp::eKeyNotFound);

  // A backslash would name a deeper key and a line end would break the file's lines. The cast
  // gives the list's elements one type, which nullptr beside string literals would not have.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "a\\b", "a\nb"}) {
    EXPECT_EQ(acrxRegisterApp(AcadApp::kOnLoadRequest, bad, false), AcadApp::eInvalidInput);
    EXPECT_EQ(acrxUnregisterApp(bad, false), AcadApp::eInvalidInput);
  }
}

TEST_F(RegistryFile, UnparsableFileIsReportedAndNeverWritten) {
  const std::string broken = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:1\n";
  std::filesystem::create_directories(file().parent_path());
  writeFile(file(), broken);
  // This replaces the registry SetUp opened. dword:1 is refused for its missing digits, and the
  // changes tried below must then fail, because saving would overwrite text that could not be
  // read.
  const std::string error = openRegistry(file());
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find(file().string()), std::string::npos) << error;

  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(acrxRegisterApp(AcadApp::kOnLoadRequest, "App", false), AcadApp::eRegistryError);
  EXPECT_NE(acrxUnregisterApp("App", false), AcadApp::eOk);
  EXPECT_EQ(readFile(file()), broken);
}

TEST_F(RegistryFile, FailedSaveLeavesTheRegistryAsItWas) {
  // A plain file stands where the folder should be. Opening succeeds because there is no registry
  // file to read, but saving fails because no folder can be made there.
  writeFile(folder / "plain-file", "");
  ASSERT_EQ(openRegistry(folder / "plain-file" / "registry.reg"), "");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(acrxRegisterApp(AcadApp::kOnLoadRequest, "App", false), AcadApp::eRegistryError);
  // Neither B nor the path to App may stay in memory after the failed saves, or memory and file
  // would differ.
  EXPECT_TRUE(currentRegistry().machine.subkeys.empty());
}

TEST(DefaultRegistryFile, FollowsTheConfigurationFolder) {
  struct Case {
    const char* xdg; // null: unset
    const char* home;
    const char* expected;
  };
  // XDG_CONFIG_HOME counts when it is an absolute path; unset, empty or relative, it gives way to
  // .config in the home folder.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/cadhost/registry.reg"},
      {nullptr, "/home/u", "/home/u/.config/cadhost/registry.reg"},
      {"", "/home/u", "/home/u/.config/cadhost/registry.reg"},
      {"relative", "/home/u", "/home/u/.config/cadhost/registry.reg"},
  };
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  // The text from getenv may change or vanish once setenv or unsetenv runs, so it is copied;
  // savedXdg itself then just tells whether the variable was set.
  const std::string xdgCopy = savedXdg ? savedXdg : "";
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(defaultRegistryFile(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  setenv("HOME", savedHome.c_str(), 1);
  savedXdg ? setenv("XDG_CONFIG_HOME", xdgCopy.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

TEST(DemandLoadEntries, OnlyCommandLoadedApplicationsWithALoader) {
  const ParsedRegistry parsed = parseRegedit(R"(REGEDIT4
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\Both]
"LOADCTRLS"=dword:0000000c
"Loader"="/m/both.arx"
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\Both\Commands]
"tarv"="tarv"
"lokal"="global"
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\RequestOnly]
"LOADCTRLS"=dword:00000008
"Loader"="/m/request.arx"
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\Disabled]
"LOADCTRLS"=dword:00000014
"Loader"="/m/disabled.arx"
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\NoLoader]
"LOADCTRLS"=dword:00000004
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\NoLoader\Commands]
"x"="x"
[HKEY_LOCAL_MACHINE\Software\cadhost\R1\Applications\TextReasons]
"LOADCTRLS"="4"
"Loader"="/m/text.arx"
[HKEY_CURRENT_USER\Software\cadhost\R1\Applications\Mine]
"LOADCTRLS"=dword:00000004
"Loader"="/m/mine.arx"
)");
  ASSERT_TRUE(parsed.registry) << parsed.error;
  // Loading on a command needs the 4 in a dword. Both has 12 = 8 + 4 and passes; RequestOnly has 8
  // and lacks it; Disabled has hex 14, which is 16 + 4, and the 16 rules it out. NoLoader has no
  // Loader, and TextReasons holds its 4 as text.
  const auto apps = demandLoadApplications(*parsed.registry);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].logicalName, "Both");
  EXPECT_EQ(apps[0].hive, Hive::machine);
  EXPECT_EQ(apps[0].loader, "/m/both.arx");
  // Value name and data both count as commands: "lokal"="global" gives two, while "tarv"="tarv"
  // gives one because they are the same.
  EXPECT_EQ(apps[0].commands, (std::vector<std::string>{"tarv", "lokal", "global"}));
  EXPECT_EQ(apps[1].logicalName, "Mine");
  EXPECT_EQ(apps[1].hive, Hive::currentUser);
  EXPECT_TRUE(apps[1].commands.empty());
}

} // namespace
} // namespace cadhost::registry
