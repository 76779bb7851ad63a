// Registration for demand loading and demand loading itself, with the real module in the real
// cadhost program and the registry file it keeps.
#include <gtest/gtest.h>

#include "cadhost/registry/applications.h"
#include "cadhost/registry/regedit_format.h"
#include "tests/support/run_cadhost.h"
#include "tests/support/terminal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <future>

namespace cadhost::registry {
namespace {

using testsupport::readFile;
using testsupport::runCadhost;
using testsupport::TempFolder;

// Neither text contains the other: after TARVELIN comes a blank in one and a dot in the other. A
// search for one message therefore cannot match the other.
constexpr const char* kRemoved = "TARVELIN wurde aus der AutoCAD-Umgebung entfernt.";
constexpr const char* kModuleRemoved = "TARVELIN.ARX wurde aus der AutoCAD-Umgebung entfernt.";
// The tests take this text in a transcript as the sign that the module was loaded. If the module's
// banner changes, the checks for its absence would still pass, so the two have to change together.
constexpr const char* kTitle = "TARVELIN 3.0 AC2004";

// A parse failure is recorded with its line and an empty registry is returned, so a caller's
// findKey gives null instead of the test dereferencing an empty optional.
Registry parsed(const std::filesystem::path& file) {
  ParsedRegistry p = parseRegedit(readFile(file));
  EXPECT_TRUE(p.registry) << p.errorLine << ": " << p.error;
  return p.registry.value_or(Registry{});
}

// Takes the result of findKey directly: a null key and a missing value both give "(none)", so a
// wrong layout fails the comparison readably instead of crashing.
std::string text(const RegistryKey* key, const char* name) {
  const RegistryValue* v = key ? findValue(*key, name) : nullptr;
  return v ? valueText(*v).value_or("(not text)") : "(none)";
}

// Each test has a folder of its own, and registry.reg in it is what one program run leaves for the
// next. What a later run without --load knows of the module has come through that file.
class DemandLoad : public ::testing::Test {
protected:
  std::string registryArg() const { return (folder / "registry.reg").string(); }
  // With loadModule false the --load option is left out, so the module can get into the program
  // just through the registry's demand-load entries.
  testsupport::RunResult run(const std::string& script, bool loadModule = true) {
    std::vector<std::string> args;
    if (loadModule) args.insert(args.end(), {"--load", testsupport::tarvelinArx()});
    args.insert(args.end(), {"--registry", registryArg()});
    return runCadhost(folder.path(), args, script);
  }
  TempFolder folder;
};

TEST_F(DemandLoad, InstallWritesTheLayoutOnceHoweverOftenItRuns) {
  ASSERT_EQ(run("tarv-install\n").status, 0);
  // The bytes after one install are the measure. The second run installs twice, so the comparison
  // covers a repeat in a new program as well as one within a session.
  const std::string once = readFile(folder / "registry.reg");
  ASSERT_EQ(run("tarv-install\ntarv-install\n").status, 0);
  EXPECT_EQ(readFile(folder / "registry.reg"), once);

  const Registry registry = parsed(folder / "registry.reg");
  const RegistryKey* app = findKey(registry.machine, applicationPath("Tarvelin_ARX"));
  ASSERT_TRUE(app) << once;
  EXPECT_EQ(text(app, "Loader"), std::filesystem::canonical(testsupport::tarvelinArx()).string());
  EXPECT_EQ(text(findKey(*app, {"Groups"}), "Tarvelin"), "Tarvelin");
  EXPECT_EQ(text(findKey(*app, {"Name"}), "Tarvelin"), "Tarvelin");
  const RegistryKey* commands = findKey(*app, {"Commands"});
  ASSERT_TRUE(commands);
  // The vector keeps the order of the file, so the comparison below checks the order of the
  // commands as well as their names. The data repeats the name with its closing zero byte: "tarv"
  // is stored in five bytes.
  std::vector<std::string> names;
  for (const RegistryValue& v : commands->values) {
    names.push_back(v.name);
    EXPECT_EQ(v.type, REG_SZ);
    EXPECT_EQ(v.data, v.name + '\0') << v.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Tarvelin", "tarv", "tarv-shear", "tarv-nh", "tarv-nv",
                                             "tarv-install", "tarv-uninstall", "tarv-about"}));
  EXPECT_TRUE(findKey(registry.currentUser, applicationPath("Tarvelin_ARX")) == nullptr);
}

