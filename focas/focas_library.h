// The FOCAS library contract: the calls that the FOCAS classes make on the CNC
// maker's library, with the records they exchange.
//
// The declarations are the system's own. Every call takes a connection handle
// (unsigned 16-bit, 0 = none) and answers a signed 16-bit result, 0 for success.
// The classes treat every other result as failure, apart from busy (-1) of
// cnc_rdmacro and buffer full (10) of the downloads, which they retry.
//
// Two implementations stand behind FocasLibrary: the maker's library loaded at run
// time (RuntimeFocasLibrary) and a simulated controller (SimulatedController), which
// is also built as a shared library exporting the same C calls.
#pragma once

#include <cstdint>

#include "machines/variable_number.h"

namespace kolvane::focas {

using FocasHandle = uint16_t;

// Results the system gives a meaning to. The others only need to be non-zero.
inline constexpr int16_t kFocasOk = 0;
inline constexpr int16_t kFocasBusy = -1;        // cnc_rdmacro: ask again
inline constexpr int16_t kFocasBufferFull = 10;  // downloads: send again
inline constexpr int16_t kFocasDataError = 5;    // downloads: detail with cnc_getdtailerr
inline constexpr int16_t kFocasNotAccepted = 8;  // downloads: refused
// Codes of this project's implementations (any non-zero value means failure).
inline constexpr int16_t kFocasLengthError = 2;    // a record length that does not fit
inline constexpr int16_t kFocasNumberError = 3;    // a variable number or address out of range
inline constexpr int16_t kFocasStateError = 1;     // a call out of order (download not started ...)
inline constexpr int16_t kFocasHandleError = -8;   // no such connection
inline constexpr int16_t kFocasNoLibrary = -15;    // the library or the call could not be loaded
inline constexpr int16_t kFocasSocketError = -16;  // the controller did not answer

// The macro variable numbers that the library carries: signed 16-bit, of which a
// controller has #1 and up (#0 is the null variable, which holds nothing).
inline constexpr int64_t kFirstMacroVariable = 1;
inline constexpr int64_t kLastMacroVariable = INT16_MAX;
constexpr bool IsMacroVariable(int64_t number) {
  return number >= kFirstMacroVariable && number <= kLastMacroVariable;
}

// The variable numbers the library carries: signed 16-bit values.
inline constexpr machines::VariableRange kFocasVariables{INT16_MIN, INT16_MAX};

// Time-out of the network connection, seconds.
inline constexpr int32_t kConnectTimeoutSeconds = 3;
// Entries of each figure array of cnc_getfigure.
inline constexpr int kMaxFigureAxes = 32;
// Axis values in the machine-position record.
inline constexpr int kMachineRecordAxes = 10;

// cnc_sysinfo. Only the axis count is relied on.
struct SystemInfo {
  int16_t max_axes;  // axes the control supports
  int16_t axes;      // axes of this system
  char series[4];    // series text, not terminated
  char version[4];   // software version text, not terminated
  char reserved[20];
};

// cnc_statinfo fills one of two layouts, by controller series; the caller passes
// room for either.
struct StatusSeries16 {
  int16_t hdck, tmmode, aut, run, motion, mstb, emergency, alarm, edit;
};
struct StatusSeries15 {
  int16_t reserved[2];
  int16_t aut, manual, run, edit, motion, mstb, emergency, write, labelskip, alarm, warning, battery;
};
// Which of the two layouts a controller series reports.
enum class StatusLayout { kSeries16, kSeries15 };

union StatusRecord {
  StatusSeries16 series16;
  StatusSeries15 series15;
};
static_assert(sizeof(StatusSeries16) == 18 && sizeof(StatusSeries15) == 28);

// cnc_alarm: the alarm data value tells the kind of alarm.
struct AlarmRecord {
  int16_t reserved[2];
  int32_t data;
};

// cnc_rdmacro: variable number, a reserved word and the FANUC number pair.
struct MacroRecord {
  int16_t number;
  int16_t reserved;
  int32_t mcr_val;
  int16_t dec_val;
};
inline constexpr int16_t kMacroRecordLength = 12;
static_assert(sizeof(MacroRecord) == kMacroRecordLength);

// pmc_rdpmcrng: an 8-byte header and the data; the length passed is 8 plus the
// bytes of the items read.
struct PmcRecord {
  int16_t area;
  int16_t data_type;  // 0 byte, 1 word, 2 long
  uint16_t start;
  uint16_t end;
  union {
    uint8_t bytes[8];
    int16_t words[4];
    int32_t longs[2];
  } data;
};
inline constexpr int16_t kPmcHeaderLength = 8;
inline constexpr int16_t kPmcByte = 0;

// cnc_machine for all axes (-1): two 16-bit fields and ten axis values.
struct AxisRecord {
  int16_t axis;
  int16_t type;
  int32_t data[kMachineRecordAxes];
};
inline constexpr int16_t kAxisRecordLength = 44;
inline constexpr int16_t kAllAxes = -1;
static_assert(sizeof(AxisRecord) == kAxisRecordLength);

// cnc_getdtailerr: the controller's detailed error, fetched after a data error.
struct DetailError {
  int16_t code;
  int16_t detail;
};

// The calls, one virtual member per library function, with the library's names
// and argument types.
class FocasLibrary {
 public:
  virtual ~FocasLibrary() = default;

