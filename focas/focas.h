// CFocas: the live link to a FANUC CNC over the FOCAS library (class "Focas").
//
// IFocas opens the connection, reads and writes custom macro variables, reads
// packed text and downloads NC programs; IInterfac drives online probing through
// the command block of the resident probing macro program. Operations call the
// object's other operations through its interfaces (virtually), so a series class
// that overrides one conversion or download call changes every operation built on
// it. Every retry and wait goes through platform::Sleep.
//
// The FOCAS library is the one named by KOLVANE_FOCAS_LIBRARY (or the maker's
// default), bound when a connection is made, unless one is injected.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "focas/fanuc_numbers.h"
#include "focas/focas_library.h"
#include "contract/interfaces.h"
#include "platform/com_object.h"

namespace kolvane::focas {

// The interface table of a FOCAS class: IFocas (default) and IInterfac.
template <class T>
std::span<const platform::InterfaceEntry> FocasInterfaces() {
  static constexpr platform::InterfaceEntry table[] = {KV_INTERFACE(T, IFocas), KV_INTERFACE(T, IInterfac)};
  return table;
}

class CFocas : public IFocas, public IInterfac {
 public:
  // library: the FOCAS library to use; nullptr binds the configured one.
  explicit CFocas(std::shared_ptr<FocasLibrary> library = nullptr)
      : CFocas(std::move(library), StatusLayout::kSeries16, true) {}
  virtual ~CFocas();
  CFocas(const CFocas&) = delete;
  CFocas& operator=(const CFocas&) = delete;

  static std::span<const platform::InterfaceEntry> Interfaces() { return FocasInterfaces<CFocas>(); }