// The copy has the same content, so the file name alone makes the difference: Loader is left out
// while Groups, Name and the eight Commands values are still written. Without Loader,
// demandLoadApplications passes the entry over.
TEST_F(DemandLoad, ModuleUnderAnotherNameWritesNoLoader) {
  std::filesystem::copy_file(testsupport::tarvelinArx(), folder / "Renamed.arx");
  const auto result = runCadhost(folder.path(), {"--load", "Renamed.arx", "--registry", registryArg()},
                                 "tarv-install\n");
  ASSERT_EQ(result.status, 0) << result.transcript;
  const Registry registry = parsed(folder / "registry.reg");
  const RegistryKey* app = findKey(registry.machine, applicationPath("Tarvelin_ARX"));
  ASSERT_TRUE(app);
  EXPECT_EQ(text(app, "Loader"), "(none)");
  EXPECT_EQ(text(findKey(*app, {"Groups"}), "Tarvelin"), "Tarvelin");
  EXPECT_EQ(text(findKey(*app, {"Name"}), "Tarvelin"), "Tarvelin");
  ASSERT_TRUE(findKey(*app, {"Commands"}));
  EXPECT_EQ(findKey(*app, {"Commands"})->values.size(), 8u);
}

// A fresh program loads the module when a registered command is typed; after the uninstall a
// later one no longer knows the command.
TEST_F(DemandLoad, TypedCommandLoadsTheModuleUntilUninstalled) {
  ASSERT_EQ(run("tarv-install\n").status, 0);
  const auto before = run("COMMANDS\n", false);
  EXPECT_EQ(before.transcript.find(kTitle), std::string::npos) << before.transcript;

  // Unloaded again, the module is loaded again when its command is typed.
  const auto again = run("tarv-install\narxunload\nTarvelin\ntarv-install\n", false);
  // The search from first + 1 passes over the banner of the first load, so a match means a second
  // load in the same session.
  const std::size_t first = again.transcript.find(kTitle);
  ASSERT_NE(first, std::string::npos) << again.transcript;
  EXPECT_NE(again.transcript.find(kTitle, first + 1), std::string::npos) << again.transcript;

  // The name is typed in capitals though it was registered in small letters, so the lookup has to
  // ignore case. The banner must precede the removal text: the module is loaded first and then
  // carries out the command that caused the loading.
  const auto loaded = run("TARV-UNINSTALL\n", false);
  ASSERT_EQ(loaded.status, 0) << loaded.transcript << loaded.errors;
  const std::size_t banner = loaded.transcript.find(kTitle);
  const std::size_t removed = loaded.transcript.find(kRemoved);
  EXPECT_NE(banner, std::string::npos) << loaded.transcript;
  EXPECT_NE(removed, std::string::npos) << loaded.transcript;
  EXPECT_LT(banner, removed);
  EXPECT_EQ(loaded.transcript.find("Unknown command"), std::string::npos) << loaded.transcript;

  const auto later = run("tarv-uninstall\ntarv\n", false);
  EXPECT_EQ(later.transcript.find(kTitle), std::string::npos) << later.transcript;
  EXPECT_NE(later.transcript.find("Unknown command \"TARV-UNINSTALL\""), std::string::npos) << later.transcript;
  EXPECT_NE(later.transcript.find("Unknown command \"TARV\""), std::string::npos) << later.transcript;
}

// XDG_CONFIG_HOME points into the test's folder, which keeps the run away from the user's own
// configuration. The config folder is not made beforehand, so the program has to create it when it
// saves.
TEST_F(DemandLoad, WithoutRegistryOptionTheConfigurationFolderIsUsed) {
  const auto result = runCadhost(folder.path(), {"--load", testsupport::tarvelinArx()}, "tarv-install\n",
                                 {"XDG_CONFIG_HOME=" + (folder / "config").string()});
  ASSERT_EQ(result.status, 0) << result.transcript;
  const Registry registry = parsed(folder / "config" / "cadhost" / "registry.reg");
  EXPECT_TRUE(findKey(registry.machine, applicationPath("Tarvelin_ARX")));
}

// The value 4 in LOADCTRLS asks for loading on a command, and the Commands key ties gone to the
// application. The load then fails on the missing file, and the command is reported as unknown
// too.
TEST_F(DemandLoad, MissingLoaderFileIsReported) {
  testsupport::writeFile(folder / "registry.reg",
                         "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\cadhost\\R1\\Applications\\Gone]\n"
                         "\"LOADCTRLS\"=dword:00000004\n\"Loader\"=\"/nowhere/Gone.arx\"\n"
                         "[HKEY_CURRENT_USER\\Software\\cadhost\\R1\\Applications\\Gone\\Commands]\n\"gone\"=\"gone\"\n");
  const auto result = run("gone\n", false);
  EXPECT_NE(result.transcript.find("Cannot demand-load Gone for GONE: /nowhere/Gone.arx does not exist."),
            std::string::npos)
      << result.transcript;
  EXPECT_NE(result.transcript.find("Unknown command \"GONE\""), std::string::npos);
}

