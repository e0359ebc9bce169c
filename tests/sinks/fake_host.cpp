/*
 * Plays the host around an event sink and notes what the sink does. EventArgs collects VARIANTs in
 * declared order, Fire reverses them into DISPPARAMS, and FireAt calls Invoke on the connected
 * sinks; what a sink forwards to FakeMachine ends up as text in calls. A sink must first be
 * connected through FindConnectionPoint and Advise, otherwise Fire delivers nothing and answers
 * S_FALSE. Advise keeps one reference per connection, which Unadvise or the part program's
 * destructor gives back. Constructors and destructors keep a common live count, so a reference
 * that was never released shows up as an object still alive.
 */
#include "tests/sinks/fake_host.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/bstr.h"

namespace fake_host {

namespace {

// Raised in constructors and lowered in destructors; atomic, so objects created or destroyed on
// different threads do not lose a count.
std::atomic<int> gLive{0};

// Works on UTF-16 units: a character outside ASCII becomes one '?', and one stored as a surrogate
// pair becomes two.
std::string Narrow(BSTR text) {
  std::string out;
  for (std::u16string_view view = kolvane::platform::BstrView(text); char16_t c : view)
    out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// %g keeps six significant digits and drops trailing zeros: 2.0 gives "2", 2.5 gives "2.5",
// 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit look alike in the
// record.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// These overloads let Enumerator treat both item types the same way; in a CONNECTDATA the
// reference is the one in pUnk.
void AddRefItem(IConnectionPoint* point) { point->AddRef(); }
void AddRefItem(const CONNECTDATA& data) { data.pUnk->AddRef(); }
void ReleaseItem(IConnectionPoint* point) { point->Release(); }
void ReleaseItem(const CONNECTDATA& data) { data.pUnk->Release(); }

// An enumerator over a snapshot of items, each held while the enumerator lives
// and handed out with a new reference, as COM enumerators hand out their items.
template <class Enum, class Item>
class Enumerator final : public Enum {
 public:
  // Takes a reference of its own on each item, so callers may pass borrowed pointers. position
  // lets Clone start where the original stands.
  Enumerator(const IID& iid, std::vector<Item> items, size_t position = 0)
      : iid_(iid), items_(std::move(items)), position_(position) {
    for (const Item& item : items_) AddRefItem(item);
    ++gLive;
  }
  ~Enumerator() {
    for (const Item& item : items_) ReleaseItem(item);
    --gLive;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, iid_)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Enum*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first because refs_ no longer exists after delete.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override {
    // fetched may be null only when at most one item is asked for; with more, the caller could not
    // tell how many slots were filled.
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    // May stop early: Next(3) with two items left fills two slots, sets fetched to 2 and answers
    // S_FALSE.
    for (; n < count && position_ < items_.size(); ++n, ++position_) {
      out[n] = items_[position_];
      AddRefItem(out[n]);
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    position_ = std::min(items_.size(), position_ + count);
    return position_ < items_.size() || count == 0 ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  // The copy has the same items and position but its own references, so either enumerator may be
  // released first.
  HRESULT STDMETHODCALLTYPE Clone(Enum** out) override {
    if (out == nullptr) return E_POINTER;
    *out = new Enumerator(iid_, items_, position_);
    return S_OK;
  }

 private:
  // A reference and not a copy, so the constructor must be given an IID that outlives the
  // enumerator, such as the IID_ constants used here.
  const IID& iid_;
  std::vector<Item> items_;
  size_t position_;
  ULONG refs_ = 1;
};

}  // namespace

int LiveObjects() { return gLive.load(); }

// ---- EventArgs ----

EventArgs::~EventArgs() {
  // Frees only what Text allocated. The VARIANTs from Reversed share these strings, so they must
  // not be cleared by the receiver or used after this object is gone.
  for (BSTR text : owned_) SysFreeString(text);
}

EventArgs& EventArgs::Text(std::u16string_view text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = kolvane::platform::AllocBstr(text);
  owned_.push_back(v.bstrVal);
  return Raw(v);
}

EventArgs& EventArgs::Real(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return Raw(v);
}

EventArgs& EventArgs::Long(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return Raw(v);
}

// Only the address is stored, so target must stay valid until the event has been fired. A null
// target is passed on unchanged, which lets tests send one.
EventArgs& EventArgs::RealOut(double* target) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | VT_R8;
  v.pdblVal = target;
  return Raw(v);
}

// Copies the VARIANT as it is and takes no ownership: a BSTR or referenced variable inside it
// remains the caller's.
EventArgs& EventArgs::Raw(const VARIANT& value) {
  values_.push_back(value);
  return *this;
}

// Real(2.5).Long(3) becomes {3, 2.5}, so rgvarg[0] is the last declared argument. The copies are
// shallow.
std::vector<VARIANT> EventArgs::Reversed() const { return std::vector<VARIANT>(values_.rbegin(), values_.rend()); }

// ---- FakePartProgram ----

FakePartProgram::FakePartProgram() { ++gLive; }

// Gives back the references of sinks still connected and of those kept after Unadvise.
FakePartProgram::~FakePartProgram() {
  for (const Connection& c : connections_) c.sink->Release();
  for (IDispatch* sink : unadvised_) sink->Release();
  --gLive;
}

FakePartProgram* FakePartProgram::Create() { return new FakePartProgram(); }

HRESULT FakePartProgram::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // With answersPartProgram false the object still answers IUnknown and IDispatch; only the host's
  // own interface is denied.
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch) ||
      (answersPartProgram && IsEqualGUID(iid, kPartProgramIid)))
    *out = static_cast<IDispatch*>(this);
  else if (answersContainer && IsEqualGUID(iid, IID_IConnectionPointContainer))
    *out = static_cast<IConnectionPointContainer*>(this);
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG FakePartProgram::AddRef() { return ++refs_; }

ULONG FakePartProgram::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT FakePartProgram::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT FakePartProgram::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;
}
HRESULT FakePartProgram::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT FakePartProgram::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

