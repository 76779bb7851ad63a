// The CAD host interface the module uses. The host implements every function declared here and
// exports it; the module's references resolve against the host executable when it is loaded.
// Texts crossing this boundary are Latin-1.
#pragma once

#include <cstdint>

// Result codes.
constexpr int RTNORM = 5100;   // success
constexpr int RTERROR = -5001; // the call failed
constexpr int RTCAN = -5002;   // the user cancelled (Escape)
constexpr int RTREJ = -5003;   // the host refused the request
constexpr int RTFAIL = -5004;  // a link failure
constexpr int RTKWORD = -5005; // a keyword was entered
constexpr int RTNONE = 5000;   // no result (Enter at a prompt)

// Value types of a result buffer.
constexpr short RTSHORT = 5003;  // 16-bit integer
constexpr short RTREAL = 5001;   // double
constexpr short RTPOINT = 5002;  // three doubles, handed as a 2-D point
constexpr short RTANG = 5004;    // angle (double)
constexpr short RTSTR = 5005;    // text
constexpr short RTENAME = 5006;  // entity name
constexpr short RTPICKS = 5007;  // selection set
constexpr short RTORINT = 5008;  // orientation (double)
constexpr short RT3DPOINT = 5009; // three doubles
constexpr short RTLONG = 5010;   // 32-bit integer
constexpr short RTVOID = 5014;   // void result
constexpr short RTLB = 5016;     // list begin
constexpr short RTLE = 5017;     // list end
constexpr short RTNIL = 5019;    // nil
constexpr short RTDXF0 = 5020;   // entity type, head of a built list
constexpr short RTT = 5021;      // T

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = std::int64_t[2]; // entity or selection-set name: two machine words

// One node of the host's data list (the "result buffer"). For entity data the type is the DXF
// group code: 0-9 text, 10-19 points, 38-59 doubles, 60-79 16-bit integers, 90-99 32-bit integers,
// -1/-2 and 330-369 entity names.
union ResultValue {
  ads_real rreal;
  ads_real rpoint[3];
  short rint;
  char* rstring;
  std::int64_t rlname[2];
  std::int32_t rlong;
};

struct EntityList {
  EntityList* rbnext;
  short restype;
  ResultValue resval;
};
using resbuf = EntityList;

extern "C" {

// Entity data. The lists returned are the caller's until acutRelRb.
EntityList* acdbEntGet(const ads_name entity);
int acdbEntMod(const EntityList* list);
int acdbEntMake(const EntityList* list);
int acdbEntDel(const ads_name entity);
int acdbEntLast(ads_name result);
int acdbEntNext(const ads_name entity, ads_name result); // entity null: the first entity
int acdbHandEnt(const char* handle, ads_name result);

// Builds a list from (type, value) pairs ended by 0: RTDXF0 takes a text, group codes take the
// value of their type (point codes a double pointer to three doubles).
EntityList* acutBuildList(int type, ...);
EntityList* acutNewRb(int type);
int acutRelRb(EntityList* list);

// Input.
int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint);
int acedGetPoint(const ads_real* basePoint, const char* prompt, ads_point result);
int acedGetString(int spacesAllowed, const char* prompt, char* result); // result: 133 bytes
int acedSSGet(const char* mode, const void* point1, const void* point2, const EntityList* filter,
              ads_name set);
int acedSSLength(const ads_name set, std::int32_t* length);
int acedSSName(const ads_name set, std::int32_t index, ads_name entity);
int acedSSDel(const ads_name entity, const ads_name set);
int acedSSAdd(const ads_name entity, const ads_name set, ads_name result);
int acedSSFree(const ads_name set);

// System variables. A text value is the caller's until acad_free.
int acedGetVar(const char* name, EntityList* result);
int acedSetVar(const char* name, const EntityList* value);

// Runs a host command from (type, value) pairs ended by 0 (RTSTR text, RTPOINT/RT3DPOINT a
// double pointer, RTPICKS and RTENAME a name, RTSHORT an int, RTREAL a double).
int acedCommand(int type, ...);