  // IFocas
  // Network connection: "address port", cnc_allclibhndl3 with a 3 s time-out, up to
  // three attempts 500 ms apart.
  HRESULT STDMETHODCALLTYPE Connect(BSTR connstr) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE GetStatInfo(BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE ReadMacroString(SHORT* ppos, BSTR* pbstr) override;
  HRESULT STDMETHODCALLTYPE ReadMacroVariable(INT varnum, INT* pVar) override;
  HRESULT STDMETHODCALLTYPE FanucToDouble(LONG mcr_val, SHORT dec_val, double* pDblVal) override;
  HRESULT STDMETHODCALLTYPE StringToFanuc(BSTR instring, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE ReadMacroVariableDbl(SHORT macNumber, double* pVal) override;
  HRESULT STDMETHODCALLTYPE DoubleToFanuc(double val, LONG* pmcr_val, SHORT* pdec_val) override;
  HRESULT STDMETHODCALLTYPE WriteMacroVariable(SHORT macNumber, INT val) override;
  HRESULT STDMETHODCALLTYPE WriteMacroVariableDbl(SHORT macNumber, double dval) override;
  HRESULT STDMETHODCALLTYPE StartDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE EndDownload(SHORT* pStatus) override;
  HRESULT STDMETHODCALLTYPE WriteDownloadLine(BSTR line, INT* pcount) override;
  HRESULT STDMETHODCALLTYPE get_ConnectStatus(LONG* pVal) override;

  // IInterfac
  HRESULT STDMETHODCALLTYPE SetBaseAddresses(BSTR Program, BSTR Macro, BSTR PersistedMacro) override;
  HRESULT STDMETHODCALLTYPE SetAxesMap(SHORT cAxes, SHORT* pAxes) override;
  HRESULT STDMETHODCALLTYPE GetStatus(BSTR ProbeBitString, INT* pVal) override;
  HRESULT STDMETHODCALLTYPE CheckProbeSeated(BSTR ProbeBitString, LONG* pSeated) override;
  HRESULT STDMETHODCALLTYPE ResetCnc() override;
  HRESULT STDMETHODCALLTYPE SetMoveSpeed(double speed) override;
  HRESULT STDMETHODCALLTYPE SetTouchSpeed(double TouchSpeed) override;
  HRESULT STDMETHODCALLTYPE Move(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE MoveRotaryTable(INT axisID, double angle1, INT direction) override;
  HRESULT STDMETHODCALLTYPE MoveWrist(INT Axisid1, double angle1, INT axisid2, double Angle2) override;
  HRESULT STDMETHODCALLTYPE SetRotarySpeed(double AngularSpeed) override;
  HRESULT STDMETHODCALLTYPE Measure(double x, double y, double z) override;
  HRESULT STDMETHODCALLTYPE GetRotaryTablePosition(SHORT axisID, double* Angle) override;
  HRESULT STDMETHODCALLTYPE StopProbe() override;
  HRESULT STDMETHODCALLTYPE GetLastHitPosition(double* x, double* y, double* z, double* a, double* b, double* C,
                                               double* U, double* V, double* W) override;
  HRESULT STDMETHODCALLTYPE ResetHitFlag() override;
  HRESULT STDMETHODCALLTYPE GetLastProbingVector(double* I, double* J, double* K) override;
  HRESULT STDMETHODCALLTYPE GetPosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC,
                                        double* pU, double* pV, double* pW) override;
  HRESULT STDMETHODCALLTYPE ReqPosition() override;
  HRESULT STDMETHODCALLTYPE ExitMonitor() override;
  HRESULT STDMETHODCALLTYPE InitializeData(LONG start, LONG end) override;
  HRESULT STDMETHODCALLTYPE get_Opcodei(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Opcodei(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_LastOp(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_LastOp(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_CmdStatus(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CmdStatus(LONG value) override;

 protected:
  // layout: the status record the series reports; lock_probe_check: whether
  // CheckProbeSeated takes the object's lock.
  CFocas(std::shared_ptr<FocasLibrary> library, StatusLayout layout, bool lock_probe_check);

  // The library in use; binds the configured one if there is none yet.
  FocasLibrary& Library();
  FocasHandle handle() const { return handle_; }
  int macro_base() const { return macro_base_; }
  int persisted_base() const { return persisted_base_; }
  int16_t axis_entry(int axis) const { return axes_map_[axis]; }

  // The variants of the series classes, each one operation of the table of series.
  // Direct connection: cnc_allclibhndl once, no address, no retry.
  HRESULT ConnectDirect();
  HRESULT DoubleToFanucWith(Mantissa mantissa, double val, LONG* pmcr_val, SHORT* pdec_val);
  // Plain downloads: cnc_dwnstart, cnc_download (a line whole), cnc_dwnend.
  HRESULT StartDownloadPlain(SHORT* pStatus);
  HRESULT WriteDownloadLinePlain(BSTR line, INT* pcount);
  HRESULT EndDownloadPlain(SHORT* pStatus);
  // GetPosition from the library's machine-position record.
  HRESULT GetMachinePosition(double* px, double* py, double* pz, double* pA, double* pB, double* pC, double* pU,
                             double* pV, double* pW);

  // Command handshake: busy check, the arguments as doubles, then the code.
  struct Argument {
    int offset;
    double value;
  };
  HRESULT SendCommand(int opcode, std::span<const Argument> arguments);
  // Reads MV_OPCODEI: S_OK when ready, kMacroBusy, or the read's failure.
  HRESULT CheckReady();

  // The variable number of offset from the macro base (MacroVariable), from the
  // persisted-macro base (PersistedVariable), or of base + offset; formed in 64 bits
  // and nullopt when it is no number the library carries (kFocasVariables), where
  // the operation fails with E_FAIL before anything is sent.
  std::optional<SHORT> MacroVariable(int64_t offset) const { return FocasVariable(macro_base_, offset); }
  std::optional<SHORT> PersistedVariable(int64_t offset) const { return FocasVariable(persisted_base_, offset); }
  static std::optional<SHORT> FocasVariable(int64_t base, int64_t offset);
  // True when every argument's MacroVariable is a variable number.
  bool AllMacroVariables(std::span<const Argument> arguments) const;

 private:
  HRESULT QueryMacroType(int16_t* type);
  // cnc_rdmacro with the busy retry: up to 10 calls, 100 ms apart.
  int16_t ReadMacroRecord(SHORT number, MacroRecord* record);
  // Loads the configured library anew unless one was injected.
  void BindLibrary();
  void OnConnected();
  int16_t FinishDownload(bool plain);

  std::shared_ptr<FocasLibrary> library_;
  bool library_injected_;
  FocasHandle handle_ = 0;
  SystemInfo system_info_{};
  int16_t figure_count_ = 0;
  int16_t input_figures_[kMaxFigureAxes] = {};
  int16_t output_figures_[kMaxFigureAxes] = {};
  std::mutex lock_;
  bool lock_probe_check_;
  StatusLayout status_layout_;
  int program_base_ = 0;
  int macro_base_ = 0;
  int persisted_base_ = 0;
  int16_t axes_map_[9] = {};
};

}  // namespace kolvane::focas