// The enumerator's reference on point_ counts for the part program, so the part program lives at
// least as long as the enumerator.
HRESULT FakePartProgram::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out == nullptr) return E_POINTER;
  *out = new Enumerator<IEnumConnectionPoints, IConnectionPoint*>(IID_IEnumConnectionPoints, {&point_});
  return S_OK;
}

HRESULT FakePartProgram::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // The forced failure comes before the interface check, so it applies to any iid. Success codes
  // in findResult are ignored.
  if (FAILED(findResult)) return findResult;
  if (!IsEqualGUID(iid, IID_IPartProgramEvents)) return CONNECT_E_NOCONNECTION;
  *out = &point_;
  point_.AddRef();
  return S_OK;
}

HRESULT FakePartProgram::FireAt(const std::vector<IDispatch*>& sinks, DISPID id, DISPPARAMS* params,
                                UINT* argError) {
  // Each sink is held for its event (it may be unadvised while it runs), unless
  // the host is told not to.
  std::vector<kolvane::platform::ComPtr<IDispatch>> held;
  if (holdsSinksWhileFiring) held.assign(sinks.begin(), sinks.end());
  HRESULT hr = S_FALSE;
  for (IDispatch* sink : sinks) {
    // Set anew for each sink, so an index reported by one sink is not taken for the answer of the
    // next. It stays at -1 when the sink names no argument.
    UINT bad = static_cast<UINT>(-1);
    hr = sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, &bad);
    if (argError != nullptr) *argError = bad;
  }
  return hr;
}

HRESULT FakePartProgram::FireParams(DISPID id, DISPPARAMS* params, UINT* argError) {
  // Fires from a copy of the list: a sink may call Unadvise during its event, which erases from
  // connections_ and would invalidate a loop over it.
  std::vector<IDispatch*> sinks;
  for (const Connection& c : connections_) sinks.push_back(c.sink);
  return FireAt(sinks, id, params, argError);
}

HRESULT FakePartProgram::Fire(DISPID id, const EventArgs& args, UINT* argError) {
  // params points into this vector, so it must stay in scope until the event has returned.
  std::vector<VARIANT> values = args.Reversed();
  DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
  return FireParams(id, &params, argError);
}

HRESULT FakePartProgram::FireUnadvised(DISPID id, const EventArgs& args) {
  std::vector<VARIANT> values = args.Reversed();
  DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
  return FireAt(unadvised_, id, &params, nullptr);
}

// ---- FakePartProgram::Point ----

HRESULT FakePartProgram::Point::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The point answers only for itself. Its IUnknown is not the part program's, although both share
  // one reference count.
  if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IConnectionPoint)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT FakePartProgram::Point::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = IID_IPartProgramEvents;
  return S_OK;
}

HRESULT FakePartProgram::Point::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (out == nullptr) return E_POINTER;
  *out = owner_;
  owner_->AddRef();
  return S_OK;
}

// As a host's connection point does it: the sink must answer the event interface.
HRESULT FakePartProgram::Point::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = 0;
  // Counts attempts, including those refused below, but not calls with a null pointer.
  ++owner_->adviseCalls;
  if (FAILED(owner_->adviseResult)) return owner_->adviseResult;
  IDispatch* events = nullptr;
  // The reference that QueryInterface returns is the one the connection keeps, so no AddRef
  // follows.
  if (FAILED(sink->QueryInterface(IID_IPartProgramEvents, reinterpret_cast<void**>(&events))) || events == nullptr)
    return CONNECT_E_CANNOTCONNECT;
  *cookie = owner_->lastCookie = owner_->nextCookie_++;
  // Cookies start at 1 and go up by one, so the first two connections get 1 and 2, and 0 can stand
  // for no connection.
  owner_->connections_.push_back({*cookie, events});
  return S_OK;
}

