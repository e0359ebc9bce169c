// The FOCAS interfaces as a host on POSIX declares them from the type library:
// identifiers, members in order, binary parameter types. Nothing here comes from
// the library's own headers.
#pragma once

#include "abi_consumer_host.h"

namespace host {

using BSTR = char16_t*;

// CLSID_Focas and CLSID_Focas16 name two classes that both serve IFocas: a host changes the kind
// of connection by changing the class id and keeps the same calls.
constexpr GUID CLSID_Focas = {0xE4DF760F, 0x99C5, 0x4A6E, {0x87, 0xA3, 0x21, 0x74, 0x5D, 0xE2, 0xEA, 0xCE}};
constexpr GUID CLSID_Focas16 = {0x9406C665, 0x2F7B, 0x4434, {0xAB, 0x7C, 0xF2, 0x0A, 0x2A, 0x27, 0x76, 0x08}};
constexpr GUID IID_IFocas = {0xA63839C2, 0x5E07, 0x42EF, {0xA0, 0xA5, 0xB9, 0xFC, 0x83, 0x7B, 0x25, 0xB5}};
constexpr GUID IID_IInterfac = {0x39C1B211, 0x8810, 0x460D, {0x8C, 0xA9, 0x70, 0xD9, 0x56, 0x76, 0xDF, 0x7D}};

// Slots are counted from the declaration order behind IUnknown, so new members may not be put
// between existing ones. The parameter widths are part of the contract too: ReadMacroVariable
// takes a 32-bit number, ReadMacroVariableDbl a 16-bit one.
struct IFocas : IUnknown {
  virtual HRESULT Connect(BSTR connstr) = 0;
  virtual HRESULT Disconnect() = 0;
  virtual HRESULT GetStatInfo(BSTR* pbstr) = 0;
  virtual HRESULT ReadMacroString(int16_t* ppos, BSTR* pbstr) = 0;
  virtual HRESULT ReadMacroVariable(int32_t varnum, int32_t* pVar) = 0;
  // A macro value travels as an integer and a count of decimals: -375 with 2 decimals is -3.75.
  virtual HRESULT FanucToDouble(int32_t mcr_val, int16_t dec_val, double* pDblVal) = 0;
  virtual HRESULT StringToFanuc(BSTR instring, int32_t* pmcr_val, int16_t* pdec_val) = 0;
  virtual HRESULT ReadMacroVariableDbl(int16_t macNumber, double* pVal) = 0;
  virtual HRESULT DoubleToFanuc(double val, int32_t* pmcr_val, int16_t* pdec_val) = 0;
  virtual HRESULT WriteMacroVariable(int16_t macNumber, int32_t val) = 0;
  virtual HRESULT WriteMacroVariableDbl(int16_t macNumber, double dval) = 0;
  virtual HRESULT StartDownload(int16_t* pStatus) = 0;
  virtual HRESULT EndDownload(int16_t* pStatus) = 0;
  virtual HRESULT WriteDownloadLine(BSTR line, int32_t* pcount) = 0;
  // The HRESULT tells whether the question was answered, and *pVal holds the state. Without a
  // connection the call still returns S_OK and writes 0.
  virtual HRESULT get_ConnectStatus(int32_t* pVal) = 0;
};

// A host sets the base addresses and the axes map, starts a Move or Measure, polls GetStatus until
// the command has ended, and then reads the hit position, vector or current position.
struct IInterfac : IUnknown {
  virtual HRESULT SetBaseAddresses(BSTR Program, BSTR Macro, BSTR PersistedMacro) = 0;
  // The count comes before the array and must not exceed its length; the test passes 3 with {1, 2,
  // 3}.
  virtual HRESULT SetAxesMap(int16_t cAxes, int16_t* pAxes) = 0;
  // The probe string may be null. The result is a set of bits, with bit 0 set while a command
  // runs: 129 is 128 + 1, busy, and 128 is finished.
  virtual HRESULT GetStatus(BSTR ProbeBitString, int32_t* pVal) = 0;
  virtual HRESULT CheckProbeSeated(BSTR ProbeBitString, int32_t* pSeated) = 0;
  virtual HRESULT ResetCnc() = 0;
  virtual HRESULT SetMoveSpeed(double speed) = 0;
  virtual HRESULT SetTouchSpeed(double TouchSpeed) = 0;
  virtual HRESULT Move(double x, double y, double z) = 0;
  virtual HRESULT MoveRotaryTable(int32_t axisID, double angle1, int32_t direction) = 0;
  virtual HRESULT MoveWrist(int32_t Axisid1, double angle1, int32_t axisid2, double Angle2) = 0;
  virtual HRESULT SetRotarySpeed(double AngularSpeed) = 0;
  virtual HRESULT Measure(double x, double y, double z) = 0;
  virtual HRESULT GetRotaryTablePosition(int16_t axisID, double* Angle) = 0;
  virtual HRESULT StopProbe() = 0;
  virtual HRESULT GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C, double* U,
                                     double* V, double* W) = 0;
  virtual HRESULT ResetHitFlag() = 0;
  virtual HRESULT GetLastProbingVector(double* I, double* J, double* K) = 0;
  virtual HRESULT GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC, double* pU,
                              double* pV, double* pW) = 0;
  virtual HRESULT ReqPosition() = 0;
  virtual HRESULT ExitMonitor() = 0;
  virtual HRESULT InitializeData(int32_t start, int32_t end) = 0;
  // A property takes two slots, getter before setter; the getter takes a pointer and the setter a
  // value.
  virtual HRESULT get_Opcodei(int32_t* pVal) = 0;
  virtual HRESULT put_Opcodei(int32_t value) = 0;
  virtual HRESULT get_LastOp(int32_t* pVal) = 0;
  virtual HRESULT put_LastOp(int32_t value) = 0;
  virtual HRESULT get_CmdStatus(int32_t* pVal) = 0;
  virtual HRESULT put_CmdStatus(int32_t value) = 0;
};

}  // namespace host
