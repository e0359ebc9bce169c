// The C calls of the FOCAS library contract, exported by the simulator's shared
// library over the one shared SimulatedController. A program that loads this
// library by name (KOLVANE_FOCAS_LIBRARY) talks to the simulated controller exactly
// as it talks to the maker's library.
#include <type_traits>

#include "focas/simulated_controller.h"
#include "platform/export.h"

using namespace kolvane::focas;

namespace {
// Every export goes through this one instance, so a handle opened by one C call is known to the
// next, and faults set on Shared() reach callers that know only the C functions.
SimulatedController& Sim() { return SimulatedController::Shared(); }
}  // namespace

extern "C" {

// C linkage keeps the exported name unmangled, which is what lets a loader find it by its plain
// name. The result code is the return value, so the new handle has to travel back through the
// pointer.
KOLVANE_EXPORT int16_t cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout, FocasHandle* handle) {
  // The qualified call picks the member function, not the export of the same name, so it does not
  // recurse. The other exports forward the same way, with arguments and result unchanged.
  return Sim().cnc_allclibhndl3(address, port, timeout, handle);
}
KOLVANE_EXPORT int16_t cnc_allclibhndl(FocasHandle* handle) { return Sim().cnc_allclibhndl(handle); }
KOLVANE_EXPORT int16_t cnc_freelibhndl(FocasHandle handle) { return Sim().cnc_freelibhndl(handle); }
KOLVANE_EXPORT int16_t cnc_sysinfo(FocasHandle handle, SystemInfo* info) { return Sim().cnc_sysinfo(handle, info); }
KOLVANE_EXPORT int16_t cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                                     int16_t* output) {
  return Sim().cnc_getfigure(handle, data_type, count, input, output);
}
KOLVANE_EXPORT int16_t cnc_statinfo(FocasHandle handle, StatusRecord* status) {
  return Sim().cnc_statinfo(handle, status);
}
KOLVANE_EXPORT int16_t cnc_alarm(FocasHandle handle, AlarmRecord* alarm) { return Sim().cnc_alarm(handle, alarm); }
KOLVANE_EXPORT int16_t cnc_getmactype(FocasHandle handle, int16_t* type) { return Sim().cnc_getmactype(handle, type); }
KOLVANE_EXPORT int16_t cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) {
  return Sim().cnc_rdmacro(handle, number, length, record);
}
// The value travels as a pair. With the decimal macro type, mcr_val 125 and dec_val 1 stand for
// 12.5, while 0 and -1 mark the variable as vacant.
KOLVANE_EXPORT int16_t cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val,
                                   int16_t dec_val) {
  return Sim().cnc_wrmacro(handle, number, length, mcr_val, dec_val);
}
KOLVANE_EXPORT int16_t cnc_reset(FocasHandle handle) { return Sim().cnc_reset(handle); }
KOLVANE_EXPORT int16_t pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start, uint16_t end,
                                    uint16_t length, PmcRecord* record) {
  return Sim().pmc_rdpmcrng(handle, area, data_type, start, end, length, record);
}
KOLVANE_EXPORT int16_t cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) {
  return Sim().cnc_machine(handle, axis, length, record);
}
KOLVANE_EXPORT int16_t cnc_dwnstart3(FocasHandle handle, int16_t type) { return Sim().cnc_dwnstart3(handle, type); }
// The length is passed by pointer because a call may take fewer characters than it is offered.
// With a chunk limit of 40, a text of 100 characters needs three calls, of 40, 40 and 20.
KOLVANE_EXPORT int16_t cnc_download3(FocasHandle handle, int32_t* length, const char* data) {
  return Sim().cnc_download3(handle, length, data);
}
KOLVANE_EXPORT int16_t cnc_dwnend3(FocasHandle handle) { return Sim().cnc_dwnend3(handle); }
KOLVANE_EXPORT int16_t cnc_dwnstart(FocasHandle handle) { return Sim().cnc_dwnstart(handle); }
// The plain download takes its length by value as a 16-bit number, so one call can offer at most
// 32767 characters and longer text must be split by the caller.
KOLVANE_EXPORT int16_t cnc_download(FocasHandle handle, const char* data, int16_t length) {
  return Sim().cnc_download(handle, data, length);
}
KOLVANE_EXPORT int16_t cnc_dwnend(FocasHandle handle) { return Sim().cnc_dwnend(handle); }
KOLVANE_EXPORT int16_t cnc_getdtailerr(FocasHandle handle, DetailError* error) {
  return Sim().cnc_getdtailerr(handle, error);
}

}  // extern "C"

// The exports have exactly the types that run-time loading resolves them as.
static_assert(std::is_same_v<decltype(&cnc_allclibhndl3), cnc_allclibhndl3_fn>);
// C linkage leaves parameter types out of the symbol name, so a loader would still find an export
// whose signature had drifted and call it with the wrong arguments. These checks turn that into a
// compile error.
static_assert(std::is_same_v<decltype(&cnc_getfigure), cnc_getfigure_fn>);
static_assert(std::is_same_v<decltype(&cnc_rdmacro), cnc_rdmacro_fn>);
static_assert(std::is_same_v<decltype(&cnc_wrmacro), cnc_wrmacro_fn>);
static_assert(std::is_same_v<decltype(&pmc_rdpmcrng), pmc_rdpmcrng_fn>);
// The two download calls are easy to confuse: the numbered one takes a length pointer and then the
// data, the plain one the data and then a length value.
static_assert(std::is_same_v<decltype(&cnc_download3), cnc_download3_fn>);
static_assert(std::is_same_v<decltype(&cnc_download), cnc_download_fn>);