// Which hive holds the registration decides the text; the registration goes from that hive, and
// once the machine's is gone the current user's is not asked for.
TEST_F(DemandLoad, UninstallSaysWhatHappened) {
  // With both hives registered, the machine's entry is removed and the current user's stays, so
  // userKept is true in that row alone. In the "current user" row the machine has no entry and the
  // user's is the one removed.
  struct Case {
    const char* name;
    std::vector<const char*> hives; // where Tarvelin_ARX is registered
    const char* says;
    bool userKept;
  };
  const Case cases[] = {{"machine", {"HKEY_LOCAL_MACHINE"}, kRemoved, false},
                        {"current user", {"HKEY_CURRENT_USER"}, kRemoved, false},
                        {"both", {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}, kRemoved, true},
                        {"none", {}, kModuleRemoved, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications\\Other]\n\"x\"=\"y\"\n";
    // Naming the Commands key is enough, since reading a key line also creates the keys above it;
    // Tarvelin_ARX exists without values of its own.
    for (const char* hive : c.hives)
      file += std::string("[") + hive + "\\Software\\cadhost\\R1\\Applications\\Tarvelin_ARX\\Commands]\n"
              "\"tarv\"=\"tarv\"\n";
    testsupport::writeFile(folder / "registry.reg", file);
    const auto result = run("tarv-uninstall\n");
    ASSERT_EQ(result.status, 0) << result.transcript;
    const std::size_t at = result.transcript.find(c.says);
    EXPECT_NE(at, std::string::npos) << result.transcript;
    // If the text is missing, at is npos and at + 1 wraps to 0; this search then finds nothing
    // either, so just the check above fails.
    EXPECT_EQ(result.transcript.find(c.says, at + 1), std::string::npos) << "printed twice";
    if (c.says == kRemoved) {
      EXPECT_EQ(result.transcript.find(kModuleRemoved), std::string::npos);
    }
    const Registry after = parsed(folder / "registry.reg");
    EXPECT_FALSE(findKey(after.machine, applicationPath("Tarvelin_ARX")));
    EXPECT_EQ(findKey(after.currentUser, applicationPath("Tarvelin_ARX")) != nullptr, c.userKept);
    EXPECT_TRUE(findKey(after.machine, applicationPath("Other")));
  }
}

TEST_F(DemandLoad, UnreadableRegistryIsReportedAndKept) {
  const std::string broken = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n\"v\"=\"unclosed\n";
  testsupport::writeFile(folder / "registry.reg", broken);
  // Both commands meet the unreadable file. The install cannot register and the uninstall finds no
  // registration, hence kModuleRemoved; the session still goes on and ends with status 0.
  const auto result = run("tarv-install\ntarv-uninstall\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("registry.reg, line 3: the quoted text is not closed. It is left as it is and not written."),
            std::string::npos)
      << result.transcript;
  EXPECT_NE(result.transcript.find(kModuleRemoved), std::string::npos) << result.transcript;
  EXPECT_EQ(readFile(folder / "registry.reg"), broken);
}

// Two sessions on one registry file: each change is made to the file as it is then, and a
// session looks its demand-load entries up when a command is typed.
TEST_F(DemandLoad, TwoSessionsOnOneRegistryFileKeepEachOthersChanges) {
  // Both programs stay open while the separate runs below change the file. A session that kept the
  // registry from its start and saved that would undo those changes.
  testsupport::Terminal withModule(folder.path(), {"--load", testsupport::tarvelinArx(), "--registry", registryArg()});
  testsupport::Terminal withoutModule(folder.path(), {"--registry", registryArg()});
  ASSERT_TRUE(withModule.waitFor("Command: ")) << withModule.screen();
  ASSERT_TRUE(withoutModule.waitFor("Command: ")) << withoutModule.screen();
  withModule.type("tarv-install\r");
  ASSERT_TRUE(withModule.waitFor("Command: ")) << withModule.screen();

  // Another session uninstalls; the first one installs again, and the entries are there.
  ASSERT_EQ(run("tarv-uninstall\n").status, 0);
  EXPECT_FALSE(findKey(parsed(folder / "registry.reg").machine, applicationPath("Tarvelin_ARX")));
  // This session has already installed once. It must look at the file again, or it would take its
  // registration for present and write nothing.
  withModule.type("tarv-install\r");
  ASSERT_TRUE(withModule.waitFor("Command: ")) << withModule.screen();
  const Registry installed = parsed(folder / "registry.reg");
  const RegistryKey* app = findKey(installed.machine, applicationPath("Tarvelin_ARX"));
  ASSERT_TRUE(app) << readFile(folder / "registry.reg");
  EXPECT_EQ(text(app, "Loader"), std::filesystem::canonical(testsupport::tarvelinArx()).string());

  // Uninstalled by another session, the command no longer loads the module in the open one.
  ASSERT_EQ(run("tarv-uninstall\n").status, 0);
  withoutModule.type("tarv-nv\r");
  ASSERT_TRUE(withoutModule.waitFor("Unknown command \"TARV-NV\"")) << withoutModule.screen();
  EXPECT_EQ(withoutModule.screen().find(kTitle), std::string::npos) << withoutModule.screen();
  withModule.type("quit\r");
  withoutModule.type("quit\r");
  EXPECT_EQ(withModule.waitForExit(), 0);
  EXPECT_EQ(withoutModule.waitForExit(), 0);
}

