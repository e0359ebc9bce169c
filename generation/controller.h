// CController: the base of every controller dialect. It holds the attached machine
// definition record (not owned), the live-update channel (owned) and a little
// generation state, and answers every operation in the FANUC-style macro dialect.
//
// The virtual operations below are the seam between the Generic COM facade and the
// dialects; their order is fixed (the destructor first, WorkOffsetVariable last) and a
// dialect overrides single operations and inherits the rest. Each operation takes the
// arguments of the interface method of the same name, in the same order: input text
// as std::u16string_view (a null BSTR is empty), record and host-channel parameters
// as LONG*, outputs as pointers (a null output gives E_POINTER). String results are
// newly allocated BSTRs that the caller frees.
//
// Operations that read the record return E_POINTER while none is attached.
//
// The controller's state is private: dialects read it through the accessors and
// change it through the protected attach steps and helpers, which are what the
// dialects share instead of copies of base code. CController also implements
// interactive::ChannelOwner, the four queries its channel makes of it; they are
// not operations of the order above (in the virtual table they come before it,
// which keeps the 76 operations together and in their order).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "generation/circular_move.h"
#include "generation/precision_rule.h"
#include "generation/support_macros.h"
#include "generation/template_expansion.h"
#include "interactive/channel_owner.h"
#include "machines/machine_codes.h"
#include "machines/machine_definition.h"
#include "platform/com.h"

namespace kolvane::interactive {
class CInteractive;
}

namespace kolvane::generation {

// The nine axes of the axes map, in axis-number order X Y Z U V W A B C.
using machines::kAxisCount;

// The macro families that the base dialect's answers branch on.
using machines::kMacroFamilyFixed9810;
using machines::kMacroFamilyFixed9870;
using machines::kMacroFamilyMacroBase;
using machines::kMacroFamilyMacroStart;
using machines::kMacroFamilyRetractRadius;

class CController : public interactive::ChannelOwner {
 public:
  CController();
  // 0: deletes the channel; the record is not freed.
  virtual ~CController();
  CController(const CController&) = delete;
  CController& operator=(const CController&) = delete;

