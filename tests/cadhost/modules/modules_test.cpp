/*
 * Exercises the module loader, command stack, document manager and AutoLISP link inside the test
 * process, using small shared objects whose paths arrive as macros such as SAMPLE_MODULE. The test
 * program itself supplies two functions that the sample module calls back: acedCommand, which
 * turns ARXUNLOAD into unloadModule, and defineFromOutside, which calls acedDefun from code
 * outside the module. Loaded modules, commands and AutoLISP definitions outlive a single test, so
 * the Modules fixture empties them before and after each of its tests. Results are mostly checked
 * as text, through listing(), evaluate() and moduleLog().
 */
#include "cadhost/io/console.h"
#include "cadhost/faults/test_hook.h"
#include "cadhost/lisp/lisp.h"
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/loader.h"
#include "cadhost/modules/module_calls.h"
#include "cadhost/session/session.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace cadhost::modules;

namespace {

// Returns what the line prints, including the final newline, so a result of 4 comes back as "4\n".
std::string evaluate(const std::string& line) {
  testing::internal::CaptureStdout();
  cadhost::lisp::evaluateLine(line);
  // Must come before the capture ends: text still held by the console would otherwise miss the
  // returned string and turn up in a later capture.
  cadhost::flushOutput();
  return testing::internal::GetCapturedStdout();
}

// Flattens the whole stack into one string, so that a single comparison checks names, grouping and
// order. A group Alpha with the command alpha and no local name of its own gives "Alpha:
// alpha/alpha;".
std::string listing() {
  std::string out;
  for (const CommandGroup& group : commandGroups()) {
    out += group.name + ":";
    for (const RegisteredCommand& c : group.commands) out += " " + c.globalName + "/" + c.localName;
    out += ";";
  }
  return out;
}

// Set by acedCommand below and read by the test once the module's command has returned, because
// acedCommand hands the module only a status code.
std::string lastUnloadMessage;

// Unloads from deep below the caller, as a command nested in many others would: whether the
// module is running cannot be seen from the nearest frames.
__attribute__((noinline)) std::string unloadFromDepth(const std::string& name, int depth) {
  if (depth == 0) return unloadModule(name).message;
  // The volatile array is read after the recursive call returns, so the compiler cannot turn the
  // recursion into a loop and each level keeps a stack frame of its own.
  volatile char frame[64] = {};
  std::string message = unloadFromDepth(name, depth - 1);
  return frame[0] == 0 ? message : std::string();
}

} // namespace

// The host's acedCommand, as far as these tests need it: ARXUNLOAD with a module name.
extern "C" int acedCommand(int type, ...) {
  va_list args;
  va_start(args, type);
  const std::string command = type == RTSTR ? va_arg(args, const char*) : "";
  // Arguments come as pairs of type and value ended by 0, as in RTSTR, "ARXUNLOAD", RTSTR,
  // "sample", 0. This read happens whatever the command was, so the caller must pass at least the
  // closing 0 after it.
  const int nameType = va_arg(args, int);
  const std::string name = nameType == RTSTR ? va_arg(args, const char*) : "";
  va_end(args);
  if (command != "ARXUNLOAD") return RTERROR;
  lastUnloadMessage = unloadFromDepth(name, 300);
  // Reports only that the command ran. A refused unload shows in lastUnloadMessage, not here.
  return RTNORM;
}

// Called by the sample module while it is sent message 3: a definition whose caller is not
// the module's code, as when a module reaches acedDefun by a tail jump.
extern "C" __attribute__((visibility("default"), noinline)) int defineFromOutside(const char* name, short code) {
  volatile int result = acedDefun(name, code); // work after the call: no tail jump here
  return result;
}