  virtual int16_t cnc_allclibhndl3(const char* address, uint16_t port, int32_t timeout, FocasHandle* handle) = 0;
  virtual int16_t cnc_allclibhndl(FocasHandle* handle) = 0;
  virtual int16_t cnc_freelibhndl(FocasHandle handle) = 0;
  virtual int16_t cnc_sysinfo(FocasHandle handle, SystemInfo* info) = 0;
  // count receives the number of axes; input and output kMaxFigureAxes entries each.
  virtual int16_t cnc_getfigure(FocasHandle handle, int16_t data_type, int16_t* count, int16_t* input,
                                int16_t* output) = 0;
  virtual int16_t cnc_statinfo(FocasHandle handle, StatusRecord* status) = 0;
  virtual int16_t cnc_alarm(FocasHandle handle, AlarmRecord* alarm) = 0;
  virtual int16_t cnc_getmactype(FocasHandle handle, int16_t* type) = 0;
  virtual int16_t cnc_rdmacro(FocasHandle handle, int16_t number, int16_t length, MacroRecord* record) = 0;
  virtual int16_t cnc_wrmacro(FocasHandle handle, int16_t number, int16_t length, int32_t mcr_val,
                              int16_t dec_val) = 0;
  virtual int16_t cnc_reset(FocasHandle handle) = 0;
  virtual int16_t pmc_rdpmcrng(FocasHandle handle, int16_t area, int16_t data_type, uint16_t start, uint16_t end,
                               uint16_t length, PmcRecord* record) = 0;
  virtual int16_t cnc_machine(FocasHandle handle, int16_t axis, int16_t length, AxisRecord* record) = 0;
  // Numbered download: *length is the characters offered on entry and the
  // characters taken on return.
  virtual int16_t cnc_dwnstart3(FocasHandle handle, int16_t type) = 0;
  virtual int16_t cnc_download3(FocasHandle handle, int32_t* length, const char* data) = 0;
  virtual int16_t cnc_dwnend3(FocasHandle handle) = 0;
  // Plain download: a call takes its text whole.
  virtual int16_t cnc_dwnstart(FocasHandle handle) = 0;
  virtual int16_t cnc_download(FocasHandle handle, const char* data, int16_t length) = 0;
  virtual int16_t cnc_dwnend(FocasHandle handle) = 0;
  virtual int16_t cnc_getdtailerr(FocasHandle handle, DetailError* error) = 0;
};

// The C functions of a library that implements the contract, as run-time loading
// resolves them by name.
extern "C" {
using cnc_allclibhndl3_fn = int16_t (*)(const char*, uint16_t, int32_t, FocasHandle*);
using cnc_allclibhndl_fn = int16_t (*)(FocasHandle*);
using cnc_freelibhndl_fn = int16_t (*)(FocasHandle);
using cnc_sysinfo_fn = int16_t (*)(FocasHandle, SystemInfo*);
using cnc_getfigure_fn = int16_t (*)(FocasHandle, int16_t, int16_t*, int16_t*, int16_t*);
using cnc_statinfo_fn = int16_t (*)(FocasHandle, StatusRecord*);
using cnc_alarm_fn = int16_t (*)(FocasHandle, AlarmRecord*);
using cnc_getmactype_fn = int16_t (*)(FocasHandle, int16_t*);
using cnc_rdmacro_fn = int16_t (*)(FocasHandle, int16_t, int16_t, MacroRecord*);
using cnc_wrmacro_fn = int16_t (*)(FocasHandle, int16_t, int16_t, int32_t, int16_t);
using cnc_reset_fn = int16_t (*)(FocasHandle);
using pmc_rdpmcrng_fn = int16_t (*)(FocasHandle, int16_t, int16_t, uint16_t, uint16_t, uint16_t, PmcRecord*);
using cnc_machine_fn = int16_t (*)(FocasHandle, int16_t, int16_t, AxisRecord*);
using cnc_dwnstart3_fn = int16_t (*)(FocasHandle, int16_t);
using cnc_download3_fn = int16_t (*)(FocasHandle, int32_t*, const char*);
using cnc_dwnend3_fn = int16_t (*)(FocasHandle);
using cnc_dwnstart_fn = int16_t (*)(FocasHandle);
using cnc_download_fn = int16_t (*)(FocasHandle, const char*, int16_t);
using cnc_dwnend_fn = int16_t (*)(FocasHandle);
using cnc_getdtailerr_fn = int16_t (*)(FocasHandle, DetailError*);
}

}  // namespace kolvane::focas