// Output and temporary graphics.
int acutPrintf(const char* format, ...);
int acedAlert(const char* text);
int acedGrDraw(const ads_point from, const ads_point to, int colour, int highlight);
int acedRedraw(const ads_name entity, int mode);
int acedHelp(const char* file, const char* topic, int command);
void acad_free(void* memory);

// AutoLISP.
int acedDefun(const char* name, short functionCode);
int acedUndef(const char* name, short functionCode);
int acedRegFunc(int (*handler)(), int functionCode);
int acedGetFunCode();
EntityList* acedGetArgs(); // borrowed from the host: never freed
int acedRetVoid();
int acedRetNil();
int acedRetT();
int acedRetInt(int value);
int acedRetReal(ads_real value);
int acedRetStr(const char* text);

} // extern "C"

// Runtime classes, registries and the document manager.
using AcRxFunctionPtr = void (*)();
using HINSTANCE = void*;

class AcRxObject {
public:
  virtual ~AcRxObject() = default;
};

class AcRxDictionary : public AcRxObject {
public:
  virtual AcRxObject* at(const char* key) const = 0;
};

class AcEdUIContext;
class AcEdCommand;

class AcEdCommandStack : public AcRxObject {
public:
  // Returns 0 (eOk) on success.
  virtual int addCommand(const char* groupName, const char* globalName, const char* localName,
                         std::int32_t commandFlags, AcRxFunctionPtr function,
                         AcEdUIContext* uiContext = nullptr, int functionCode = -1,
                         HINSTANCE resourceHandle = nullptr, AcEdCommand** command = nullptr) = 0;
  virtual int removeGroup(const char* groupName) = 0;
  virtual int removeCmd(const char* groupName, const char* globalName) = 0;
};

class AcRxDynamicLinker : public AcRxObject {
public:
  virtual bool unlockApplication(void* applicationId) const = 0;
  virtual bool lockApplication(void* applicationId) const = 0;
  virtual bool isApplicationLocked(const char* name) const = 0;
};

class AcApDocManager : public AcRxObject {
public:
  virtual int disableDocumentActivation() = 0;
  virtual int enableDocumentActivation() = 0;
  virtual bool isDocumentActivationEnabled() = 0;
  virtual void pushResourceHandle(HINSTANCE resources) = 0;
  virtual void popResourceHandle() = 0;
};

namespace AcadApp {
enum LoadReasons : std::int32_t {
  kOnProxyDetection = 0x01,
  kOnAutoCADStartup = 0x02,
  kOnCommandInvocation = 0x04,
  kOnLoadRequest = 0x08,
  kLoadDisabled = 0x10,
  kTransparentlyLoadable = 0x20,
};
enum ErrorStatus : std::int32_t { eOk = 0, eKeyNotFound = 1, eInvalidInput = 2, eRegistryError = 3 };
} // namespace AcadApp

namespace AcRx {
enum AppMsgCode : std::int32_t {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
};
enum AppRetCode : std::int32_t { kRetOK = 0, kRetError = 3 };
} // namespace AcRx

extern "C" {
AcRxDictionary* acrxSysRegistry();
AcApDocManager* acDocManagerPtr();
bool acrxRegisterAppMDIAware(void* applicationId);
const char* acrxProductKey(); // below HKEY_LOCAL_MACHINE
AcadApp::ErrorStatus acrxRegisterApp(AcadApp::LoadReasons reasons, const char* logicalName,
                                     bool currentUser);
AcadApp::ErrorStatus acrxUnregisterApp(const char* logicalName, bool currentUser);
}

// Entries of acrxSysRegistry().
constexpr const char* ACRX_COMMAND_DOCK = "ACAD_REGISTERED_COMMANDS";
constexpr const char* ACRX_DYNAMIC_LINKER = "DynamicLinker";

// The module's exported entry point: the host sends its application messages here.
extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId);