namespace {

// Two separate handlers that do nothing, so a test can tell by address which command it was given.
void a() {}
void b() {}

// Each test starts and ends with an empty command stack and nothing loaded; AutoLISP hears of
// unloads and new drawings, as the program connects it.
class Modules : public testing::Test {
protected:
  void SetUp() override {
    // Set before clear(), so that unloads made there already reach AutoLISP.
    cadhost::session().hooks = {nullptr, cadhost::lisp::forgetModule, cadhost::lisp::resetForNewDrawing};
    clear();
  }
  void TearDown() override { clear(); }
  static void clear() {
    // Modules go first, so that they can still remove their own groups on the unload message. The
    // loop then takes the first remaining group until none is left, which relies on removeGroup
    // accepting each name that commandGroups() reports.
    unloadAllModules();
    while (!commandGroups().empty()) commandStack().removeGroup(commandGroups().front().name.c_str());
    cadhost::lisp::resetForNewDrawing();
  }
};

// Zeta stays ahead of Alpha although it gains a command later, since a group keeps the place its
// first command gave it. A null or an empty local name falls back to the global name, as in
// alpha/alpha and zeta-two/zeta-two.
TEST_F(Modules, CommandStackKeepsGroupsAndCommandsInRegistrationOrder) {
  AcEdCommandStack& stack = commandStack();
  EXPECT_EQ(stack.addCommand("Zeta", "zeta-one", "z1", 0, a), 0);
  EXPECT_EQ(stack.addCommand("Alpha", "alpha", nullptr, 0, b), 0);
  EXPECT_EQ(stack.addCommand("Zeta", "zeta-two", "", 0, b), 0);
  EXPECT_EQ(listing(), "Zeta: zeta-one/z1 zeta-two/zeta-two;Alpha: alpha/alpha;");

  // Refusals leave the stack as it was.
  EXPECT_NE(stack.addCommand("zeta", "ZETA-ONE", "other", 0, a), 0) << "same global name, group by any case";
  // The global name "new" is free, but Z1 equals the existing local name z1 when case is ignored,
  // and one clash is enough.
  EXPECT_NE(stack.addCommand("Zeta", "new", "Z1", 0, a), 0) << "same local name";
  EXPECT_NE(stack.addCommand("Zeta", "with space", nullptr, 0, a), 0);
  EXPECT_NE(stack.addCommand("Zeta", "it's", nullptr, 0, a), 0);
  EXPECT_NE(stack.addCommand(nullptr, "x", nullptr, 0, a), 0);
  EXPECT_NE(stack.addCommand("Zeta", nullptr, nullptr, 0, a), 0);
  EXPECT_NE(stack.addCommand("Zeta", "x", nullptr, 0, nullptr), 0);
  EXPECT_EQ(listing(), "Zeta: zeta-one/z1 zeta-two/zeta-two;Alpha: alpha/alpha;");

  EXPECT_EQ(stack.removeCmd("Zeta", "zeta-one"), 0);
  EXPECT_NE(stack.removeCmd("Zeta", "zeta-one"), 0);
  EXPECT_NE(stack.removeCmd("Nope", "alpha"), 0);
  EXPECT_EQ(listing(), "Zeta: zeta-two/zeta-two;Alpha: alpha/alpha;");
  EXPECT_EQ(stack.removeGroup("ZETA"), 0);
  EXPECT_NE(stack.removeGroup("Zeta"), 0);
  EXPECT_EQ(listing(), "Alpha: alpha/alpha;");
  EXPECT_EQ(stack.removeCmd("alpha", "ALPHA"), 0);
  EXPECT_EQ(listing(), "") << "a group without commands goes";
}

// Both groups hold a command called shared, and the later one is found: "Shared" gives Newer. The
// older one stays reachable through its own local name, o-local. Names must match as a whole, so
// "tarv" does not find "tarv?".
TEST_F(Modules, CommandsAreFoundByEitherNameWithoutCase) {
  AcEdCommandStack& stack = commandStack();
  stack.addCommand("Older", "shared", "o-local", 7, a);
  stack.addCommand("Newer", "Tarvelin?", "tarv?", 0, b);
  stack.addCommand("Newer", "shared", "n-local", 0, b);
  struct Case {
    const char* typed;
    const char* group; // null: not found
    const char* global;
  } cases[] = {
      {"TARV?", "Newer", "Tarvelin?"}, {"tarvelin?", "Newer", "Tarvelin?"}, {"O-LOCAL", "Older", "shared"},
      {"Shared", "Newer", "shared"},   {"tarv", nullptr, nullptr},          {"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto found = findCommand(c.typed);
    ASSERT_EQ(found.has_value(), c.group != nullptr);
    if (!found) continue;
    EXPECT_EQ(found->group, c.group);
    EXPECT_EQ(found->globalName, c.global);
  }
  EXPECT_EQ(findCommand("o-local")->flags, 7);
  EXPECT_EQ(findCommand("o-local")->function, a);
}

// Disables are counted. Two disables and one enable leave the count at 1 and activation off; the
// second enable brings it to 0. The unmatched enable at the start must not take the count below 0,
// or the next disable would only bring it back to 0.
TEST(DocumentManager, ActivationBracketsNestAndUnmatchedCallsAreRefused) {
  AcApDocManager* manager = acDocManagerPtr();
  ASSERT_EQ(manager, &documentManager());
  ASSERT_TRUE(manager->isDocumentActivationEnabled());
  EXPECT_NE(manager->enableDocumentActivation(), 0) << "an enable without a disable";
  EXPECT_TRUE(manager->isDocumentActivationEnabled());
  manager->disableDocumentActivation();
  manager->disableDocumentActivation();
  manager->enableDocumentActivation();
  EXPECT_FALSE(manager->isDocumentActivationEnabled()) << "the outer bracket is still open";
  manager->enableDocumentActivation();
  EXPECT_TRUE(manager->isDocumentActivationEnabled());
  EXPECT_EQ(activationDisableCount(), 0);
}

// Each push is matched by a pop, because the stack is shared with the tests that expect a depth of
// 0 after a module has loaded.
TEST(DocumentManager, ResourceHandlesAreAStack) {
  AcApDocManager* manager = acDocManagerPtr();
  int first = 0, second = 0;
  EXPECT_EQ(currentResourceHandle(), nullptr);
  manager->popResourceHandle(); // refused, not a crash
  EXPECT_EQ(resourceStackDepth(), 0u);
  manager->pushResourceHandle(&first);
  manager->pushResourceHandle(&second);
  EXPECT_EQ(currentResourceHandle(), &second);
  manager->popResourceHandle();
  EXPECT_EQ(currentResourceHandle(), &first);
  manager->popResourceHandle();
  EXPECT_EQ(currentResourceHandle(), nullptr);
}

std::string moduleLog(const char* path) {
  // RTLD_NOLOAD finds a library only if it is already mapped, so asking never loads the module. It
  // still takes a reference, which dlclose gives back; if it were kept, the module would stay
  // mapped after the host unloads it. The text is copied before that.
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return "<not mapped>";
  auto log = reinterpret_cast<const char* (*)()>(dlsym(handle, "sampleLog"));
  std::string text = log != nullptr ? log() : "<no log>";
  dlclose(handle);
  return text;
}

TEST_F(Modules, LoadsAModuleAndSendsItsMessages) {
  const LoadResult loaded = loadModule(SAMPLE_MODULE);
  ASSERT_TRUE(loaded.ok) << loaded.message;
  EXPECT_EQ(loaded.message, "sample.arx loaded.");
  // The sample appends the number of each message it receives: 1 to initialise, then 3 for the
  // open drawing.
  EXPECT_EQ(moduleLog(SAMPLE_MODULE), "1;3;");

  const auto modules = loadedModules();
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].fileName, "sample.arx");
  EXPECT_EQ(modules[0].path, fs::canonical(SAMPLE_MODULE));
  EXPECT_FALSE(modules[0].locked) << "it unlocked itself";
  EXPECT_TRUE(modules[0].mdiAware);
  // The expected handle comes from the dynamic linker, independently of the loader: dladdr reports
  // the base address of the library that holds the entry point.
  Dl_info info{};
  void* self = dlopen(SAMPLE_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(self, nullptr);
  ASSERT_NE(dladdr(dlsym(self, "acrxEntryPoint"), &info), 0);
  dlclose(self);
  EXPECT_EQ(modules[0].instance, info.dli_fbase) << "the instance handle is the load address";
  // The sample pushes a handle while it initialises and pops it again, so nothing may remain once
  // loadModule returns.
  EXPECT_EQ(resourceStackDepth(), 0u);

  EXPECT_EQ(listing(), "Sample: sample-one/eins sample-two/sample-two sample-unload-self/sample-unload-self;");
  EXPECT_EQ(findCommand("EINS")->module, modules[0].instance);

  // The answer lists the type code of each argument in order: 5007 for each ssget result and 5005
  // for the string.
  EXPECT_EQ(evaluate("(sample-args (ssget) (ssget \"_X\") \"x\")"), "\"5007 5007 5005\"\n");
  EXPECT_EQ(evaluate("(sample-code)"), "4\n");
  // Code 9 has no registered handler, so the call reaches the module's entry point as message 5,
  // and acedGetFunCode tells it which function was meant.
  EXPECT_EQ(evaluate("(sample-message)"), "\"message 5 for code 9\"\n");
  EXPECT_EQ(evaluate("(sample-indirect)"), "\"message 5 for code 5\"\n") << "defined for the module being sent message 3";

  EXPECT_FALSE(loadModule(SAMPLE_MODULE).ok) << "loaded twice";
  EXPECT_EQ(loadedModules().size(), 1u);
}

TEST_F(Modules, ANewDrawingGetsMessageThreeAndFreshAutoLisp) {
  ASSERT_TRUE(loadModule(SAMPLE_MODULE).ok);
  evaluate("(setq keep 1)");
  // AutoLISP has to be reset before message 3 goes out. The other way round, the reset would wipe
  // the functions the module has just defined, and sample-code below would be missing.
  drawingOpened();
  EXPECT_EQ(moduleLog(SAMPLE_MODULE), "1;3;3;");
  EXPECT_EQ(evaluate("keep"), "nil\n");
  EXPECT_EQ(evaluate("(sample-code)"), "4\n") << "defined again for the new drawing";
}

TEST_F(Modules, UnloadingForgetsEverythingTheModuleRegistered) {
  ASSERT_TRUE(loadModule(SAMPLE_MODULE).ok);
  commandStack().addCommand("Sample", "host-own", nullptr, 0, a); // not the module's
  // This entry points at the sample's own commandOne but sits in a group the sample does not
  // remove, so the host has to drop it. Left in place, it would call into unmapped memory.
  commandStack().addCommand("Mixed", "module-in-other-group", nullptr, 0, findCommand("eins")->function);
  const LoadResult unloaded = unloadModule("SAMPLE"); // the file name without ".arx", any case
  ASSERT_TRUE(unloaded.ok) << unloaded.message;
  EXPECT_EQ(moduleLog(SAMPLE_MODULE), "<not mapped>");
  EXPECT_TRUE(loadedModules().empty());
  EXPECT_EQ(listing(), "") << "the module removed its group; the other command was its too";
  EXPECT_EQ(evaluate("(sample-code)"), "; error: no function definition: SAMPLE-CODE\n");
  EXPECT_EQ(evaluate("(sample-message)"), "; error: no function definition: SAMPLE-MESSAGE\n");
  EXPECT_EQ(evaluate("(sample-indirect)"), "; error: no function definition: SAMPLE-INDIRECT\n");
  EXPECT_EQ(GetModuleHandleA("sample.arx"), nullptr);
  const LoadResult again = unloadModule("sample.arx");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "sample.arx is not loaded. No module is loaded.");
}