  // ---- Default operations (1 to 32) ----
  virtual HRESULT DefaultPlaneYZ(BSTR* setting);                                      // 1
  virtual HRESULT DefaultPlaneXZ(BSTR* setting);                                      // 2
  virtual HRESULT DefaultPlaneXY(BSTR* setting);                                      // 3
  virtual HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz);            // 4
  virtual HRESULT DefaultEndProgram(BSTR* pResult);                                   // 5
  virtual HRESULT DefaultExecuteEnd(BSTR* pResult);                                   // 6
  virtual HRESULT DefaultMeasurePointBCTP(BSTR* pResult);                             // 7
  virtual HRESULT DefaultMeasurePointBCTPXY(BSTR* pResult);                           // 8
  virtual HRESULT DefaultMeasurePointBCTPZ(BSTR* pResult);                            // 9
  virtual HRESULT DefaultMoveRotary(INT axisID, BSTR* pResult);                       // 10
  virtual HRESULT DefaultProgId(std::u16string_view prgid, BSTR* pResult);            // 11
  virtual HRESULT DefaultProgramSetup(BSTR* pResult);                                 // 12
  virtual HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult);                    // 13
  virtual HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom,
                                    BSTR* pResult);                                   // 14
  virtual HRESULT DefaultDisableProbe(BSTR* pResult);                                 // 15
  virtual HRESULT DefaultEnableProbe(BSTR* pResult);                                  // 16
  // E_FAIL (no text) when UnitsMacro or UnitsAddress is below 1.
  virtual HRESULT DefaultInchMMTest(BSTR* pResult);                                   // 17
  virtual HRESULT DefaultWorkOffsetString(BSTR* pResult);                             // 18
  virtual HRESULT DefaultWorkOffsetName(std::u16string_view wofn, BSTR* pResult);     // 19
  virtual HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove);                             // 20
  virtual HRESULT DefaultProbeRadiusAddress(INT* pVal);                               // 21
  virtual HRESULT DefaultWorkOffset(BSTR* pResult);                                   // 22
  virtual HRESULT DefaultUnprotectedBCMoveXYZ(BSTR* pMove);                           // 23
  virtual HRESULT DefaultCWCircularBCMoveXYZ(BSTR* pMove);                            // 24
  virtual HRESULT DefaultCCWCircularBCMoveXYZ(BSTR* pMove);                           // 25
  virtual HRESULT DefaultUnits(LONG inchmm, UINT* pUnitsMacro, double* pUnitsExpected,
                               UINT* pUnitsAddress);                                  // 26
  virtual HRESULT DefaultVariablesAddressRange(LONG* pLow, LONG* pHigh);              // 27
  // E_FAIL (not E_POINTER) for a null output.
  virtual HRESULT DefaultInterfaceConnection(BSTR* pConnect);                         // 28
  virtual HRESULT DefaultToolCompensationAddress(INT offsettype, UINT* pLenWear, UINT* pLenGeo,
                                                 UINT* pRadWear, UINT* pRadGeo);      // 29
  // In/out digit counts; E_FAIL for a null pointer.
  virtual HRESULT DefaultPrecision(UINT* pLeftPrecision, UINT* pRightPrecision);      // 30
  virtual HRESULT DefaultProgramFinish(BSTR* pResult);                                // 31
  virtual HRESULT DefaultTempComp(std::u16string_view temper, BSTR* pResult);         // 32

  // ---- Attach and accessors (33 to 44) ----
  // Attaches the record (E_POINTER for null): AttachRecord, InstallBaseChannel,
  // SettleMacroFamily (see "The attach, in steps" below).
  virtual HRESULT SetMachineDef(LONG* newVal);                                        // 33
  virtual HRESULT SetChannel(LONG* newVal);                                           // 34
  virtual HRESULT get_MacroTypes(LONG* pVal);                                         // 35
  virtual HRESULT put_MacroType(LONG value);                                          // 36
  virtual HRESULT get_ProbingAxes(LONG* pVal);                                        // 37
  virtual HRESULT IncludeUtilMacros(LONG newVal);                                     // 38
  // S_FALSE (nothing written) unless cAxes is 9; E_POINTER without a record.
  virtual HRESULT GetAxesMap(SHORT cAxes, SHORT* pAxes);                              // 39
  virtual HRESULT put_RunningInterfac(ULONG value);                                   // 40
  virtual HRESULT get_RunningInterfac(ULONG* pVal);                                   // 41
  virtual HRESULT get_InteractiveUpdateStatus(LONG* pVal);                            // 42
  virtual HRESULT put_InteractiveUpdateStatus(LONG value);                            // 43
  virtual HRESULT ClearIndex();                                                       // 44

  // ---- Generation operations (45 to 75) ----
  virtual HRESULT ProgramHeader(std::u16string_view nc_progname, std::u16string_view comment,
                                BSTR* pResult);                                       // 45
  virtual HRESULT ProgramName(std::u16string_view progname, BSTR* pResult);           // 46
  virtual HRESULT ProgramNumber(INT macronum, BSTR* pResult);                         // 47
  virtual HRESULT Evaluate(LONG high, LONG low, BSTR* pResult);                       // 48
  virtual HRESULT AlignmentID(INT high, INT low, BSTR* pResult);                      // 49
  virtual HRESULT ProbeRadiusID(std::u16string_view prbfile, std::u16string_view tipfile,
                                BSTR* pResult);                                       // 50
  virtual HRESULT Comment(std::u16string_view comment, BSTR* pResult);                // 51
  virtual HRESULT UpdateLineTerminator(std::u16string_view line, BSTR* pResult);      // 52
  virtual HRESULT OutputStoredPointBC(LONG high, LONG low, INT index, BSTR* pResult); // 53
  // E_NOTIMPL in the base dialect (*pResult set to null).
  virtual HRESULT Synchronize(BSTR* pResult);                                         // 54
  // The arrays hold X, Y, Z (at least three doubles each; cAxes is not read).
  virtual HRESULT CircularMove(ULONG cAxes, double* pStart, double* pCenter, double* pEnd, LONG plndir,
                               double speed, BSTR* pResult);                          // 55
  virtual HRESULT MoveWrist(double a, double b, BSTR* pbstr);                         // 56
  // E_FAIL (no text) when the angle cannot be brought into the table's limits.
  virtual HRESULT MoveTable(double a, double f, BSTR* pbstr);                         // 57
  virtual HRESULT MoveTables(double a, double f, INT t, BSTR* pbstr);                 // 58
  virtual HRESULT WorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz,
                                      LONG* wa, LONG* wb, LONG* wc);                  // 59
  virtual HRESULT SetLocalVariable(LONG varnum, double varval, BSTR* pVal);           // 60
  virtual HRESULT IncrLocalVariable(LONG varnum, BSTR* pVal);                         // 61
  virtual HRESULT WaitLocalVariableZero(LONG varnum, BSTR* pVal);                     // 62
  virtual HRESULT DropIsNeeded(LONG* pVal);                                           // 63
  virtual HRESULT MeasureIntoPartNeeded(LONG* pVal);                                  // 64
  virtual HRESULT PointReturnType(INT* pVal);                                         // 65
  virtual HRESULT MoveTo(double x, double y, double z, double speed, LONG isProtected,
                         BSTR* pResult);                                              // 66
  virtual HRESULT Measure(double x, double y, double z, double dx, double dy, double dz, double speed,
                          double prehit, double retract, INT measType, BSTR* pResult); // 67
  virtual HRESULT MakeProbingMacros(std::u16string_view macroBase, std::u16string_view settingsBase,
                                    std::u16string_view outPath, std::u16string_view LoadProbeStr,
                                    std::u16string_view EnableProbeStr,
                                    std::u16string_view DisableProbeStr);             // 68
  virtual HRESULT PromptTraceField(std::u16string_view prompt, LONG high, LONG low,
                                   BSTR* pResult);                                    // 69
  virtual HRESULT get_LoadProbeString(BSTR* pVal);                                    // 70
  virtual HRESULT get_ProgramStartString(BSTR* pVal);                                 // 71
  virtual HRESULT get_EnableProbeString(BSTR* pVal);                                  // 72
  virtual HRESULT MeasureEdgeSurface(double x, double y, double z, double dx, double dy, double dz,
                                     double speed, double prehit, double retract, INT measType,
                                     BSTR* pResult);                                  // 73
  virtual HRESULT MeasureEdge(double x, double y, double z, double dx, double dy, double dz, double speed,
                              double prehit, double retract, INT measType, BSTR* pResult); // 74
  // The first controller variable (the X value) of a work offset such as "G55" or
  // "G54.1 P12"; 5221 (G54) for anything it does not recognise. No record needed.
  virtual int32_t WorkOffsetVariable(std::u16string_view workOffset);                 // 75

  // ---- Channel forwarders (not virtual) ----
  // Each calls the channel's operation of the same name and returns its result; a
  // result other than S_OK first sets InteractiveUpdateStatus to -63. Without a
  // channel they return E_FAIL (and set -63).
  HRESULT UpdateWorkOffset(std::u16string_view gcode, std::u16string_view progname, std::u16string_view file,
                           double rz, double ry, double rx, double dz, double dy, double dx);
  HRESULT UpdateToolOffset(std::u16string_view toolNumber, std::u16string_view progname,
                           std::u16string_view file, double dd, double dl);
  HRESULT WriteCncVar(int32_t index, double value);
  HRESULT ReadCncVar(int32_t index, double* value);
  HRESULT get_LiveUpdate(LONG* pVal);  // E_POINTER for a null output
  HRESULT put_LiveUpdate(LONG value);

  // ---- Accessors for the facade, the channels and the dialects ----
  machines::MachineDefinition* Record() const { return record_; }
  // 9 entries, order X Y Z U V W A B C; 1-based positions in AxesMapString, 0 absent.
  const int16_t* AxesMap() const { return axesMap_.data(); }
  const std::u16string& SerialDevice() const { return serialDevice_; }
  // The family name: the CONTROLNAME of the probing-macro scripts.
  const std::u16string& FamilyName() const { return familyName_; }
  // The family whose probing-macro scripts MakeProbingMacros runs (their folder and
  // stem, generation/probing_macros.h): the family name in its second role.
  const std::u16string& MacroScriptFamily() const { return familyName_; }
  // The macro family settled on attach (the MacroType property), one bit of the
  // supported families; RecordMacroFamily is the record's MacroType, which the host
  // may have set otherwise since (needs a record).
  int32_t SettledMacroFamily() const { return settledFamily_; }
  int32_t RecordMacroFamily() const { return record_->MacroType; }
  int32_t SupportedMacroFamilies() const { return supportedFamilies_; }
  int32_t InteractiveUpdateStatus() const { return interactiveUpdateStatus_; }
  int32_t LiveUpdate() const { return liveUpdate_; }
  LONG* HostChannel() const { return hostChannel_; }
  int32_t IncludesUtilMacros() const { return includeUtilMacros_; }
  int32_t NextLabel() const { return nextLabel_; }
  int32_t RequestIndex() const { return requestIndex_; }
  int32_t EdgeMode() const { return edgeMode_; }
  const std::u16string& EdgeSurfaceTemplate() const { return edgeSurfaceTemplate_; }
  const std::u16string& EdgeTemplate() const { return edgeTemplate_; }
  interactive::CInteractive* Channel() const { return channel_.get(); }

  // ---- What the channel asks of its controller (interactive::ChannelOwner) ----
  // Final: a dialect changes these through the operations and state they read.
  // WorkOffsetVariable(gcode), so that a dialect's numbering reaches its channel.
  int32_t FirstOffsetVariable(std::u16string_view gcode) final { return WorkOffsetVariable(gcode); }
  // The position of one axis (0 X ... 8 C); 0 when absent or out of range.
  int16_t AxisPosition(size_t axis) const final { return axis < kAxisCount ? axesMap_[axis] : 0; }
  // Returns the current request index, then increments it.
  int32_t NextRequestIndex() final { return requestIndex_++; }
  ULONG RunningInterface() const final { return runningInterface_; }
  // The form of the dialect's comments, program numbers and print statements, which
  // the base operations and the base correction program write by.
  const machines::ProgramTextForm& TextForm() const final { return *textForm_; }

 protected:
  // For a dialect that takes its record at construction: keeps
  // record as the attached record without attaching it (no axes map, channel or
  // macro family yet); the dialect's SetMachineDef attaches it.
  explicit CController(machines::MachineDefinition* record);

  // ---- The attach, in steps ----
  // The base SetMachineDef is AttachRecord, InstallBaseChannel, SettleMacroFamily,
  // in this order. A dialect that attaches with "its own step, then the base"
  // calls AttachWithOwnChannel (or does its step and calls
  // CController::SetMachineDef); one that attaches with "its own only" calls
  // AttachWithOwnChannels, which is AttachRecord, its channel choice
  // (IsFileExchange, InstallChannel, NameSerialDevice) and SettleMacroFamily.

  // Step 1. E_POINTER for a null record, which changes nothing. Otherwise stores
  // record as the attached record, rebuilds the axes map (an empty AxesMapString
  // becomes "XYZABC" in the record), clears the serial device name, points the
  // channel (when there is one) at record, and returns S_OK.
  HRESULT AttachRecord(machines::MachineDefinition* record);
  // Step 2. The base dialect's channel for the attached record: a file-exchange
  // ConnectionText deletes any channel and installs a CInteractiveFile; otherwise,
  // only when there is no channel yet, a CInteractiveTest for InterfaceType 8 or a
  // CInteractiveSerial, whose device it names (NameSerialDevice). A channel that
  // exists stays. Does nothing without a record.
  void InstallBaseChannel();
  // Step 3. The macro family in use becomes the record's MacroType when the
  // supported families hold it; otherwise, with supported families, the lowest of
  // them, which is also written into the record's MacroType; with none it stays.
  // Does nothing without a record.
  void SettleMacroFamily();

  // True when connection names a file exchange (it begins with "#f:").
  static bool IsFileExchange(std::u16string_view connection);
  // Names the serial device from the attached record's ConnectionText: the text
  // before the first ":" or "," followed by ":" ("COM2,9600,N,8,1" gives "COM2:"),
  // "COM1:" when that text is empty. Does nothing without a record.
  void NameSerialDevice();
  // The attach of the dialects that choose among their own two channels only,
  // made by makeProgram (their correction-program
  // channel) and makeFile (their file-exchange variant). E_POINTER for a null
  // record, which changes nothing. Otherwise AttachRecord, then: a file-exchange
  // ConnectionText replaces any channel by the program channel; else, only when
  // there is no channel yet, InterfaceType 16 installs the file variant and any
  // other the program channel, whose serial device it names. Then
  // SettleMacroFamily. Unlike the base channel choice, "#f:" never gives a file
  // channel here.
  using ChannelMaker = std::unique_ptr<interactive::CInteractive> (*)(machines::MachineDefinition* record,
                                                                       interactive::ChannelOwner* owner);
  HRESULT AttachWithOwnChannels(LONG* newVal, ChannelMaker makeProgram, ChannelMaker makeFile);
  // The attach of the dialects with a channel of their own ("its own step, then the
  // base"): E_POINTER for a null record, before anything is created. Otherwise,
  // when there is no channel yet and ConnectionText is no file exchange (which
  // the base answers with its file channel), installs make(record, this); then
  // the base SetMachineDef, whose result it returns. make is a ChannelMaker or any
  // callable of that form.
  template <class Make>
  HRESULT AttachWithOwnChannel(LONG* newVal, Make&& make) {
    machines::MachineDefinition* record = machines::RecordFrom(newVal);
    if (record == nullptr) return E_POINTER;
    if (Channel() == nullptr && !IsFileExchange(record->ConnectionText)) InstallChannel(make(record, this));
    return CController::SetMachineDef(newVal);
  }
  // The ChannelMaker of a channel class (whose header the caller includes).
  template <class Channel>
  static std::unique_ptr<interactive::CInteractive> MakeChannel(machines::MachineDefinition* record,
                                                                interactive::ChannelOwner* owner) {
    return std::make_unique<Channel>(record, owner);
  }
  // Replaces the channel (the old one is deleted once the new one is in place).
  // Dialect attaches install their own channel before calling the base
  // SetMachineDef, which then keeps it (a "#f:" connection still replaces it by the
  // file channel).
  void InstallChannel(std::unique_ptr<interactive::CInteractive> channel);
  // Rebuilds the axes map from the record (an empty AxesMapString becomes "XYZABC"
  // in the record first). Does nothing without a record.
  void RebuildAxesMap();

  // ---- Dialect state ----
  // Dialect constructors set these (family name, supported families, live-update
  // default).
  void SetFamilyName(std::u16string name) { familyName_ = std::move(name); }
  void SetMacroFamilies(int32_t mask) { supportedFamilies_ = mask; }
  void SetLiveUpdateDefault(int32_t value) { liveUpdate_ = value; }
  // The dialect's text form (machines/program_text_form.h), which must outlive the
  // controller (a constant); the base's is machines::kFanucTextForm.
  void SetTextForm(const machines::ProgramTextForm& form) { textForm_ = &form; }
  // The working text some dialects keep between operations (a work-offset name).
  const std::u16string& DialectText() const { return dialectText_; }
  void SetDialectText(std::u16string text) { dialectText_ = std::move(text); }
  // Returns the next label and advances it (WaitLocalVariableZero).
  int32_t TakeLabel() { return nextLabel_++; }
  // Ends an edge measurement once its point has been reported (OutputStoredPointBC):
  // edge mode 2 goes back to 0; edge mode 1 stays.
  void EndEdgeMeasurement() {
    if (edgeMode_ == 2) edgeMode_ = 0;
  }

  // ---- Shared generation steps, parameterised by what the dialects change ----

  // Brings angle into the limits of table 0 (W limits) or any other table (V
  // limits); unset limits (max not above min) mean 0 to 360; wide and infinite
  // limits are limits like any other. False when the limits are narrower than the
  // angle's place in the 360-degree cycle, for a NaN or infinite angle, and without
  // a record. Constant time for every angle.
  bool NormaliseRotaryAngle(double& angle, int32_t table) const;

  // The number formats of the attached record (which must be attached).
  NumberFormats Formats() const { return NumberFormatsFor(*record_); }

  // Measure decoded: mode (measType % 4) and axis (measType / 4), the template it
  // selects (record or edge template) and the token values (direction normalised
  // unless in an edge mode, z by axis for mode 1, radius and angle for mode 2,
  // retract as radius for record family 16). Needs a record. For dialects that
  // write measurements their own way.
  struct PreparedMeasure {
    int32_t mode = 0;
    int32_t axis = 0;
    const std::u16string* templ = nullptr;
    MeasureValues values;
  };
  PreparedMeasure PrepareMeasure(double x, double y, double z, double dx, double dy, double dz, double speed,
                                 double prehit, double retract, INT measType) const;

  // DefaultEndProgram with the support macros written from lines (a dialect passes
  // the base lines with the few it changes). E_POINTER for a null output or without
  // a record.
  HRESULT DefaultEndProgramWith(const SupportMacroLines& lines, BSTR* pResult);
  // The lines DefaultEndProgram starts with: DisableProbeString and, when it is not
  // empty, ProgramEndString, each followed by CR LF. Needs a record.
  std::u16string EndProgramLines() const;

  // DefaultInchMMTest with mismatchRecord as the text that hands over error record 6
  // (the base prints it: POPEN, the DPRNT of record 6 with error number 95, PCLOS)
  // between the units check and the jump to the program end. E_POINTER for a null
  // output or without a record; E_FAIL (no text) when UnitsMacro or UnitsAddress is
  // below 1.
  HRESULT DefaultInchMMTestWith(std::u16string_view mismatchRecord, BSTR* pResult);

  // ProgramName with afterEachRecord appended after every DPRNT line of the record
  // (the base appends nothing; a dwell gives a slow port time to print). E_POINTER
  // for a null output or without a record.
  HRESULT ProgramNameWith(std::u16string_view progname, std::u16string_view afterEachRecord, BSTR* pResult);

  // CircularMove with the centre words in the given form and each block ended by
  // lineEnd: an unknown plane (|plndir| not 1 to 3) gives S_OK and an empty text
  // without reading the arrays; a null center or end array (or start array, for
  // centre words relative to the start) gives E_POINTER, as does a null output.
  HRESULT CircularMoveWith(CentreWords centre, std::u16string_view lineEnd, const double* pStart,
                           const double* pCenter, const double* pEnd, LONG plndir, double speed, BSTR* pResult);

  // DefaultPrecision by rule: the given digit counts stay when the rule accepts
  // them, else they become the rule's defaults for the record's Units. E_FAIL for a
  // null pointer, E_POINTER without a record.
  HRESULT DefaultPrecisionWith(const PrecisionRule& rule, UINT* pLeftPrecision, UINT* pRightPrecision);

  // WorkOffsetAddresses of the dialects that number work offsets by datum row
  // ("H<n>", DatumRowOf): for X, Y, Z, A, B, C the axis's map position + n - 1, 0
  // for an axis the machine lacks. E_POINTER for a null output.
  HRESULT DatumRowWorkOffsetAddresses(std::u16string_view WorkString, LONG* wx, LONG* wy, LONG* wz, LONG* wa,
                                      LONG* wb, LONG* wc);

 private:
  HRESULT ChannelResult(HRESULT hr);

  // Generation state, in the fixed field order of the controller.
  machines::AxesMap axesMap_{};
  std::unique_ptr<interactive::CInteractive> channel_;
  machines::MachineDefinition* record_ = nullptr;
  LONG* hostChannel_ = nullptr;            // what the host passed to SetChannel; stored only
  ULONG runningInterface_ = 0;
  std::u16string dialectText_;             // working text of some dialects
  int32_t nextLabel_ = 1;
  // Supported families 78, in use 4.
  int32_t supportedFamilies_ =
      kMacroFamilyMacroStart | kMacroFamilyFixed9810 | kMacroFamilyFixed9870 | kMacroFamilyMacroBase;
  int32_t settledFamily_ = kMacroFamilyFixed9810;
  int32_t includeUtilMacros_ = 1;
  std::u16string serialDevice_;
  std::u16string familyName_ = u"Fanuc";
  int32_t interactiveUpdateStatus_ = 0;
  int32_t liveUpdate_ = 0;
  int32_t requestIndex_ = 0;
  int32_t edgeMode_ = 0;                   // 0 normal, 1 edge-surface, 2 edge
  std::u16string edgeSurfaceTemplate_;
  std::u16string edgeTemplate_;
  const machines::ProgramTextForm* textForm_ = &machines::kFanucTextForm;
};

// Value of the channel failure status.
inline constexpr int32_t kChannelFailureStatus = -63;

}  // namespace kolvane::generation