// Sessions that change the registry at the same time lose none of each other's changes.
TEST_F(DemandLoad, ChangesMadeAtTheSameTimeAreAllKept) {
  // Four sessions with 25 registrations each make 100 keys in one file. If two programs read the
  // same state and both wrote their own version of it, the later write would drop the other's key
  // and the last loop would miss it.
  constexpr int kSessions = 4, kApplications = 25;
  std::vector<std::future<testsupport::RunResult>> sessions;
  std::vector<std::unique_ptr<TempFolder>> folders;
  for (int i = 0; i < kSessions; ++i) {
    std::string script;
    for (int a = 0; a < kApplications; ++a) script += "register-app\nApp" + std::to_string(i) + "_" + std::to_string(a) + "\n";
    // The unique_ptr keeps the TempFolder at a fixed address while the vector grows, which the
    // reference captured below needs.
    folders.push_back(std::make_unique<TempFolder>());
    // std::launch::async starts each run on its own thread at once; a deferred run would start at
    // get(), and the sessions would follow one another instead of competing.
    sessions.push_back(std::async(std::launch::async, [this, script, &where = *folders.back()] {
      return runCadhost(where.path(), {"--load", REGISTERING_MODULE, "--registry", registryArg()}, script);
    }));
  }
  for (auto& session : sessions) {
    const testsupport::RunResult result = session.get();
    EXPECT_EQ(result.status, 0) << result.errors;
    // The module prints this when acrxRegisterApp does not return eOk, so a refused registration
    // shows here even if the program ends with status 0.
    EXPECT_EQ(result.transcript.find("not registered"), std::string::npos) << result.transcript;
  }
  const Registry registry = parsed(folder / "registry.reg");
  for (int i = 0; i < kSessions; ++i)
    for (int a = 0; a < kApplications; ++a) {
      const std::string name = "App" + std::to_string(i) + "_" + std::to_string(a);
      EXPECT_TRUE(findKey(registry.machine, applicationPath(name))) << name;
    }
}