// unloadSelf still increments a counter after acedCommand returns. If the unload went through,
// that return would land in memory that is no longer mapped, so the host must refuse while a call
// into the module is open.
TEST_F(Modules, AModuleIsNotUnmappedWhileItsCodeRuns) {
  ASSERT_TRUE(loadModule(SAMPLE_MODULE).ok);
  {
    // As the host runs a module's command: counted as a call into that module.
    const auto command = findCommand("sample-unload-self");
    // Counts the call for as long as the object lives. The enclosing block ends it, which is what
    // lets the last unload of this test succeed.
    const ModuleCall counted(command->module);
    command->function();
  }
  EXPECT_EQ(lastUnloadMessage, "sample.arx is running and cannot be unloaded now.");
  EXPECT_EQ(loadedModules().size(), 1u);
  EXPECT_EQ(unloadModule("other").message, "other is not loaded. Loaded: sample.arx.");
  EXPECT_TRUE(unloadModule("sample").ok) << "once it has returned";
}

TEST_F(Modules, ModuleHandleAndFileNameComeFromTheLoadedModules) {
  ASSERT_TRUE(loadModule(SAMPLE_MODULE).ok);
  const LoadedModule module = loadedModules().at(0);
  EXPECT_EQ(GetModuleHandleA("SAMPLE.ARX"), module.instance);
  EXPECT_EQ(GetModuleHandleA(module.path.c_str()), module.instance);
  EXPECT_EQ(GetModuleHandleA("sample"), nullptr) << "no extension means .dll";
  EXPECT_EQ(GetModuleHandleA("other.arx"), nullptr);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr) << "the program itself";

  const std::string path = module.path.string();
  char buffer[4096];
  EXPECT_EQ(GetModuleFileNameA(module.instance, buffer, sizeof buffer), path.size());
  EXPECT_EQ(std::string(buffer), path);

  // Eight bytes hold seven characters and the terminator, yet the call returns 8, the buffer size.
  // The fill with x makes sure that the terminator found there was written by the call.
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetModuleFileNameA(module.instance, small, sizeof small), sizeof small) << "a cut name reports the full buffer";
  EXPECT_EQ(std::string(small), path.substr(0, 7));
  EXPECT_EQ(GetModuleFileNameA(module.instance, small, 0), 0u);
  int unrelated = 0;
  // An address that is not the handle of a loaded module gives length 0.
  EXPECT_EQ(GetModuleFileNameA(&unrelated, buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), fs::read_symlink("/proc/self/exe").string().size());
}

