// Kolvane public header: every interface of the type library KOLVANELib ("Kolvane
// 1.0 Type Library"), with its identifier, its members in declared order (a property
// getter before its setter) and the parameter types of the binary interface. A host
// calls the library through these exactly as Windows hosts call the COM objects.
//
// Parameters typed LONG* that carry a machine definition record (SetMachineDef,
// SetControllerClass, GetMachineDef, GetController) are in-process addresses of the
// library's own record; a host that keeps its machines in the settings file uses
// GetControllerById instead.
#pragma once

#include "com.h"

// Type library identity.
inline constexpr GUID LIBID_KOLVANELib = {0x76B1FD49, 0x1C69, 0x443D, {0xBD, 0x18, 0x01, 0x07, 0xE3, 0x23, 0xA6, 0xF3}};

// An interface identifier is part of the binary contract: QueryInterface compares all 16 bytes, so
// changing one digit makes a host that was built earlier get E_NOINTERFACE. Being inline
// constexpr, each constant can be included in several source files and still be one object.
inline constexpr IID IID_IDefaults = {0xF117B6CB, 0x31E5, 0x4F5A, {0xB3, 0x3E, 0xA6, 0x97, 0xE0, 0x00, 0x16, 0xA5}};
inline constexpr IID IID_IController = {0x2C239789, 0x7F52, 0x4243, {0xBF, 0x18, 0x03, 0xFF, 0x77, 0x65, 0xEA, 0x0D}};
// A derived interface has an identifier of its own. IID_IController does not match it through
// inheritance, so an object that implements IController2 has to answer to both identifiers in
// QueryInterface.
inline constexpr IID IID_IController2 = {0xC33082CC, 0xBF9D, 0x41D1, {0xAA, 0xC7, 0x7C, 0xCF, 0xF3, 0xA9, 0xD0, 0x28}};
inline constexpr IID IID_IInteractive = {0xD2ADF89D, 0x1FAD, 0x4647, {0xA5, 0xD6, 0xD5, 0xC5, 0xB7, 0x1E, 0x3C, 0xDC}};
inline constexpr IID IID_IGenerate = {0xCFFAC5E9, 0x6059, 0x4FBC, {0x99, 0xC8, 0x9B, 0xD0, 0x9A, 0x33, 0xC0, 0xFD}};
inline constexpr IID IID_IGenerate2 = {0x6E2EEAD8, 0x3544, 0x4A4E, {0x87, 0x85, 0xBB, 0xB8, 0xAB, 0x1C, 0x3B, 0x63}};
inline constexpr IID IID_IMakeCtrlr = {0x34EDD2A3, 0x257E, 0x488F, {0x97, 0x0B, 0xE3, 0xAF, 0xD2, 0x33, 0x1B, 0xE4}};
inline constexpr IID IID_IProgSink = {0x36E6AE00, 0x5762, 0x4798, {0x91, 0xB3, 0x1E, 0xE5, 0xE2, 0xEB, 0x1F, 0x77}};
inline constexpr IID IID_IFocas = {0xA63839C2, 0x5E07, 0x42EF, {0xA0, 0xA5, 0xB9, 0xFC, 0x83, 0x7B, 0x25, 0xB5}};
inline constexpr IID IID_IInterfac = {0x39C1B211, 0x8810, 0x460D, {0x8C, 0xA9, 0x70, 0xD9, 0x56, 0x76, 0xDF, 0x7D}};
inline constexpr IID IID_ITcpClient = {0xC871F1A1, 0x5AA6, 0x46C3, {0xA4, 0x93, 0x0D, 0x57, 0xD9, 0x5A, 0xA1, 0x42}};
inline constexpr IID IID_ICncAutomation = {0xEA2192BA, 0x89C4, 0x4F18, {0x91, 0xEF, 0x48, 0xEE, 0xB8, 0xBA, 0xB1, 0xF2}};
inline constexpr IID IID_IAppSink = {0xCE321700, 0xAFA8, 0x422E, {0xA1, 0x03, 0x7C, 0x91, 0x00, 0x3C, 0xEF, 0x8F}};
// Host interfaces imported from the host's type library.
inline constexpr IID IID_IPartProgramEvents = {0x4725089D, 0xC54A, 0x11D3, {0x91, 0xB5, 0x00, 0xC0, 0x4F, 0x79, 0x63, 0x27}};
// Differs from IID_IPartProgramEvents in Data1, Data2 and one byte of Data4; the rest is equal, so
// a comparison has to cover the whole GUID.
inline constexpr IID IID_IAppObjectEvents = {0xBB208E07, 0xC78F, 0x11D3, {0x91, 0xB7, 0x00, 0xC0, 0x4F, 0x79, 0x63, 0x27}};

