// CProgSink: the ProgSink COM object. It listens to the events of a running part
// program of the host on behalf of one machine and forwards each correction the
// part program asks for to the machine's IInteractive (the Generic object's live
// update channel). It counts the events it forwards.
//
// The part program's connection point is advised a separate event object
// (CPartProgramEvents) that points back here without a reference, so the sink and
// the part program never hold each other: a host that releases the sink without
// Shutdown still ends the connection, as the sink's destruction unadvises.
#pragma once

#include <atomic>
#include <span>

#include "contract/interfaces.h"
#include "platform/com_object.h"
#include "platform/connection_points.h"
#include "sinks/part_program_events.h"

// The host's part-program interface. Only its identity matters here: the sink
// holds it and reaches its events through its connection-point container.
inline constexpr IID IID_IPartProgram = {0x0699769F, 0xB3D6, 0x11D1, {0xAF, 0x79, 0x00, 0x40, 0x05, 0x42, 0x1E, 0xEC}};

namespace kolvane::sinks {

// The DISPIDs of IProgSink.
inline constexpr DISPID kPartProgramId = 1;    // propput, propputref
inline constexpr DISPID kShutdownId = 2;       // method
inline constexpr DISPID kParentMachineId = 3;  // propput, propputref
inline constexpr DISPID kEventStatusId = 4;    // propget, propput

class CProgSink : public IProgSink, public PartProgramEventTarget {
 public:
  CProgSink() = default;
  // Closes the connection (as Shutdown does, the count aside) and releases the
  // part program and the machine.
  ~CProgSink();

  static std::span<const platform::InterfaceEntry> Interfaces();

  // IDispatch: IProgSink's own members by DISPID (1 to 4) and by name; its type
  // information from the registered type library (none while it is not registered).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override;

  // IProgSink
  //
  // Connects to a part program: E_FAIL, changing nothing, unless value answers the
  // host's part-program interface. Otherwise closes the connection held (the new
  // part program is held first, so handing over the same one again is safe), holds
  // the new one and advises its connection point for IPartProgramEvents: the result
  // of the container lookup, of FindConnectionPoint or of Advise. After a failure
  // the part program stays held, unconnected.
  HRESULT STDMETHODCALLTYPE put_PartProgram(IDispatch* value) override;
  // Unadvises (only a connection that Advise gave), releases the part program and
  // sets the event count to 0. S_OK.
  HRESULT STDMETHODCALLTYPE Shutdown() override;
  // E_POINTER for null. Otherwise holds value as the machine (releasing the one
  // before), calls its IController2::ClearIndex where it offers one, S_OK.
  HRESULT STDMETHODCALLTYPE put_ParentMachine(IUnknown* value) override;
  // Reports the count of events forwarded since the last read, and clears it, in
  // one atomic exchange. E_POINTER for a null pVal (the count is kept).
  HRESULT STDMETHODCALLTYPE get_EventStatus(LONG* pVal) override;
  // Ignores value; steps the count down by one unless it is 0. S_OK.
  HRESULT STDMETHODCALLTYPE put_EventStatus(LONG value) override;

  // PartProgramEventTarget: forwards an event to the machine's IInteractive and
  // counts it; dropped without a machine or when it offers no IInteractive.
  IUnknown* EventTargetIdentity() override { return static_cast<IProgSink*>(this); }
  void OnPartProgramEvent(const PartProgramEvent& event) override;

 private:
  // put_PartProgram for any interface of the part program (Invoke passes what the
  // caller passed, IDispatch or IUnknown).
  HRESULT SetPartProgram(IUnknown* value);
  // Advises a new event object on program's connection point for IPartProgramEvents.
  HRESULT Connect(const platform::ComPtr<IUnknown>& program);
  // Detaches the event object and unadvises it, if a connection was made, and
  // releases the part program. The members are emptied before the host is called,
  // so a call that comes back in finds the connection already closed.
  void Disconnect();

  platform::ComPtr<IUnknown> partProgram_;  // the host's part-program interface
  platform::ComPtr<IConnectionPoint> connectionPoint_;
  platform::ComPtr<platform::ComObject<CPartProgramEvents>> events_;
  DWORD cookie_ = 0;
  bool advised_ = false;  // cookie_ was given by Advise and is not yet unadvised
  platform::ComPtr<IUnknown> parentMachine_;
  std::atomic<LONG> eventCount_{0};  // never below 0
};

// Creates a ProgSink object (the class table's create function).
HRESULT CreateProgSink(IUnknown* outer, REFIID iid, void** out);

}  // namespace kolvane::sinks