// The path goes to loadModule unchanged, and messagePart is the piece of the refusal that tells
// this cause from the others.
struct RefusalCase {
  const char* what;
  std::string path;
  const char* messagePart;
};

TEST_F(Modules, FilesThatAreNoModulesAreRefused) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("cadhost-modules-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "text.arx") << "not a module\n";
  const RefusalCase cases[] = {
      {"text file", (folder / "text.arx").string(), "is not a module"},
      {"no entry point", NO_ENTRY_MODULE, "has no acrxEntryPoint"},
      {"missing host symbol", MISSING_SYMBOL_MODULE, "acedFunctionTheHostLacks"},
      {"no such file", (folder / "absent.arx").string(), "Cannot find module"},
      {"a bare name says where it was looked for", "absent-module", "absent-module.arx\" (looked in "},
      {"refuses to initialise", REFUSING_MODULE, "failed to initialise"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadResult result = loadModule(c.path);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.messagePart), std::string::npos) << result.message;
    EXPECT_TRUE(loadedModules().empty());
    // A library that was opened and then refused must be closed again, or it would stay mapped
    // without being listed.
    EXPECT_EQ(moduleLog(c.path.c_str()), "<not mapped>");
  }
  fs::remove_all(folder);
}

TEST_F(Modules, AModuleThatFaultsWhileItInitialisesIsNotKept) {
  // The armed fault is used up by the first load, so the second load at the end succeeds without
  // anything being disarmed.
  cadhost::faults::armFault(cadhost::faults::ArmedFault::access);
  const LoadResult result = loadModule(HOST_CALL_MODULE);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "host_call.arx failed to initialise and was unloaded.");
  EXPECT_TRUE(loadedModules().empty());
  EXPECT_EQ(moduleLog(HOST_CALL_MODULE), "<not mapped>");
  EXPECT_TRUE(loadModule(HOST_CALL_MODULE).ok) << "without the fault it loads";
}

