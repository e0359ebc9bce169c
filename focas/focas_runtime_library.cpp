#include "focas/focas_runtime_library.h"
#include "platform/environment.h"

#include <cstdlib>

namespace kolvane::focas {

namespace {

// The platform's file name of the maker's library, set by the build.
#ifndef KOLVANE_FOCAS_DEFAULT_LIBRARY
#error "the build defines KOLVANE_FOCAS_DEFAULT_LIBRARY"
#endif
constexpr const char* kDefaultLibrary = KOLVANE_FOCAS_DEFAULT_LIBRARY;

// Calls through fn when it was resolved; a missing call fails like a missing library.
template <class Fn, class... Args>
int16_t Call(Fn fn, Args... args) {
  return fn != nullptr ? fn(args...) : kFocasNoLibrary;
}

}  // namespace

RuntimeFocasLibrary::RuntimeFocasLibrary(const std::string& name) {
  if (!library_.Open(name)) return;
  allclibhndl3_ = library_.Function<cnc_allclibhndl3_fn>("cnc_allclibhndl3");
  allclibhndl_ = library_.Function<cnc_allclibhndl_fn>("cnc_allclibhndl");
  freelibhndl_ = library_.Function<cnc_freelibhndl_fn>("cnc_freelibhndl");
  sysinfo_ = library_.Function<cnc_sysinfo_fn>("cnc_sysinfo");
  getfigure_ = library_.Function<cnc_getfigure_fn>("cnc_getfigure");
  statinfo_ = library_.Function<cnc_statinfo_fn>("cnc_statinfo");
  alarm_ = library_.Function<cnc_alarm_fn>("cnc_alarm");
  getmactype_ = library_.Function<cnc_getmactype_fn>("cnc_getmactype");
  rdmacro_ = library_.Function<cnc_rdmacro_fn>("cnc_rdmacro");
  wrmacro_ = library_.Function<cnc_wrmacro_fn>("cnc_wrmacro");
  reset_ = library_.Function<cnc_reset_fn>("cnc_reset");
  rdpmcrng_ = library_.Function<pmc_rdpmcrng_fn>("pmc_rdpmcrng");
  machine_ = library_.Function<cnc_machine_fn>("cnc_machine");
  dwnstart3_ = library_.Function<cnc_dwnstart3_fn>("cnc_dwnstart3");
  download3_ = library_.Function<cnc_download3_fn>("cnc_download3");
  dwnend3_ = library_.Function<cnc_dwnend3_fn>("cnc_dwnend3");
  dwnstart_ = library_.Function<cnc_dwnstart_fn>("cnc_dwnstart");
  download_ = library_.Function<cnc_download_fn>("cnc_download");
  dwnend_ = library_.Function<cnc_dwnend_fn>("cnc_dwnend");
  getdtailerr_ = library_.Function<cnc_getdtailerr_fn>("cnc_getdtailerr");
}

std::string RuntimeFocasLibrary::ConfiguredName() {
  return platform::EnvironmentVariable("KOLVANE_FOCAS_LIBRARY").value_or(kDefaultLibrary);
}

std::shared_ptr<FocasLibrary> RuntimeFocasLibrary::LoadConfigured() {
  return std::make_shared<RuntimeFocasLibrary>(ConfiguredName());
}

int16_t RuntimeFocasLibrary::cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout,
                                              FocasHandle* handle) {
  return Call(allclibhndl3_, address, port, timeout, handle);
}
int16_t RuntimeFocasLibrary::cnc_allclibhndl(FocasHandle* handle) { return Call(allclibhndl_, handle); }
int16_t RuntimeFocasLibrary::cnc_freelibhndl(FocasHandle handle) { return Call(freelibhndl_, handle); }
int16_t RuntimeFocasLibrary::cnc_sysinfo(FocasHandle handle, SystemInfo* info) {
  return Call(sysinfo_, handle, info);
}
int16_t RuntimeFocasLibrary::cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                                           int16_t* output) {
  return Call(getfigure_, handle, data_type, count, input, output);
}
int16_t RuntimeFocasLibrary::cnc_statinfo(FocasHandle handle, StatusRecord* status) {
  return Call(statinfo_, handle, status);
}
int16_t RuntimeFocasLibrary::cnc_alarm(FocasHandle handle, AlarmRecord* alarm) {
  return Call(alarm_, handle, alarm);
}
int16_t RuntimeFocasLibrary::cnc_getmactype(FocasHandle handle, int16_t* type) {
  return Call(getmactype_, handle, type);
}
int16_t RuntimeFocasLibrary::cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) {
  return Call(rdmacro_, handle, number, length, record);
}
int16_t RuntimeFocasLibrary::cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val,
                                         int16_t dec_val) {
  return Call(wrmacro_, handle, number, length, mcr_val, dec_val);
}
int16_t RuntimeFocasLibrary::cnc_reset(FocasHandle handle) { return Call(reset_, handle); }
int16_t RuntimeFocasLibrary::pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start,
                                          uint16_t end, uint16_t length, PmcRecord* record) {
  return Call(rdpmcrng_, handle, area, data_type, start, end, length, record);
}
int16_t RuntimeFocasLibrary::cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) {
  return Call(machine_, handle, axis, length, record);
}
int16_t RuntimeFocasLibrary::cnc_dwnstart3(FocasHandle handle, int16_t type) {
  return Call(dwnstart3_, handle, type);
}
int16_t RuntimeFocasLibrary::cnc_download3(FocasHandle handle, int32_t* length, const char* data) {
  return Call(download3_, handle, length, data);
}
int16_t RuntimeFocasLibrary::cnc_dwnend3(FocasHandle handle) { return Call(dwnend3_, handle); }
int16_t RuntimeFocasLibrary::cnc_dwnstart(FocasHandle handle) { return Call(dwnstart_, handle); }
int16_t RuntimeFocasLibrary::cnc_download(FocasHandle handle, const char* data, int16_t length) {
  return Call(download_, handle, data, length);
}
int16_t RuntimeFocasLibrary::cnc_dwnend(FocasHandle handle) { return Call(dwnend_, handle); }
int16_t RuntimeFocasLibrary::cnc_getdtailerr(FocasHandle handle, DetailError* error) {
  return Call(getdtailerr_, handle, error);
}

}  // namespace kolvane::focas
