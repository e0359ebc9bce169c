// The registered type library of kolvane.dll, read back through the system as a
// client of the library sees it: its identity, every interface with its members in
// order (member ids, kinds, names, parameter directions and types, member table
// slots), the kinds and flags of the interfaces, and every class with the
// interfaces it lists.
#include "com_client.h"

using namespace com_client;

namespace {

// One member of an interface as the type library records it: its id and kind,
// its name and those of its parameters, and each parameter as direction and type.
struct MemberCase {
  // Rows with the same interface name must stand together. EveryInterfaceHasItsMembersInOrder
  // starts a fresh count at each change of name, so a row placed away from its group would be
  // compared with the interface's first member.
  const wchar_t* iface;
  // Both rows of a read-write property carry the same id, so the id alone does not tell a getter
  // from a setter; the kind does.
  MEMBERID id;
  // INVOKE_PROPERTYGET and INVOKE_PROPERTYPUT rows are separate members with a member table slot
  // each, even when they share an id and a name.
  INVOKEKIND kind;
  std::vector<const wchar_t*> names;  // the member, then its parameters
  std::vector<std::string> params;    // "in int", "out, retval long*", ...
};

// The rows follow declaration order: a row's place within its interface is both the index passed
// to GetFuncDesc and the distance from FirstSlot. Where ids count up from a base, a setter repeats
// its getter's id but still uses up a number. In IController2 the getter and setter of
// RunningInterfac are both 0x60020002, and the next property starts at 0x60020004. IProgSink has
// small ids of its own, 1 to 4. Inserting a row shifts the expected slot of the rows after it in
// the group.
const MemberCase kMembers[] = {
    // IDefaults
    {L"IDefaults", 0x60010000, INVOKE_FUNC, {L"DefaultProbeRadiusAddress", L"pVal"}, {"out, retval int*"}},
    {L"IDefaults", 0x60010001, INVOKE_FUNC, {L"DefaultProtectedBCMoveXYZ", L"pMove"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010002, INVOKE_FUNC, {L"DefaultWorkOffsetString", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010003, INVOKE_FUNC, {L"DefaultInchMMTest", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010004, INVOKE_FUNC, {L"DefaultEnableProbe", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010005, INVOKE_FUNC, {L"DefaultDisableProbe", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010006, INVOKE_FUNC, {L"DefaultToolOffset", L"toolNumber", L"offsettype", L"wear", L"geom", L"pResult"}, {"in int", "in int", "in int", "in int", "out BSTR*"}},
    {L"IDefaults", 0x60010007, INVOKE_FUNC, {L"DefaultLoadProbe", L"toolNumber", L"pResult"}, {"in int", "out BSTR*"}},
    {L"IDefaults", 0x60010008, INVOKE_FUNC, {L"DefaultProgramSetup", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010009, INVOKE_FUNC, {L"DefaultProgId", L"prgid", L"pResult"}, {"in BSTR", "out BSTR*"}},
    {L"IDefaults", 0x6001000a, INVOKE_FUNC, {L"DefaultMoveRotary", L"axisID", L"pResult"}, {"in int", "out BSTR*"}},
    {L"IDefaults", 0x6001000b, INVOKE_FUNC, {L"DefaultMeasurePointBCTP", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001000c, INVOKE_FUNC, {L"DefaultMeasurementAddress", L"px", L"py", L"pz"}, {"out unsigned int*", "out unsigned int*", "out unsigned int*"}},
    {L"IDefaults", 0x6001000d, INVOKE_FUNC, {L"DefaultEndProgram", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001000e, INVOKE_FUNC, {L"DefaultExecuteEnd", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001000f, INVOKE_FUNC, {L"DefaultWorkOffset", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010010, INVOKE_FUNC, {L"DefaultUnprotectedBCMoveXYZ", L"pMove"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010011, INVOKE_FUNC, {L"DefaultCWCircularBCMoveXYZ", L"pMove"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010012, INVOKE_FUNC, {L"DefaultCCWCircularBCMoveXYZ", L"pMove"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010013, INVOKE_FUNC, {L"DefaultPlaneXY", L"setting"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010014, INVOKE_FUNC, {L"DefaultPlaneXZ", L"setting"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010015, INVOKE_FUNC, {L"DefaultPlaneYZ", L"setting"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010016, INVOKE_FUNC, {L"DefaultWorkOffsetName", L"wofn", L"pResult"}, {"in BSTR", "out BSTR*"}},
    {L"IDefaults", 0x60010017, INVOKE_FUNC, {L"DefaultUnits", L"inchmm", L"pUnitsMacro", L"pUnitsExpected", L"pUnitsAddress"}, {"in long", "out unsigned int*", "out double*", "out unsigned int*"}},
    {L"IDefaults", 0x60010018, INVOKE_FUNC, {L"DefaultMeasurePointBCTPXY", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x60010019, INVOKE_FUNC, {L"DefaultMeasurePointBCTPZ", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001001a, INVOKE_FUNC, {L"DefaultVariablesAddressRange", L"pLow", L"pHigh"}, {"out long*", "out long*"}},
    {L"IDefaults", 0x6001001b, INVOKE_FUNC, {L"DefaultInterfaceConnection", L"pConnect"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001001c, INVOKE_FUNC, {L"DefaultToolCompensationAddress", L"offsettype", L"pLenWear", L"pLenGeo", L"pRadWear", L"pRadGeo"}, {"in int", "out unsigned int*", "out unsigned int*", "out unsigned int*", "out unsigned int*"}},
    {L"IDefaults", 0x6001001d, INVOKE_FUNC, {L"DefaultPrecision", L"pLeftPrecision", L"pRightPrecision"}, {"out unsigned int*", "out unsigned int*"}},
    {L"IDefaults", 0x6001001e, INVOKE_FUNC, {L"DefaultProgramFinish", L"pResult"}, {"out BSTR*"}},
    {L"IDefaults", 0x6001001f, INVOKE_FUNC, {L"DefaultTempComp", L"temper", L"pResult"}, {"in BSTR", "out BSTR*"}},
    // IController
    {L"IController", 0x60010000, INVOKE_FUNC, {L"SetMachineDef", L"newVal"}, {"in long*"}},
    {L"IController", 0x60010001, INVOKE_FUNC, {L"SetControllerClass", L"newVal"}, {"in long*"}},
    {L"IController", 0x60010002, INVOKE_FUNC, {L"SetChannel", L"newVal"}, {"in long*"}},
    {L"IController", 0x60010003, INVOKE_PROPERTYGET, {L"MacroTypes", L"pVal"}, {"out, retval long*"}},
    {L"IController", 0x60010004, INVOKE_PROPERTYPUT, {L"MacroType"}, {"in long"}},
    {L"IController", 0x60010005, INVOKE_PROPERTYGET, {L"ProbingAxes", L"pVal"}, {"out, retval long*"}},
    {L"IController", 0x60010006, INVOKE_PROPERTYGET, {L"AllowedChannelTypes", L"pVal"}, {"out, retval long*"}},
    {L"IController", 0x60010007, INVOKE_FUNC, {L"GetChannelTypes", L"ControllerType", L"pChannelTypes"}, {"in long", "out long*"}},
    {L"IController", 0x60010008, INVOKE_FUNC, {L"GetMachineDef", L"ppMachine"}, {"out long**"}},
    {L"IController", 0x60010009, INVOKE_FUNC, {L"GetControllerClass", L"machineClass"}, {"out long*"}},
    // IController2
    {L"IController2", 0x60020000, INVOKE_FUNC, {L"GetAxesMap", L"cAxes", L"pAxes"}, {"in short", "out short*"}},
    {L"IController2", 0x60020001, INVOKE_FUNC, {L"ClearIndex"}, {}},
    {L"IController2", 0x60020002, INVOKE_PROPERTYGET, {L"RunningInterfac", L"pVal"}, {"out, retval unsigned long*"}},
    {L"IController2", 0x60020002, INVOKE_PROPERTYPUT, {L"RunningInterfac"}, {"in unsigned long"}},
    {L"IController2", 0x60020004, INVOKE_PROPERTYGET, {L"InteractiveUpdateStatus", L"pVal"}, {"out, retval long*"}},
    {L"IController2", 0x60020004, INVOKE_PROPERTYPUT, {L"InteractiveUpdateStatus"}, {"in long"}},
    // IInteractive
    {L"IInteractive", 0x60010000, INVOKE_FUNC, {L"UpdateWorkOffset", L"gcode", L"progname", L"file", L"rz", L"ry", L"rx", L"dz", L"dy", L"dx"}, {"in BSTR", "in BSTR", "in BSTR", "in double", "in double", "in double", "in double", "in double", "in double"}},
    {L"IInteractive", 0x60010001, INVOKE_FUNC, {L"UpdateToolOffset", L"toolNumber", L"progname", L"file", L"dd", L"dl"}, {"in BSTR", "in BSTR", "in BSTR", "in double", "in double"}},
    {L"IInteractive", 0x60010002, INVOKE_FUNC, {L"WriteCncVar", L"index", L"val"}, {"in int", "in double"}},
    {L"IInteractive", 0x60010003, INVOKE_FUNC, {L"ReadCncVar", L"index", L"pVar"}, {"in int", "out double*"}},
    {L"IInteractive", 0x60010004, INVOKE_PROPERTYGET, {L"LiveUpdate", L"pVal"}, {"out, retval long*"}},
    {L"IInteractive", 0x60010004, INVOKE_PROPERTYPUT, {L"LiveUpdate"}, {"in long"}},
    // IGenerate
    {L"IGenerate", 0x60010000, INVOKE_FUNC, {L"Comment", L"Comment", L"pResult"}, {"in BSTR", "out BSTR*"}},
    {L"IGenerate", 0x60010001, INVOKE_FUNC, {L"OutputStoredPointBC", L"high", L"low", L"index", L"pResult"}, {"in long", "in long", "in int", "out BSTR*"}},
    {L"IGenerate", 0x60010002, INVOKE_FUNC, {L"Evaluate", L"high", L"low", L"pResult"}, {"in long", "in long", "out BSTR*"}},
    {L"IGenerate", 0x60010003, INVOKE_FUNC, {L"UpdateLineTerminator", L"line", L"pResult"}, {"in BSTR", "out BSTR*"}},
    {L"IGenerate", 0x60010004, INVOKE_FUNC, {L"ProgramName", L"progname", L"pResult"}, {"in BSTR", "out BSTR*"}},
    {L"IGenerate", 0x60010005, INVOKE_FUNC, {L"ProgramNumber", L"macronum", L"pResult"}, {"in int", "out BSTR*"}},
    {L"IGenerate", 0x60010006, INVOKE_FUNC, {L"ProbeRadiusID", L"prbfile", L"tipfile", L"pResult"}, {"in BSTR", "in BSTR", "out BSTR*"}},
    {L"IGenerate", 0x60010007, INVOKE_FUNC, {L"AlignmentID", L"high", L"low", L"pResult"}, {"in int", "in int", "out BSTR*"}},
    {L"IGenerate", 0x60010008, INVOKE_FUNC, {L"ProgramHeader", L"nc_progname", L"Comment", L"pResult"}, {"in BSTR", "in BSTR", "out BSTR*"}},
    {L"IGenerate", 0x60010009, INVOKE_FUNC, {L"Synchronize", L"pResult"}, {"out BSTR*"}},
    {L"IGenerate", 0x6001000a, INVOKE_FUNC, {L"CircularMove", L"cAxes", L"pStart", L"pCenter", L"pEnd", L"plndir", L"speed", L"pResult"}, {"in unsigned long", "in double*", "in double*", "in double*", "in long", "in double", "out BSTR*"}},
    {L"IGenerate", 0x6001000b, INVOKE_FUNC, {L"MoveWrist", L"a", L"b", L"pbstr"}, {"in double", "in double", "out BSTR*"}},
    {L"IGenerate", 0x6001000c, INVOKE_FUNC, {L"WorkOffsetAddresses", L"WorkString", L"wx", L"wy", L"wz", L"wa", L"wb", L"wc"}, {"in BSTR", "out long*", "out long*", "out long*", "out long*", "out long*", "out long*"}},
    {L"IGenerate", 0x6001000d, INVOKE_FUNC, {L"SetLocalVariable", L"varnum", L"varval", L"pVal"}, {"in long", "in double", "out BSTR*"}},
    {L"IGenerate", 0x6001000e, INVOKE_FUNC, {L"IncrLocalVariable", L"varnum", L"pVal"}, {"in long", "out BSTR*"}},
    {L"IGenerate", 0x6001000f, INVOKE_FUNC, {L"WaitLocalVariableZero", L"varnum", L"pVal"}, {"in long", "out BSTR*"}},
    {L"IGenerate", 0x60010010, INVOKE_FUNC, {L"IncludeUtilMacros", L"newVal"}, {"in long"}},
    {L"IGenerate", 0x60010011, INVOKE_FUNC, {L"DropIsNeeded", L"pVal"}, {"out long*"}},
    {L"IGenerate", 0x60010012, INVOKE_FUNC, {L"PointReturnType", L"pVal"}, {"out int*"}},
    {L"IGenerate", 0x60010013, INVOKE_FUNC, {L"MoveTo", L"x", L"y", L"z", L"speed", L"isProtected", L"pResult"}, {"in double", "in double", "in double", "in double", "in long", "out BSTR*"}},
    {L"IGenerate", 0x60010014, INVOKE_FUNC, {L"Measure", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}, {"in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in int", "out BSTR*"}},
    {L"IGenerate", 0x60010015, INVOKE_FUNC, {L"MakeProbingMacros", L"macroBase", L"settingsBase", L"outPath", L"LoadProbeStr", L"EnableProbeStr", L"DisableProbeStr"}, {"in BSTR", "in BSTR", "in BSTR", "in BSTR", "in BSTR", "in BSTR"}},
    {L"IGenerate", 0x60010016, INVOKE_FUNC, {L"MeasureIntoPartNeeded", L"pVal"}, {"out long*"}},
    {L"IGenerate", 0x60010017, INVOKE_FUNC, {L"PromptTraceField", L"prompt", L"high", L"low", L"pResult"}, {"in BSTR", "in long", "in long", "out BSTR*"}},
    {L"IGenerate", 0x60010018, INVOKE_FUNC, {L"MoveTable", L"a", L"f", L"pbstr"}, {"in double", "in double", "out BSTR*"}},
    {L"IGenerate", 0x60010019, INVOKE_FUNC, {L"MoveTables", L"a", L"f", L"t", L"pbstr"}, {"in double", "in double", "in int", "out BSTR*"}},
    // IGenerate2
    {L"IGenerate2", 0x60010000, INVOKE_PROPERTYGET, {L"LoadProbeString", L"pVal"}, {"out, retval BSTR*"}},
    {L"IGenerate2", 0x60010001, INVOKE_PROPERTYGET, {L"ProgramStartString", L"pVal"}, {"out, retval BSTR*"}},
    {L"IGenerate2", 0x60010002, INVOKE_PROPERTYGET, {L"EnableProbeString", L"pVal"}, {"out, retval BSTR*"}},
    {L"IGenerate2", 0x60010003, INVOKE_FUNC, {L"MeasureEdgeSurface", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}, {"in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in int", "out BSTR*"}},
    {L"IGenerate2", 0x60010004, INVOKE_FUNC, {L"MeasureEdge", L"x", L"y", L"z", L"dx", L"dy", L"dz", L"speed", L"prehit", L"retract", L"measType", L"pResult"}, {"in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in double", "in int", "out BSTR*"}},
    // IMakeCtrlr
    {L"IMakeCtrlr", 0x60010000, INVOKE_FUNC, {L"GetController", L"pD", L"ppUnk"}, {"in long*", "out IDefaults**"}},
    {L"IMakeCtrlr", 0x60010001, INVOKE_FUNC, {L"GetControllerById", L"ID", L"ppUnk"}, {"in long", "out IDefaults**"}},
    // IProgSink
    {L"IProgSink", 1, INVOKE_PROPERTYPUT, {L"PartProgram"}, {"in IDispatch*"}},
    {L"IProgSink", 2, INVOKE_FUNC, {L"Shutdown"}, {}},
    {L"IProgSink", 3, INVOKE_PROPERTYPUT, {L"ParentMachine"}, {"in IUnknown*"}},
    {L"IProgSink", 4, INVOKE_PROPERTYGET, {L"EventStatus", L"pVal"}, {"out, retval long*"}},
    {L"IProgSink", 4, INVOKE_PROPERTYPUT, {L"EventStatus"}, {"in long"}},
    // IFocas
    {L"IFocas", 0x60010000, INVOKE_FUNC, {L"Connect", L"connstr"}, {"in BSTR"}},
    {L"IFocas", 0x60010001, INVOKE_FUNC, {L"Disconnect"}, {}},
    {L"IFocas", 0x60010002, INVOKE_FUNC, {L"GetStatInfo", L"pbstr"}, {"out BSTR*"}},
    {L"IFocas", 0x60010003, INVOKE_FUNC, {L"ReadMacroString", L"ppos", L"pbstr"}, {"in, out short*", "out BSTR*"}},
    {L"IFocas", 0x60010004, INVOKE_FUNC, {L"ReadMacroVariable", L"varnum", L"pVar"}, {"in int", "out int*"}},
    {L"IFocas", 0x60010005, INVOKE_FUNC, {L"FanucToDouble", L"mcr_val", L"dec_val", L"pDblVal"}, {"in long", "in short", "out double*"}},
    {L"IFocas", 0x60010006, INVOKE_FUNC, {L"StringToFanuc", L"instring", L"pmcr_val", L"pdec_val"}, {"in BSTR", "out long*", "out short*"}},
    {L"IFocas", 0x60010007, INVOKE_FUNC, {L"ReadMacroVariableDbl", L"macNumber", L"pVal"}, {"in short", "out double*"}},
    {L"IFocas", 0x60010008, INVOKE_FUNC, {L"DoubleToFanuc", L"val", L"pmcr_val", L"pdec_val"}, {"in double", "out long*", "out short*"}},
    {L"IFocas", 0x60010009, INVOKE_FUNC, {L"WriteMacroVariable", L"macNumber", L"val"}, {"in short", "in int"}},
    {L"IFocas", 0x6001000a, INVOKE_FUNC, {L"WriteMacroVariableDbl", L"macNumber", L"dval"}, {"in short", "in double"}},
    {L"IFocas", 0x6001000b, INVOKE_FUNC, {L"StartDownload", L"pStatus"}, {"out short*"}},
    {L"IFocas", 0x6001000c, INVOKE_FUNC, {L"EndDownload", L"pStatus"}, {"out short*"}},
    {L"IFocas", 0x6001000d, INVOKE_FUNC, {L"WriteDownloadLine", L"line", L"pcount"}, {"in BSTR", "out int*"}},
    {L"IFocas", 0x6001000e, INVOKE_PROPERTYGET, {L"ConnectStatus", L"pVal"}, {"out, retval long*"}},
    // IInterfac
    {L"IInterfac", 0x60010000, INVOKE_FUNC, {L"SetBaseAddresses", L"Program", L"Macro", L"PersistedMacro"}, {"in BSTR", "in BSTR", "in BSTR"}},
    {L"IInterfac", 0x60010001, INVOKE_FUNC, {L"SetAxesMap", L"cAxes", L"pAxes"}, {"in short", "in short*"}},
    {L"IInterfac", 0x60010002, INVOKE_FUNC, {L"GetStatus", L"ProbeBitString", L"pVal"}, {"in BSTR", "out int*"}},
    {L"IInterfac", 0x60010003, INVOKE_FUNC, {L"CheckProbeSeated", L"ProbeBitString", L"pSeated"}, {"in BSTR", "in long*"}},
    {L"IInterfac", 0x60010004, INVOKE_FUNC, {L"ResetCnc"}, {}},
    {L"IInterfac", 0x60010005, INVOKE_FUNC, {L"SetMoveSpeed", L"speed"}, {"in double"}},
    {L"IInterfac", 0x60010006, INVOKE_FUNC, {L"SetTouchSpeed", L"TouchSpeed"}, {"in double"}},
    {L"IInterfac", 0x60010007, INVOKE_FUNC, {L"Move", L"x", L"y", L"z"}, {"in double", "in double", "in double"}},
    {L"IInterfac", 0x60010008, INVOKE_FUNC, {L"MoveRotaryTable", L"axisID", L"angle1", L"direction"}, {"in int", "in double", "in int"}},
    {L"IInterfac", 0x60010009, INVOKE_FUNC, {L"MoveWrist", L"Axisid1", L"angle1", L"axisid2", L"Angle2"}, {"in int", "in double", "in int", "in double"}},
    {L"IInterfac", 0x6001000a, INVOKE_FUNC, {L"SetRotarySpeed", L"AngularSpeed"}, {"in double"}},
    {L"IInterfac", 0x6001000b, INVOKE_FUNC, {L"Measure", L"x", L"y", L"z"}, {"in double", "in double", "in double"}},
    {L"IInterfac", 0x6001000c, INVOKE_FUNC, {L"GetRotaryTablePosition", L"axisID", L"Angle"}, {"in short", "out double*"}},
    {L"IInterfac", 0x6001000d, INVOKE_FUNC, {L"StopProbe"}, {}},
    {L"IInterfac", 0x6001000e, INVOKE_FUNC, {L"GetLastHitPosition", L"x", L"y", L"z", L"a", L"b", L"C", L"U", L"V", L"W"}, {"out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*"}},
    {L"IInterfac", 0x6001000f, INVOKE_FUNC, {L"ResetHitFlag"}, {}},
    {L"IInterfac", 0x60010010, INVOKE_FUNC, {L"GetLastProbingVector", L"I", L"J", L"K"}, {"out double*", "out double*", "out double*"}},
    {L"IInterfac", 0x60010011, INVOKE_FUNC, {L"GetPosition", L"px", L"py", L"pz", L"pA", L"pB", L"pC", L"pU", L"pV", L"pW"}, {"out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*", "out double*"}},
    {L"IInterfac", 0x60010012, INVOKE_FUNC, {L"ReqPosition"}, {}},
    {L"IInterfac", 0x60010013, INVOKE_FUNC, {L"ExitMonitor"}, {}},
    {L"IInterfac", 0x60010014, INVOKE_FUNC, {L"InitializeData", L"start", L"end"}, {"in long", "in long"}},
    {L"IInterfac", 0x60010015, INVOKE_PROPERTYGET, {L"Opcodei", L"pVal"}, {"out, retval long*"}},
    {L"IInterfac", 0x60010015, INVOKE_PROPERTYPUT, {L"Opcodei"}, {"in long"}},
    {L"IInterfac", 0x60010017, INVOKE_PROPERTYGET, {L"LastOp", L"pVal"}, {"out, retval long*"}},
    {L"IInterfac", 0x60010017, INVOKE_PROPERTYPUT, {L"LastOp"}, {"in long"}},
    {L"IInterfac", 0x60010019, INVOKE_PROPERTYGET, {L"CmdStatus", L"pVal"}, {"out, retval long*"}},
    {L"IInterfac", 0x60010019, INVOKE_PROPERTYPUT, {L"CmdStatus"}, {"in long"}},
    // ITcpClient
    {L"ITcpClient", 0x60010000, INVOKE_FUNC, {L"Connect", L"connstr"}, {"in BSTR"}},
    {L"ITcpClient", 0x60010001, INVOKE_FUNC, {L"Disconnect"}, {}},
    {L"ITcpClient", 0x60010002, INVOKE_FUNC, {L"GetResponse", L"ppMsg"}, {"out long**"}},
    {L"ITcpClient", 0x60010003, INVOKE_FUNC, {L"GetCommand", L"ppMsg"}, {"out long**"}},
    {L"ITcpClient", 0x60010004, INVOKE_PROPERTYGET, {L"ConnectStatus", L"pVal"}, {"out, retval long*"}},
    // ICncAutomation
    {L"ICncAutomation", 0x60010000, INVOKE_PROPERTYPUT, {L"ProgramState"}, {"in long"}},
    {L"ICncAutomation", 0x60010001, INVOKE_PROPERTYPUT, {L"Error"}, {"in long"}},
    {L"ICncAutomation", 0x60010002, INVOKE_PROPERTYPUT, {L"Result"}, {"in long"}},
    // IAppSink
    {L"IAppSink", 0x60020000, INVOKE_FUNC, {L"Attach", L"IAppObjectEvents"}, {"in IUnknown*"}},
    {L"IAppSink", 0x60020001, INVOKE_FUNC, {L"CancelExecution"}, {}},
    {L"IAppSink", 0x60020002, INVOKE_PROPERTYGET, {L"TerminationStatus", L"pVal"}, {"out, retval long*"}},
};

// A parameter's type as the interfaces are written: "long*", "IDefaults**", ...
std::string TypeText(ITypeInfo* info, const TYPEDESC& type) {
  // The words are chosen so that types of equal size stay distinct: VT_INT gives "int" and VT_I4
  // gives "long", although both are 32 bits on Windows. A member declared with the other one
  // therefore fails the comparison.
  switch (type.vt) {
    // Each pointer level adds one star on the way back out. A "long**" parameter is VT_PTR to
    // VT_PTR to VT_I4, which builds "long", then "long*", then "long**".
    case VT_PTR: return TypeText(info, *type.lptdesc) + "*";
    case VT_I2: return "short";
    case VT_I4: return "long";
    case VT_INT: return "int";
    case VT_UI4: return "unsigned long";
    case VT_UINT: return "unsigned int";
    case VT_R8: return "double";
    case VT_BSTR: return "BSTR";
    // VT_DISPATCH and VT_UNKNOWN already stand for interface pointers, so the star is part of the
    // text here. A VT_PTR to the user-defined type IUnknown also comes out as "IUnknown*", so
    // either encoding matches the table.
    case VT_DISPATCH: return "IDispatch*";
    case VT_UNKNOWN: return "IUnknown*";
    // An hreftype has meaning only within the type info it came from, so info must be the one that
    // owns the description. "IDefaults**" takes this path after two VT_PTR levels.
    case VT_USERDEFINED: {
      ITypeInfo* ref = nullptr;
      BSTR name = nullptr;
      // If the reference cannot be resolved, name stays null and the text becomes "?", which
      // matches no expected type and so shows up as a failed comparison rather than a crash.
      if (SUCCEEDED(info->GetRefTypeInfo(type.hreftype, &ref))) ref->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      std::string text = name ? Narrow(name) : "?";
      // SysFreeString accepts null, so the unresolved case needs no check here, while ref does
      // need one before Release.
      SysFreeString(name);
      if (ref) ref->Release();
      return text;
    }
    // An unlisted type yields its number instead of stopping, so the failure message tells which
    // one was met; VT_BOOL, for example, gives "vt11".
    default: return "vt" + std::to_string(type.vt);
  }
}

// Builds the same text that the params column of kMembers holds, so the flags are appended in a
// fixed order: in, out, retval.
std::string ParamText(ITypeInfo* info, const ELEMDESC& param) {
  USHORT flags = param.paramdesc.wParamFlags;
  std::string direction;
  if (flags & PARAMFLAG_FIN) direction = "in";
  // The separator depends on what came before: FOUT alone gives "out", while FIN with FOUT gives
  // "in, out", as for the ppos parameter of ReadMacroString.
  if (flags & PARAMFLAG_FOUT) direction += direction.empty() ? "out" : ", out";
  // The leading comma relies on "out" being there already, which holds for the retval parameters
  // in the table: FOUT with FRETVAL gives "out, retval".
  if (flags & PARAMFLAG_FRETVAL) direction += ", retval";
  return direction + " " + TypeText(info, param.tdesc);
}

// The place of an interface's first own member in its member table.
int FirstSlot(const wchar_t* iface) {
  // Held as a std::wstring so that == compares characters; two wchar_t pointers would be compared
  // by address.
  std::wstring name = iface;
  // IUnknown takes slots 0 to 2 and the four IDispatch methods take 3 to 6, so the first own
  // member lands in slot 7.
  if (name == L"IProgSink" || name == L"IAppSink") return 7;  // after IDispatch
  // The three IUnknown methods plus the ten members of IController make 13. Adding a member to
  // IController would move this number as well as the rows of the table.
  if (name == L"IController2") return 13;                      // after IController
  return 3;                                                    // after IUnknown
}

// Turns the name in a table row into the IID that the type library is searched by. An interface
// new to kMembers needs an entry here too.
IID IidOf(const wchar_t* iface) {
  // Pointers to the IID constants are stored, so the table holds no copies, and being static it is
  // built on the first call and then reused.
  static const std::pair<const wchar_t*, const IID*> ids[] = {
      {L"IDefaults", &IID_IDefaults},       {L"IController", &IID_IController}, {L"IController2", &IID_IController2},
      {L"IInteractive", &IID_IInteractive}, {L"IGenerate", &IID_IGenerate},     {L"IGenerate2", &IID_IGenerate2},
      {L"IMakeCtrlr", &IID_IMakeCtrlr},     {L"IProgSink", &IID_IProgSink},     {L"IFocas", &IID_IFocas},
      {L"IInterfac", &IID_IInterfac},       {L"ITcpClient", &IID_ITcpClient},   {L"ICncAutomation", &IID_ICncAutomation},
      {L"IAppSink", &IID_IAppSink}};
  // The stored name is widened into a std::wstring for the same reason as in FirstSlot: the
  // comparison has to be by content.
  for (const auto& [name, iid] : ids)
    if (std::wstring(name) == iface) return *iid;
  // A name without an entry gives IID_NULL, for which the library has no type. VtableInfo then
  // returns null and the caller's ASSERT_NE reports the interface as missing.
  return IID_NULL;
}

// Holds the library open for the length of one test. The tests read what the system finds in the
// registry, so the library has to be registered on the machine before they run.
class RegisteredTypeLibrary : public ComClient {
 protected:
  void SetUp() override {
    // The base fixture is set up before the library is loaded, and TearDown undoes the two in the
    // opposite order.
    ComClient::SetUp();
    // Asks for version 1.0 by library id, not by file path, so a missing registration fails here.
    // A fatal failure in SetUp makes the test framework skip the test body, and the tests can
    // therefore use library_ without checking it.
    ASSERT_EQ(LoadRegTypeLib(LIBID_KOLVANELib, 1, 0, LOCALE_NEUTRAL, &library_), S_OK);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when library_ is still null. The reference is given
    // back before the base fixture is torn down.
    if (library_) library_->Release();
    ComClient::TearDown();
  }
  // The member table view of an interface (for the dual one, its interface half).
  ITypeInfo* VtableInfo(REFIID iid) {
    // The caller owns the returned reference and must release it. Null means that the lookup
    // failed, so callers check before using it.
    ITypeInfo* info = nullptr;
    if (FAILED(library_->GetTypeInfoOfGuid(iid, &info))) return nullptr;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // For a dual interface the lookup by GUID gives the dispatch view. The kind is copied out
    // because attr may not be read after ReleaseTypeAttr.
    bool dispatch = attr->typekind == TKIND_DISPATCH;
    info->ReleaseTypeAttr(attr);
    // A plain interface is already the view wanted, and the reference from the lookup passes
    // straight to the caller.
    if (!dispatch) return info;
    HREFTYPE ref;
    ITypeInfo* vtable = nullptr;
    // Index -1 is the special value by which a dual interface's dispatch view leads to its other
    // half. If either call fails, vtable stays null and that is returned.
    if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref))) info->GetRefTypeInfo(ref, &vtable);
    // The dispatch view has served its purpose. The interface half is a separate reference, so
    // releasing this one leaves the returned pointer valid.
    info->Release();
    return vtable;
  }
  // Owned by the fixture from a successful LoadRegTypeLib until TearDown; tests borrow it and do
  // not release it.
  ITypeLib* library_ = nullptr;
};

TEST_F(RegisteredTypeLibrary, IdentityVersionAndHelpString) {
  TLIBATTR* attr = nullptr;
  // Fatal, because the checks below read through attr. The record belongs to the library and goes
  // back through ReleaseTLibAttr.
  ASSERT_EQ(library_->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, LIBID_KOLVANELib);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  // Expects the library built for 64-bit Windows; a 32-bit one would report SYS_WIN32 and fail
  // here.
  EXPECT_EQ(attr->syskind, SYS_WIN64);
  library_->ReleaseTLibAttr(attr);
  BSTR name = nullptr, help = nullptr;
  // Index -1 asks for the documentation of the library itself rather than of one of its types.
  // Both strings are handed over to the caller, who frees them.
  ASSERT_EQ(library_->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"KOLVANELib");
  EXPECT_STREQ(help, L"Kolvane 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(help);
}

// Walks kMembers once, keeping the type info of the current interface open across its rows. Extra
// members are caught by finish, missing ones by GetFuncDesc failing for an index past the end.
TEST_F(RegisteredTypeLibrary, EveryInterfaceHasItsMembersInOrder) {
  std::wstring current;
  ITypeInfo* info = nullptr;
  // Counts the rows checked so far in the current interface, and so serves as function index, slot
  // offset and, at the end of the group, expected member count.
  UINT index = 0;
  // Closes the current interface. It runs at each change of interface and once after the loop; on
  // the first change nothing is open yet, so the null check returns at once.
  auto finish = [&] {
    if (info == nullptr) return;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // cFuncs counts an interface's own members without inherited ones. IMakeCtrlr has two rows, so
    // index is 2 here, and a third method in the library would make cFuncs 3 and fail.
    EXPECT_EQ(attr->cFuncs, index) << Narrow(current) << " has members beyond those expected";
    info->ReleaseTypeAttr(attr);
    info->Release();
    // Cleared so that a second call to finish cannot release the same reference again.
    info = nullptr;
  };
  for (const MemberCase& m : kMembers) {
    if (current != m.iface) {
      // The old interface is closed before current and index are overwritten, because finish reads
      // both: one for its message, the other for its count.
      finish();
      current = m.iface;
      index = 0;
      // The member table view is needed even for the dual IProgSink, since the slots and raw
      // HRESULT signatures checked below belong to that half.
      info = VtableInfo(IidOf(m.iface));
      ASSERT_NE(info, nullptr) << Narrow(current) << " is missing from the type library";
    }
    // Adds the member's name to each failure in this pass; without it the messages would give
    // values but not say which of the rows they belong to.
    SCOPED_TRACE(Narrow(current) + "::" + Narrow(m.names[0]));
    FUNCDESC* f = nullptr;
    // Looking up by position rather than by id is what makes this a test of order. It is fatal
    // because f is read right after.
    ASSERT_EQ(info->GetFuncDesc(index, &f), S_OK);
    EXPECT_EQ(f->memid, m.id);
    EXPECT_EQ(f->invkind, m.kind);
    // In the member table view each method returns HRESULT and its retval is an ordinary last
    // parameter. The dispatch view would show the retval as the return type instead, and the
    // parameter counts would differ.
    EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_HRESULT);
    // Fatal, since the loop below uses cParams to index m.params, and a longer list in the library
    // would read past the end of the vector.
    ASSERT_EQ(f->cParams, static_cast<SHORT>(m.params.size()));
    for (SHORT i = 0; i < f->cParams; ++i)
      EXPECT_EQ(ParamText(info, f->lprgelemdescParam[i]), m.params[static_cast<size_t>(i)]) << "parameter " << i;
    // oVft is a byte offset, so it is divided by the pointer size to get a slot. ClearIndex is the
    // second row of IController2: 13 + 1 = 14, which with 8-byte pointers is offset 112. The cast
    // keeps the division signed like the other side.
    EXPECT_EQ(f->oVft / static_cast<SHORT>(sizeof(void*)), FirstSlot(m.iface) + static_cast<int>(index));
    // Sixteen places are enough: the longest rows, such as Measure of IGenerate, have the member's
    // name and eleven parameters, twelve in all.
    BSTR names[16] = {};
    UINT count = 0;
    // The lookup is by member id and not by index, so the getter and setter of one property get
    // the same answer.
    EXPECT_EQ(info->GetNames(f->memid, names, 16, &count), S_OK);
    // A property's getter and setter share the member id; GetNames answers for the
    // getter, so a setter's own parameter name is not compared.
    if (m.kind != INVOKE_PROPERTYPUT) {
      EXPECT_EQ(count, m.names.size());
      // Both limits are needed because the count check above does not stop the test; on a mismatch
      // the names present on both sides are still compared.
      for (UINT i = 0; i < count && i < m.names.size(); ++i) EXPECT_STREQ(names[i], m.names[i]) << "name " << i;
    } else {
      EXPECT_GE(count, 1u);
      // The check above is not fatal either, so this keeps an empty answer from being compared as
      // if it held a name.
      if (count >= 1) {
        EXPECT_STREQ(names[0], m.names[0]);
      }
    }
    // GetNames hands over ownership of the strings it filled in, and exactly count of them are
    // set.
    for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
    // The descriptor goes back to the type info it came from, so this has to happen before finish
    // releases info.
    info->ReleaseFuncDesc(f);
    ++index;
  }
  // No later row triggers the close of the last interface, so without this call IAppSink would
  // miss its member count check and its release.
  finish();
}

TEST_F(RegisteredTypeLibrary, InterfaceKindsAndFlags) {
  struct Case {
    // A pointer to the IID constant, dereferenced for each lookup.
    const IID* iid;
    bool vtableView;  // the member table half of a dual interface
    TYPEKIND kind;
    WORD flags;   // that must be set
    WORD absent;  // that must not be set
  };
  // FDUAL is 0x40 and FDISPATCHABLE is 0x1000, so dual is 0x1040; FOLEAUTOMATION adds 0x100, which
  // makes automation 0x1140.
  const WORD dual = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE;
  const WORD automation = dual | TYPEFLAG_FOLEAUTOMATION;
  // IProgSink appears twice because its two halves differ in kind and flags. IAppSink is
  // dispatchable without being dual: it is a plain interface derived from IDispatch, which is why
  // its members start at slot 7 though VtableInfo has no conversion to do for it.
  const Case cases[] = {
      {&IID_IDefaults, false, TKIND_INTERFACE, 0, automation},
      {&IID_IController2, false, TKIND_INTERFACE, 0, automation},
      {&IID_IInterfac, false, TKIND_INTERFACE, 0, automation},
      {&IID_IProgSink, false, TKIND_DISPATCH, dual, 0},
      {&IID_IProgSink, true, TKIND_INTERFACE, automation, 0},
      {&IID_IAppSink, false, TKIND_INTERFACE, TYPEFLAG_FDISPATCHABLE, TYPEFLAG_FDUAL},
  };
  for (const Case& c : cases) {
    // The suffix tells the two IProgSink cases apart, since their GUID is the same.
    SCOPED_TRACE(Narrow(GuidText(*c.iid)) + (c.vtableView ? " member table" : ""));
    ITypeInfo* info = nullptr;
    // VtableInfo cannot serve both branches: it would replace the dispatch view of IProgSink by
    // its interface half, and the TKIND_DISPATCH case could not be checked.
    if (c.vtableView)
      info = VtableInfo(*c.iid);
    else
      library_->GetTypeInfoOfGuid(*c.iid, &info);
    // Covers both branches, as a failed lookup leaves info null in either.
    ASSERT_NE(info, nullptr);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, c.kind);
    // Comparing the masked value with the whole mask requires each bit in it. For dual, flags of
    // 0x0040 give 0x0040 against 0x1040 and fail. A mask of 0 passes whatever is set.
    EXPECT_EQ(attr->wTypeFlags & c.flags, c.flags) << std::hex << attr->wTypeFlags;
    // Here a single forbidden bit is enough to fail, since the masked value must be 0.
    EXPECT_EQ(attr->wTypeFlags & c.absent, 0) << std::hex << attr->wTypeFlags;
    info->ReleaseTypeAttr(attr);
    info->Release();
  }
  // IController2 derives from IController.
  ITypeInfo* derived = VtableInfo(IID_IController2);
  // The inheritance checked from here on is what the starting slot 13 in FirstSlot rests on.
  ASSERT_NE(derived, nullptr);
  HREFTYPE ref;
  ITypeInfo* base = nullptr;
  // For an interface, implemented type 0 is the one it derives from. The reference is resolved
  // through derived, the type info that issued it.
  ASSERT_EQ(derived->GetRefTypeOfImplType(0, &ref), S_OK);
  ASSERT_EQ(derived->GetRefTypeInfo(ref, &base), S_OK);
  TYPEATTR* attr = nullptr;
  base->GetTypeAttr(&attr);
  // The base is identified by GUID and not by name, so a different interface with the same name
  // would not pass.
  EXPECT_EQ(attr->guid, IID_IController);
  base->ReleaseTypeAttr(attr);
  base->Release();
  derived->Release();
}

TEST_F(RegisteredTypeLibrary, EveryClassListsItsInterfacesDefaultFirst) {
  struct Case {
    const CLSID* clsid;
    const wchar_t* name;
    // In the order the class lists them; the first is expected to be the default.
    std::vector<IID> interfaces;
  };
  // Shared by eight of the classes below, so a change to this list changes what is expected of all
  // eight.
  const std::vector<IID> focas = {IID_IFocas, IID_IInterfac};
  const Case cases[] = {
      {&CLSID_Generic, L"Generic",
       {IID_IDefaults, IID_IController, IID_IController2, IID_IInteractive, IID_IGenerate, IID_IGenerate2}},
      {&CLSID_MakeCtrlr, L"MakeCtrlr", {IID_IMakeCtrlr}},
      {&CLSID_ProgSink, L"ProgSink", {IID_IProgSink, IID_IPartProgramEvents}},
      {&CLSID_Focas, L"Focas", focas},
      {&CLSID_Focas15, L"Focas15", focas},
      {&CLSID_Focas16, L"Focas16", focas},
      {&CLSID_Focas15i, L"Focas15i", focas},
      {&CLSID_Focas15ie, L"Focas15ie", focas},
      {&CLSID_Focas30ie, L"Focas30ie", focas},
      {&CLSID_Focas30i, L"Focas30i", focas},
      {&CLSID_FocasTest, L"FocasTest", focas},
      {&CLSID_SiemensTcpClient, L"SiemensTcpClient", {IID_ITcpClient, IID_IInterfac, IID_IInteractive, IID_ICncAutomation}},
      {&CLSID_AppSink, L"AppSink", {IID_IAppSink, IID_IAppObjectEvents}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    ITypeInfo* info = nullptr;
    // A class is found by its CLSID in the same way as an interface by its IID.
    ASSERT_EQ(library_->GetTypeInfoOfGuid(*c.clsid, &info), S_OK);
    BSTR name = nullptr, help = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
    EXPECT_STREQ(name, c.name);
    // A class without a help string leaves help null, and a std::wstring may not be built from
    // null, so it is read as empty and fails against, say, "Generic Class".
    EXPECT_EQ(std::wstring(help ? help : L""), std::wstring(c.name) + L" Class");
    SysFreeString(name);
    SysFreeString(help);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    // Fatal because the loop runs over the expected list: with fewer entries in the library, its
    // later indexes would not exist.
    ASSERT_EQ(attr->cImplTypes, c.interfaces.size());
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < c.interfaces.size(); ++i) {
      HREFTYPE ref;
      ITypeInfo* listed = nullptr;
      // A class names its interfaces by reference, so each takes two steps: the index gives a
      // handle, and the handle gives the type info to release at the end of the pass.
      ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
      ASSERT_EQ(info->GetRefTypeInfo(ref, &listed), S_OK);
      TYPEATTR* listedAttr = nullptr;
      listed->GetTypeAttr(&listedAttr);
      // The two halves of a dual interface share one GUID, so IProgSink can be compared here
      // without going through VtableInfo.
      EXPECT_EQ(listedAttr->guid, c.interfaces[i]) << "interface " << i;
      listed->ReleaseTypeAttr(listedAttr);
      listed->Release();
      INT flags = 0;
      info->GetImplTypeFlags(i, &flags);
      // Checks both directions: the first interface must carry the default flag and the later ones
      // must not. Other flags on the entry are not looked at.
      EXPECT_EQ((flags & IMPLTYPEFLAG_FDEFAULT) != 0, i == 0) << "interface " << i;
    }
    info->Release();
  }
}

}  // namespace