// The order of the members fixes their places in the virtual table, after the three of IUnknown.
// Inserting, removing or reordering one shifts the ones behind it, and a host built against the
// old order then calls the wrong function without any error from the compiler or the loader.
struct IDefaults : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE DefaultProbeRadiusAddress(INT* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultProtectedBCMoveXYZ(BSTR* pMove) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultWorkOffsetString(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultInchMMTest(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultEnableProbe(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultDisableProbe(BSTR* pResult) = 0;
  // Takes the tool number as an INT, while IInteractive::UpdateToolOffset takes it as text.
  // offsettype, wear and geom are INTs too, so swapped arguments still compile.
  virtual HRESULT STDMETHODCALLTYPE DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultLoadProbe(INT toolNumber, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultProgramSetup(BSTR* pResult) = 0;
  // prgid stays the caller's string, whereas the string stored through pResult is a new one that
  // the caller frees with SysFreeString. The same split holds for the other members that take a
  // BSTR and return one.
  virtual HRESULT STDMETHODCALLTYPE DefaultProgId(BSTR prgid, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultMoveRotary(INT axisID, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTP(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultEndProgram(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultExecuteEnd(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultWorkOffset(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultUnprotectedBCMoveXYZ(BSTR* pMove) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultCWCircularBCMoveXYZ(BSTR* pMove) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultCCWCircularBCMoveXYZ(BSTR* pMove) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultPlaneXY(BSTR* setting) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultPlaneXZ(BSTR* setting) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultPlaneYZ(BSTR* setting) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultWorkOffsetName(BSTR wofn, BSTR* pResult) = 0;
  // The three results have different types: the macro and the address are UINT, but the expected
  // value is a double, so the variables behind the pointers must match exactly in size.
  virtual HRESULT STDMETHODCALLTYPE DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected, UINT* pUnitsAddress) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTPXY(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultMeasurePointBCTPZ(BSTR* pResult) = 0;
  // The low end comes first here, unlike the high, low order of the IGenerate members. Both are
  // LONG pointers, so a mix-up compiles.
  virtual HRESULT STDMETHODCALLTYPE DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultInterfaceConnection(BSTR* pConnect) = 0;
  // Four results in the order length wear, length geometry, radius wear, radius geometry. All are
  // UINT pointers, so the order is the one thing that tells them apart.
  virtual HRESULT STDMETHODCALLTYPE DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo, UINT* pRadWear, UINT* pRadGeo) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultProgramFinish(BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DefaultTempComp(BSTR temper, BSTR* pResult) = 0;
};

// Ten members follow the three of IUnknown. IController2 continues the same table, so a member
// added here would also move each of its entries.
struct IController : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetMachineDef(LONG* newVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetControllerClass(LONG* newVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetChannel(LONG* newVal) = 0;
  // Not the getter of put_MacroType: the names differ (plural and singular), so a value read here
  // need not be what was last put there.
  virtual HRESULT STDMETHODCALLTYPE get_MacroTypes(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MacroType(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProbingAxes(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowedChannelTypes(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelTypes(LONG ControllerType, LONG* pChannelTypes) = 0;
  // The extra level of indirection is needed because the result is an address: a LONG has 32 bits
  // and could not hold a 64-bit pointer. The caller passes the address of its own LONG* variable.
  virtual HRESULT STDMETHODCALLTYPE GetMachineDef(LONG** ppMachine) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetControllerClass(LONG* machineClass) = 0;
};

// Extends IController by inheritance, so one IController2 pointer also serves for the base
// members. Its first new entry, GetAxesMap, is the fourteenth of the table: three from IUnknown
// and ten from IController come before it.
struct IController2 : IController {
  // cAxes is the one length that travels with pAxes, so the caller's array needs room for at least
  // that many SHORT elements.
  virtual HRESULT STDMETHODCALLTYPE GetAxesMap(SHORT cAxes, SHORT* pAxes) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearIndex() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RunningInterfac(ULONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RunningInterfac(ULONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InteractiveUpdateStatus(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_InteractiveUpdateStatus(LONG value) = 0;
};

struct IInteractive : IUnknown {
  // The six numbers run z, y, x, first the r group and then the d group, the reverse of the x, y,
  // z order of IGenerate::MoveTo. All are doubles, so a call in the usual order compiles and
  // exchanges the x and z values.
  virtual HRESULT STDMETHODCALLTYPE UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx, double dz, double dy, double dx) = 0;
  // dd comes before dl, and both are doubles; the compiler cannot catch an exchange.
  virtual HRESULT STDMETHODCALLTYPE UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd, double dl) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteCncVar(INT index, double val) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadCncVar(INT index, double* pVar) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LiveUpdate(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_LiveUpdate(LONG value) = 0;
};

// Most members hand back their text through the last parameter and report failure in the HRESULT,
// so a caller checks the HRESULT before it uses or frees the string.
struct IGenerate : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Comment(BSTR Comment, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE Evaluate(LONG high, LONG low, BSTR* pResult) = 0;
  // ConvertLineTerminator in generation/template_expansion.h holds the conversion rule: CR LF
  // stays with setting 1, becomes CR with 2 and LF with any other value. "M5\r\n" with setting 2
  // gives "M5\r", and a text without a line end gets none.
  virtual HRESULT STDMETHODCALLTYPE UpdateLineTerminator(BSTR line, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProgramName(BSTR progname, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProgramNumber(INT macronum, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProbeRadiusID(BSTR prbfile, BSTR tipfile, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE AlignmentID(INT high, INT low, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProgramHeader(BSTR nc_progname, BSTR Comment, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE Synchronize(BSTR* pResult) = 0;
  // One count covers all three arrays: pStart, pCenter and pEnd must each hold cAxes doubles.
  virtual HRESULT STDMETHODCALLTYPE CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir, double speed, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveWrist(double a, double b, BSTR* pbstr) = 0;
  // WorkOffsetIndex in generation/work_offset.cpp shows how a designation is numbered: "G54.1 P2"
  // has index 7, for which WorkOffsetBase gives 20 * (7 + 344) = 7020 and WorkOffsetFirstVariable
  // 7021. An unrecognised text gets index 0, the same as "G54", so the index alone does not reveal
  // a mistyped designation.
  virtual HRESULT STDMETHODCALLTYPE WorkOffsetAddresses(BSTR WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa, LONG* wb, LONG* wc) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLocalVariable(LONG varnum, double varval, BSTR* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IncrLocalVariable(LONG varnum, BSTR* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitLocalVariableZero(LONG varnum, BSTR* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IncludeUtilMacros(LONG newVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE DropIsNeeded(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE PointReturnType(INT* pVal) = 0;
  // MoveValues carries x, y, z and speed, and isProtected has no token. In millimetre formats the
  // template "X%xF%f" with x = 12.5 and speed = 1000 expands to "X12.500F1000.0".
  virtual HRESULT STDMETHODCALLTYPE MoveTo(double x, double y, double z, double speed, LONG isProtected, BSTR* pResult) = 0;
  // Of these inputs, retract and measType have no field in MeasureValues, so a measurement
  // template cannot show them through a token; prehit has one.
  virtual HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE MakeProbingMacros(BSTR macroBase, BSTR settingsBase, BSTR outPath, BSTR LoadProbeStr, BSTR EnableProbeStr, BSTR DisableProbeStr) = 0;
  virtual HRESULT STDMETHODCALLTYPE MeasureIntoPartNeeded(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE PromptTraceField(BSTR prompt, LONG high, LONG low, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveTable(double a, double f, BSTR* pbstr) = 0;
  // Adds a table number to the parameters of MoveTable. NormaliseRotaryAngle takes a table number
  // as well: 0 uses the W limits and any other value the V limits. With limits of 0 to 360, -90
  // becomes 270 and 450 becomes 90.
  virtual HRESULT STDMETHODCALLTYPE MoveTables(double a, double f, INT t, BSTR* pbstr) = 0;
};

// Derives from IUnknown and not from IGenerate, unlike the pair IController and IController2. A
// pointer to this interface cannot call MoveTo or Measure; the caller asks for IGenerate with
// QueryInterface.
struct IGenerate2 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_LoadProbeString(BSTR* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ProgramStartString(BSTR* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EnableProbeString(BSTR* pVal) = 0;
  // Same parameters as IGenerate::Measure. Its edge template adds 40 to the macro base and that of
  // MeasureEdge adds 41, so with a base of 9000 they start with "G65P9040" and "G65P9041".
  virtual HRESULT STDMETHODCALLTYPE MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed, double prehit, double retract, INT measType, BSTR* pResult) = 0;
};

// Both members return an IDefaults pointer. The other controller interfaces do not derive from it,
// so they are reached with QueryInterface and not with a cast. By the COM rules the returned
// pointer carries a reference that the caller releases.
struct IMakeCtrlr : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetController(LONG* pD, IDefaults** ppUnk) = 0;
  // ID is a plain number passed by value, while pD of GetController is an address that must be
  // valid in this process.
  virtual HRESULT STDMETHODCALLTYPE GetControllerById(LONG ID, IDefaults** ppUnk) = 0;
};

// Derives from IDispatch, so seven inherited entries come before put_PartProgram, and a caller can
// use either the table or Invoke.
struct IProgSink : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE put_PartProgram(IDispatch* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;
  // Takes an IUnknown, so more specific calls need a QueryInterface first. By the COM rules, an
  // object that keeps the pointer after the call takes its own reference with AddRef.
  virtual HRESULT STDMETHODCALLTYPE put_ParentMachine(IUnknown* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EventStatus(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EventStatus(LONG value) = 0;
};

struct IFocas : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatInfo(BSTR* pbstr) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadMacroString(SHORT* ppos, BSTR* pbstr) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadMacroVariable(INT varnum, INT* pVar) = 0;
  // A FOCAS macro value is an integer with a count of decimal places: 12345 with 3 stands for
  // 12.345. DoubleToFanuc and StringToFanuc give their results as the same pair.
  virtual HRESULT STDMETHODCALLTYPE FanucToDouble(LONG mcr_val, SHORT dec_val, double* pDblVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE StringToFanuc(BSTR instring, LONG* pmcr_val, SHORT* pdec_val) = 0;
  // macNumber is a SHORT, although ReadMacroVariable takes an INT. A variable number above 32767
  // does not fit and changes value when it is narrowed.
  virtual HRESULT STDMETHODCALLTYPE ReadMacroVariableDbl(SHORT macNumber, double* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteMacroVariable(SHORT macNumber, INT val) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteMacroVariableDbl(SHORT macNumber, double dval) = 0;
  virtual HRESULT STDMETHODCALLTYPE StartDownload(SHORT* pStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndDownload(SHORT* pStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteDownloadLine(BSTR line, INT* pcount) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ConnectStatus(LONG* pVal) = 0;
};

// The values cross as plain numbers, without units or axis names, so their meaning rests on
// parameter order alone.
struct IInterfac : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetBaseAddresses(BSTR Program, BSTR Macro, BSTR PersistedMacro) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAxesMap(SHORT cAxes, SHORT* pAxes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(BSTR ProbeBitString, INT* pVal) = 0;
  // Writes its answer through pSeated although the type library marks it as input.
  virtual HRESULT STDMETHODCALLTYPE CheckProbeSeated(BSTR ProbeBitString, LONG* pSeated) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetCnc() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMoveSpeed(double speed) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTouchSpeed(double TouchSpeed) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(double x, double y, double z) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveRotaryTable(INT axisID, double angle1, INT direction) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRotarySpeed(double AngularSpeed) = 0;
  virtual HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRotaryTablePosition(SHORT axisID, double* Angle) = 0;
  virtual HRESULT STDMETHODCALLTYPE StopProbe() = 0;
  // Nine doubles in the order x, y, z, a, b, c, u, v, w, the same as in GetPosition, so one set of
  // nine variables can serve both calls.
  virtual HRESULT STDMETHODCALLTYPE GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C, double* U, double* V, double* W) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetHitFlag() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLastProbingVector(double* I, double* J, double* K) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC, double* pU, double* pV, double* pW) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReqPosition() = 0;
  virtual HRESULT STDMETHODCALLTYPE ExitMonitor() = 0;
  virtual HRESULT STDMETHODCALLTYPE InitializeData(LONG start, LONG end) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Opcodei(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Opcodei(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LastOp(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_LastOp(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CmdStatus(LONG* pVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CmdStatus(LONG value) = 0;
};

struct ITcpClient : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
  // Hand out the address of an in-process message record.
  virtual HRESULT STDMETHODCALLTYPE GetResponse(LONG** ppMsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCommand(LONG** ppMsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ConnectStatus(LONG* pVal) = 0;
};

// Has setters and no getters: the caller reports values to the object and cannot read them back
// through this interface.
struct ICncAutomation : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE put_ProgramState(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Error(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Result(LONG value) = 0;
};

struct IAppSink : IDispatch {
  // IAppObjectEvents is the name of the parameter here, not its type; the interface of that name
  // is declared further down. The argument arrives as an IUnknown, so event members need a
  // QueryInterface first.
  virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown* IAppObjectEvents) = 0;
  virtual HRESULT STDMETHODCALLTYPE CancelExecution() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TerminationStatus(LONG* pVal) = 0;
};

// The host's event interfaces: dispatch interfaces whose members belong to the host.
struct IPartProgramEvents : IDispatch {};
// Adds no entries to those of IDispatch. The event members have no place in the table and are
// reached through Invoke by their DISPID.
struct IAppObjectEvents : IDispatch {};

