// CPartProgramEvents: the object that a ProgSink advises on the part program's
// connection point. It answers the host's event interface IPartProgramEvents as a
// dispatch interface, checks the arguments of the events it knows and hands each
// one to its target, the sink.
//
// It points back at the sink without a reference: the part program's connection
// point holds this object, not the sink, so a host that releases the sink without
// Shutdown does not keep it alive through its own part program. The sink cuts the
// link (Detach) when it closes the connection; an event that arrives after that is
// dropped.
#pragma once

#include <atomic>
#include <span>

#include "contract/interfaces.h"
#include "platform/com_object.h"

namespace kolvane::sinks {

// The event DISPIDs of IPartProgramEvents that are forwarded to the machine.
inline constexpr DISPID kUpdateWorkOffsetEvent = 10;  // text t1, t2, t3, double d1 ... d6
inline constexpr DISPID kUpdateToolOffsetEvent = 11;  // text t1, t2, t3, double d1, d2
inline constexpr DISPID kWriteCncVarEvent = 12;       // double v, 32-bit integer i
inline constexpr DISPID kReadCncVarEvent = 13;        // pointer to a double p, 32-bit integer i

// One checked event: its arguments by kind, each kind in declared order.
struct PartProgramEvent {
  DISPID id = 0;
  BSTR texts[3] = {};       // the caller's strings, valid during the event
  double values[6] = {};
  int32_t index = 0;
  double* target = nullptr;  // DISPID 13: where the value read goes
};

// What the events are handed to.
class PartProgramEventTarget {
 public:
  // The target's COM identity, not counted: the event object holds a reference to
  // it for the length of each event.
  virtual IUnknown* EventTargetIdentity() = 0;
  virtual void OnPartProgramEvent(const PartProgramEvent& event) = 0;

 protected:
  ~PartProgramEventTarget() = default;
};

class CPartProgramEvents : public IPartProgramEvents {
 public:
  explicit CPartProgramEvents(PartProgramEventTarget* target) : target_(target) {}

  static std::span<const platform::InterfaceEntry> Interfaces();

  // Cuts the link to the target: every later event is dropped.
  void Detach() { target_.store(nullptr); }

  // IDispatch. The event interface belongs to the host: no type information and no
  // names (GetIDsOfNames answers DISP_E_UNKNOWNNAME).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  // DISPIDs 10 to 13: the arguments are checked first (count, then the type of each;
  // DISP_E_BADPARAMCOUNT, DISP_E_NONAMEDARGS or DISP_E_TYPEMISMATCH with the bad
  // argument's index in *argError, and nothing is handed on); then the event goes to
  // the target, or is dropped once detached, and the answer is S_OK. The event
  // object and the target are held across the call, so a Shutdown or the last
  // Release of the sink inside a long forwarded call frees nothing in use. Every
  // other DISPID is accepted and ignored (S_OK).
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override;

 private:
  std::atomic<PartProgramEventTarget*> target_;
};

}  // namespace kolvane::sinks