TEST_F(Modules, ALockedModuleStaysLoaded) {
  // Unlike the sample, which unlocks itself on message 1, this module is still locked once it has
  // loaded.
  ASSERT_TRUE(loadModule(LOCKED_MODULE).ok);
  EXPECT_TRUE(dynamicLinker().isApplicationLocked("locked.arx"));
  EXPECT_TRUE(dynamicLinker().isApplicationLocked("LOCKED"));
  const LoadResult refused = unloadModule("locked.arx");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("locked"), std::string::npos);
  EXPECT_EQ(loadedModules().size(), 1u);
  EXPECT_FALSE(dynamicLinker().unlockApplication(nullptr)) << "not a module's id";
}

TEST(ModulePaths, NamesBecomePaths) {
  // The extension .arx is added only where a name has none, so y.so below stays as it is.
  EXPECT_EQ(resolveModulePath("folder/Tarvelin"), fs::path("folder/Tarvelin.arx"));
  EXPECT_EQ(resolveModulePath("/x/y.so"), fs::path("/x/y.so"));
  const fs::path here = fs::current_path();
  // A bare name is looked for in the current folder, so the test steps into the sample's folder.
  // The current folder belongs to the whole process and must be put back for the tests that
  // follow.
  fs::current_path(fs::path(SAMPLE_MODULE).parent_path());
  EXPECT_EQ(resolveModulePath("sample"), fs::path("sample.arx"));
  fs::current_path(here);
}

// Modules fetch these two entries by name and cast them to the interface they need, as the sample
// does, so the registry must hand out the very objects the host works with. An unknown name gives
// null.
TEST(SystemRegistry, HoldsTheCommandStackAndTheDynamicLinker) {
  EXPECT_EQ(acrxSysRegistry()->at(ACRX_COMMAND_DOCK), &commandStack());
  EXPECT_EQ(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER), &dynamicLinker());
  EXPECT_EQ(acrxSysRegistry()->at("Something"), nullptr);
  EXPECT_FALSE(acrxRegisterAppMDIAware(nullptr));
}

} // namespace