HRESULT FakePartProgram::Point::Unadvise(DWORD cookie) {
  ++owner_->unadviseCalls;
  auto& connections = owner_->connections_;
  auto found = std::find_if(connections.begin(), connections.end(),
                            [cookie](const Connection& c) { return c.cookie == cookie; });
  if (found == connections.end()) {
    ++owner_->badUnadvises;
    return CONNECT_E_NOCONNECTION;
  }
  // The pointer is taken out before erase, which invalidates found. Erasing before Release means
  // that a sink destroyed by it is no longer in the list if its destructor calls back.
  IDispatch* sink = found->sink;
  connections.erase(found);
  // A kept sink moves to unadvised_ together with its reference, so nothing is released here;
  // FireUnadvised can still reach it.
  if (owner_->keepsUnadvisedSinks)
    owner_->unadvised_.push_back(sink);
  else
    sink->Release();
  return S_OK;
}

HRESULT FakePartProgram::Point::EnumConnections(IEnumConnections** out) {
  if (out == nullptr) return E_POINTER;
  std::vector<CONNECTDATA> items;
  // The pointers are borrowed here; the enumerator's constructor adds the references.
  for (const Connection& c : owner_->connections_) items.push_back({c.sink, c.cookie});
  *out = new Enumerator<IEnumConnections, CONNECTDATA>(IID_IEnumConnections, std::move(items));
  return S_OK;
}

// ---- FakeMachine ----

FakeMachine::FakeMachine(bool interactive, bool controller) : interactive_(interactive), controller_(controller) {
  ++gLive;
}
FakeMachine::~FakeMachine() { --gLive; }

FakeMachine* FakeMachine::Create(bool interactive, bool controller) { return new FakeMachine(interactive, controller); }

HRESULT FakeMachine::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // IUnknown goes through the IInteractive base even when interactive_ is false, so the object has
  // one identity whatever it is asked through.
  if (IsEqualGUID(iid, IID_IUnknown))
    *out = static_cast<IInteractive*>(this);
  else if (interactive_ && IsEqualGUID(iid, IID_IInteractive))
    *out = static_cast<IInteractive*>(this);
  else if (controller_ && (IsEqualGUID(iid, IID_IController2) || IsEqualGUID(iid, IID_IController)))
    *out = static_cast<IController2*>(this);
  if (*out == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG FakeMachine::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Records first, so duringCall already finds the current call in calls. An empty duringCall is
// skipped.
void FakeMachine::Record(std::string call) {
  calls.push_back(std::move(call));
  if (duringCall) duringCall();
}

HRESULT FakeMachine::UpdateWorkOffset(BSTR gcode, BSTR progname, BSTR file, double rz, double ry, double rx,
                                      double dz, double dy, double dx) {
  Record("UpdateWorkOffset(" + Narrow(gcode) + "," + Narrow(progname) + "," + Narrow(file) + "," + Number(rz) + "," +
         Number(ry) + "," + Number(rx) + "," + Number(dz) + "," + Number(dy) + "," + Number(dx) + ")");
  return S_OK;
}

// Writes the values in the order of the method's parameters, not the event's: doubles fired as
// 1.5, 0.25 are recorded as 0.25,1.5.
HRESULT FakeMachine::UpdateToolOffset(BSTR toolNumber, BSTR progname, BSTR file, double dd, double dl) {
  Record("UpdateToolOffset(" + Narrow(toolNumber) + "," + Narrow(progname) + "," + Narrow(file) + "," + Number(dd) +
         "," + Number(dl) + ")");
  return S_OK;
}

HRESULT FakeMachine::WriteCncVar(INT index, double val) {
  Record("WriteCncVar(" + std::to_string(index) + "," + Number(val) + ")");
  return S_OK;
}

HRESULT FakeMachine::ReadCncVar(INT index, double* pVar) {
  // A null target returns before recording, so such a call leaves no trace in calls. Otherwise the
  // value is stored before Record, and duringCall sees it already written.
  if (pVar == nullptr) return E_POINTER;
  *pVar = readValue;
  Record("ReadCncVar(" + std::to_string(index) + ")");
  return S_OK;
}

HRESULT FakeMachine::ClearIndex() {
  // Bypasses Record so that duringCall does not run here; it is meant for the IInteractive calls.
  calls.push_back("ClearIndex()");
  return S_OK;
}

}  // namespace fake_host