// A registry file that may not be written is left as it is, and the user is told; one reached
// through a symbolic link is written where the link leads, and the link stays.
TEST_F(DemandLoad, WriteProtectedRegistryIsLeftAloneAndALinkIsWrittenThrough) {
  ASSERT_EQ(run("tarv-install\n").status, 0);
  const std::string installed = readFile(folder / "registry.reg");
  ASSERT_EQ(::chmod((folder / "registry.reg").c_str(), 0444), 0);
  const auto refused = run("tarv-uninstall\n");
  EXPECT_EQ(readFile(folder / "registry.reg"), installed);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "registry.reg").c_str(), &info), 0);
  // The mask 07777 drops the file type bits and leaves the permissions, which the refused change
  // must not alter either.
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_NE(refused.transcript.find("registry.reg was not changed: it is write-protected."), std::string::npos)
      << refused.transcript;

  // 0640 differs from the 0644 a new file gets under the common umask 022, so the last check would
  // notice a file put in place without the old one's mode.
  ASSERT_EQ(::chmod((folder / "registry.reg").c_str(), 0640), 0);
  std::filesystem::create_symlink(folder / "registry.reg", folder / "link.reg");
  const auto through = runCadhost(folder.path(), {"--load", testsupport::tarvelinArx(), "--registry", "link.reg"},
                                  "tarv-uninstall\n");
  ASSERT_EQ(through.status, 0) << through.transcript;
  // Renaming a new file onto the given path would replace the link itself and leave its target
  // unchanged; this check and the next one exclude that.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.reg"));
  EXPECT_FALSE(findKey(parsed(folder / "registry.reg").machine, applicationPath("Tarvelin_ARX")));
  ASSERT_EQ(::stat((folder / "registry.reg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A registration or its removal is written in one go: an I/O error at the write (by the
// preloaded write fault library) leaves the old file exactly, the message is true and the run
// ends with exit status 1; a second write is never needed.
TEST_F(DemandLoad, ARegistrationIsWrittenWholeOrNotAtAll) {
  const std::string other = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\cadhost\\R1\\Applications\\Other]\n\"x\"=\"y\"\n\n";
  // failingWrite counts the write calls under reg/ from 1, and written says whether the change
  // must be in the file afterwards. The row with 2 succeeds although a second write would fail,
  // which shows that the install needs a single one.
  const struct {
    const char* script;
    bool installedBefore;
    int failingWrite;
    bool written;
  } cases[] = {
      {"tarv-install\n", false, 1, false},
      {"tarv-install\n", false, 2, true},
      {"tarv-uninstall\n", true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.script) + "write " + std::to_string(c.failingWrite) + " fails");
    // The registry lies in a subfolder of its own because WRITE_FAULTS_PATH names that folder: the
    // count then covers the writes there and is not shifted by the program's other output.
    TempFolder where;
    std::filesystem::create_directory(where / "reg");
    const std::filesystem::path file = where / "reg/registry.reg";
    testsupport::writeFile(file, other);
    const std::vector<std::string> args = {"--load", testsupport::tarvelinArx(), "--registry", file.string()};
    if (c.installedBefore) {
      ASSERT_EQ(runCadhost(where.path(), args, "tarv-install\n").status, 0);
    }
    const std::string before = readFile(file);
    const auto result = runCadhost(where.path(), args, c.script,
                                   testsupport::writeFaults({"WRITE_FAULTS_PATH=" + (where / "reg/").string(),
                                                             "WRITE_FAULTS_FAIL_CALL=" + std::to_string(c.failingWrite)}));
    if (!c.written) {
      EXPECT_EQ(result.status, 1) << result.transcript;
      EXPECT_EQ(readFile(file), before);
      EXPECT_NE(result.transcript.find("Registry file " + file.string() + " was not changed: " + std::strerror(EIO) + "."),
                std::string::npos)
          << result.transcript;
      continue;
    }
    EXPECT_EQ(result.status, 0) << result.transcript;
    const Registry registry = parsed(file);
    const RegistryKey* app = findKey(registry.machine, applicationPath("Tarvelin_ARX"));
    ASSERT_TRUE(app) << readFile(file);
    // Load reasons, loader and commands are checked together, since they must all have come in
    // with the one successful write.
    EXPECT_NE(findValue(*app, kLoadReasonsValue), nullptr);
    EXPECT_EQ(text(app, "Loader"), std::filesystem::canonical(testsupport::tarvelinArx()).string());
    EXPECT_EQ(text(findKey(*app, {"Commands"}), "tarv"), "tarv");
    EXPECT_TRUE(findKey(registry.machine, applicationPath("Other")));
  }
}

// The Loader value holds the module path's bytes as the file system has them, and demand
// loading uses them as such.
TEST_F(DemandLoad, ModuleInAFolderWithANonAsciiNameIsDemandLoaded) {
  // The bytes c3 9c are one UTF-8 character. The literal is split because b and e are hex digits
  // and would otherwise be taken into the escape.
  const std::filesystem::path where = folder / "\xc3\x9c" "bersicht";
  std::filesystem::create_directory(where);
  std::filesystem::copy_file(testsupport::tarvelinArx(), where / "Tarvelin.arx");
  ASSERT_EQ(runCadhost(folder.path(), {"--load", (where / "Tarvelin.arx").string(), "--registry", registryArg()},
                       "tarv-install\n")
                .status,
            0);
  const Registry installed = parsed(folder / "registry.reg");
  const RegistryKey* app = findKey(installed.machine, applicationPath("Tarvelin_ARX"));
  ASSERT_TRUE(app);
  EXPECT_EQ(text(app, "Loader"), std::filesystem::canonical(where / "Tarvelin.arx").string());
  // No --load is given, so the bytes in Loader have to lead back to the folder.
  const auto loaded = run("tarv-nv\n\n", false);
  EXPECT_NE(loaded.transcript.find("Tarvelin.arx loaded."), std::string::npos) << loaded.transcript;
  EXPECT_NE(loaded.transcript.find("In den Vordergrund setzen"), std::string::npos) << loaded.transcript;
}

} // namespace
} // namespace cadhost::registry
