// The host's side of a ProgSink, as the sink meets it: a part program that fires
// events through a real connection-point container and connection point, and the
// machine objects that the events are forwarded to.
//
// Written as a host writes it, from the COM types and the interface declarations
// alone, so that the COM client of tests/windows uses it as well. Every object here
// counts itself in LiveObjects(); none of them holds a lock of the library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/interfaces.h"
#include "platform/com_object.h"
#include "platform/connection_points.h"

namespace fake_host {

// The host's part-program interface.
inline constexpr IID kPartProgramIid = {0x0699769F, 0xB3D6, 0x11D1, {0xAF, 0x79, 0x00, 0x40, 0x05, 0x42, 0x1E, 0xEC}};

// The number of objects of this file alive now.
int LiveObjects();

// The arguments of one event in declared order, built as the host builds them: a
// text is a new BSTR (freed with the arguments), a number a VARIANT of its type.
class EventArgs {
 public:
  EventArgs() = default;
  EventArgs(const EventArgs&) = delete;
  EventArgs& operator=(const EventArgs&) = delete;
  ~EventArgs();

  EventArgs& Text(std::u16string_view text);  // VT_BSTR
  EventArgs& Real(double value);              // VT_R8
  EventArgs& Long(int32_t value);             // VT_I4
  EventArgs& RealOut(double* target);         // VT_BYREF | VT_R8: where the callee writes
  EventArgs& Raw(const VARIANT& value);       // any other form, as given

  // The DISPPARAMS array: the last declared argument first.
  std::vector<VARIANT> Reversed() const;

 private:
  std::vector<VARIANT> values_;
  std::vector<BSTR> owned_;
};

// A running part program: it answers the host's part-program interface (a
// dispatch interface) and IConnectionPointContainer, with one connection point,
// for IPartProgramEvents. Its knobs make a host that fails.
class FakePartProgram final : public IDispatch, public IConnectionPointContainer {
 public:
  // A new part program with one reference, which the caller owns.
  static FakePartProgram* Create();

  bool answersPartProgram = true;           // QueryInterface for kPartProgramIid
  bool answersContainer = true;             // QueryInterface for IConnectionPointContainer
  HRESULT findResult = S_OK;                // a failure: what FindConnectionPoint answers
  HRESULT adviseResult = S_OK;              // a failure: what Advise answers
  bool keepsUnadvisedSinks = false;         // a faulty host that holds on to what it unadvised
  bool holdsSinksWhileFiring = true;        // false: a host that fires through its plain list

  // Connections advised and not unadvised.
  size_t LiveSinks() const { return connections_.size(); }
  int adviseCalls = 0;
  int unadviseCalls = 0;
  int badUnadvises = 0;  // Unadvise of a cookie that Advise never gave (or gave back)
  DWORD lastCookie = 0;

  // Fires an event at every connected sink, in order; the answer of the last one,
  // S_FALSE when none is connected. *argError receives the sink's puArgErr.
  HRESULT Fire(DISPID id, const EventArgs& args, UINT* argError = nullptr);
  // Fires with DISPPARAMS as given (named arguments, a null params).
  HRESULT FireParams(DISPID id, DISPPARAMS* params, UINT* argError = nullptr);
  // Fires at the sinks that were unadvised but kept (keepsUnadvisedSinks).
  HRESULT FireUnadvised(DISPID id, const EventArgs& args);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: the part program's own members belong to the host; none is needed here.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override;
  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

 private:
  // The connection point lives inside the part program and shares its count.
  class Point final : public IConnectionPoint {
   public:
    explicit Point(FakePartProgram* owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

   private:
    FakePartProgram* owner_;
  };

  struct Connection {
    DWORD cookie;
    IDispatch* sink;  // counted
  };

  FakePartProgram();
  ~FakePartProgram();
  HRESULT FireAt(const std::vector<IDispatch*>& sinks, DISPID id, DISPPARAMS* params, UINT* argError);

  ULONG refs_ = 1;
  Point point_{this};
  std::vector<Connection> connections_;
  std::vector<IDispatch*> unadvised_;  // counted, kept by keepsUnadvisedSinks
  DWORD nextCookie_ = 1;
};

// A machine as the sink meets it: IInteractive, whose calls it records, and
// IController2, of which only ClearIndex does anything.
class FakeMachine final : public IInteractive, public IController2 {
 public:
  // A new machine with one reference; without IInteractive or IController2 when
  // asked so.
  static FakeMachine* Create(bool interactive = true, bool controller = true);

  // Every call, as "WriteCncVar(3,2.5)": texts as they came, numbers as "%g".
  std::vector<std::string> calls;
  double readValue = 0.0;  // what ReadCncVar answers
  // Runs inside every IInteractive call, after it is recorded: a live channel
  // that waits while the host goes on.
  std::function<void()> duringCall;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  // IInteractive
  HRESULT STDMETHODCALLTYPE UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx,
                                             double dz, double dy, double dx) override;
  HRESULT STDMETHODCALLTYPE UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd,
                                             double dl) override;
  HRESULT STDMETHODCALLTYPE WriteCncVar(INT index, double val) override;
  HRESULT STDMETHODCALLTYPE ReadCncVar(INT index, double* pVar) override;
  HRESULT STDMETHODCALLTYPE get_LiveUpdate(LONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_LiveUpdate(LONG value) override { return E_NOTIMPL; }
  // IController, IController2
  HRESULT STDMETHODCALLTYPE SetMachineDef(LONG* newVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetControllerClass(LONG* newVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetChannel(LONG* newVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_MacroTypes(LONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_MacroType(LONG value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ProbingAxes(LONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AllowedChannelTypes(LONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelTypes(LONG ControllerType, LONG* pChannelTypes) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMachineDef(LONG** ppMachine) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetControllerClass(LONG* machineClass) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAxesMap(SHORT cAxes, SHORT* pAxes) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearIndex() override;
  HRESULT STDMETHODCALLTYPE get_RunningInterfac(ULONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_RunningInterfac(ULONG value) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_InteractiveUpdateStatus(LONG* pVal) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_InteractiveUpdateStatus(LONG value) override { return E_NOTIMPL; }

 private:
  FakeMachine(bool interactive, bool controller);
  ~FakeMachine();
  void Record(std::string call);

  ULONG refs_ = 1;
  bool interactive_;
  bool controller_;
};

// Takes over the one reference that Create gave.
template <class T>
kolvane::platform::ComPtr<T> Own(T* object) {
  return kolvane::platform::ComPtr<T>::Adopt(object);
}

}  // namespace fake_host
