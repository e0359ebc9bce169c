// The maker's FOCAS library, loaded at run time with every call resolved by name.
//
// The library is "Fwlib32.dll" on Windows and "libfwlib32.so" on Linux unless the
// environment variable KOLVANE_FOCAS_LIBRARY names another file (a path or a name
// that the system's loader searches), such as the project's simulated controller.
// A library that cannot be loaded, or lacks a call, makes that call answer
// kFocasNoLibrary, so every connection fails cleanly.
#pragma once

#include <memory>
#include <string>

#include "focas/focas_library.h"
#include "platform/dynamic_library.h"

namespace kolvane::focas {

class RuntimeFocasLibrary final : public FocasLibrary {
 public:
  // Loads the named library; see loaded() and error().
  explicit RuntimeFocasLibrary(const std::string& name);

  // The file to load: KOLVANE_FOCAS_LIBRARY when set and not empty, else the
  // platform's default name. Read anew on every call.
  static std::string ConfiguredName();
  // A library for ConfiguredName().
  static std::shared_ptr<FocasLibrary> LoadConfigured();

  bool loaded() const { return library_.IsOpen(); }
  const std::string& error() const { return library_.error(); }

  int16_t cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout, FocasHandle* handle) override;
  int16_t cnc_allclibhndl(FocasHandle* handle) override;
  int16_t cnc_freelibhndl(FocasHandle handle) override;
  int16_t cnc_sysinfo(FocasHandle handle, SystemInfo* info) override;
  int16_t cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                        int16_t* output) override;
  int16_t cnc_statinfo(FocasHandle handle, StatusRecord* status) override;
  int16_t cnc_alarm(FocasHandle handle, AlarmRecord* alarm) override;
  int16_t cnc_getmactype(FocasHandle handle, int16_t* type) override;
  int16_t cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) override;
  int16_t cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val, int16_t dec_val) override;
  int16_t cnc_reset(FocasHandle handle) override;
  int16_t pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start, uint16_t end,
                       uint16_t length, PmcRecord* record) override;
  int16_t cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) override;
  int16_t cnc_dwnstart3(FocasHandle handle, int16_t type) override;
  int16_t cnc_download3(FocasHandle handle, int32_t* length, const char* data) override;
  int16_t cnc_dwnend3(FocasHandle handle) override;
  int16_t cnc_dwnstart(FocasHandle handle) override;
  int16_t cnc_download(FocasHandle handle, const char* data, int16_t length) override;
  int16_t cnc_dwnend(FocasHandle handle) override;
  int16_t cnc_getdtailerr(FocasHandle handle, DetailError* error) override;

 private:
  platform::DynamicLibrary library_;
  cnc_allclibhndl3_fn allclibhndl3_ = nullptr;
  cnc_allclibhndl_fn allclibhndl_ = nullptr;
  cnc_freelibhndl_fn freelibhndl_ = nullptr;
  cnc_sysinfo_fn sysinfo_ = nullptr;
  cnc_getfigure_fn getfigure_ = nullptr;
  cnc_statinfo_fn statinfo_ = nullptr;
  cnc_alarm_fn alarm_ = nullptr;
  cnc_getmactype_fn getmactype_ = nullptr;
  cnc_rdmacro_fn rdmacro_ = nullptr;
  cnc_wrmacro_fn wrmacro_ = nullptr;
  cnc_reset_fn reset_ = nullptr;
  pmc_rdpmcrng_fn rdpmcrng_ = nullptr;
  cnc_machine_fn machine_ = nullptr;
  cnc_dwnstart3_fn dwnstart3_ = nullptr;
  cnc_download3_fn download3_ = nullptr;
  cnc_dwnend3_fn dwnend3_ = nullptr;
  cnc_dwnstart_fn dwnstart_ = nullptr;
  cnc_download_fn download_ = nullptr;
  cnc_dwnend_fn dwnend_ = nullptr;
  cnc_getdtailerr_fn getdtailerr_ = nullptr;
};

}  // namespace kolvane::focas
