// CSnkCtrlr: the FANUC Ethernet dialect for macro family 16. It keeps the record
// hand-over and the FOCAS channel of CEthernetCtrlr and replaces the probing defaults
// with the control's fixed macros (9111 measurement, 9208 probe on, 9209 probe off),
// the fixed result variables 701 to 703, the probe radius variable 605 and support
// macros of its own: MacroStart (the waiting support macro, the one table angle in
// MV_BTEMP), MacroStart + 3 (the probe-radius correction after a 9111 measurement)
// and MacroStart + 4 (the protected skip move).
//
// The operations that read no record work without one.
#pragma once

#include "dialects/ethernet_ctrlr.h"

namespace kolvane::dialects {

class CSnkCtrlr : public CEthernetCtrlr {
 public:
  // ---- Overrides, numbered as the operations of CController ----
  HRESULT DefaultMeasurementAddress(UINT* px, UINT* py, UINT* pz) override;               // 4: 701, 702, 703
  HRESULT DefaultEndProgram(BSTR* pResult) override;                                      // 5
  // 7: the 9111 measurement and the call of the correction macro MacroStart + 3.
  HRESULT DefaultMeasurePointBCTP(BSTR* pResult) override;
  HRESULT DefaultLoadProbe(INT toolNumber, BSTR* pResult) override;                       // 13
  HRESULT DefaultToolOffset(INT toolNumber, INT offsettype, INT wear, INT geom,
                            BSTR* pResult) override;                                      // 14: empty
  HRESULT DefaultDisableProbe(BSTR* pResult) override;                                    // 15
  // 16: "G65P9208T<ToolLocation>"; without a record an empty text and S_OK.
  HRESULT DefaultEnableProbe(BSTR* pResult) override;
  HRESULT DefaultInchMMTest(BSTR* pResult) override;                                      // 17: empty
  HRESULT DefaultProtectedBCMoveXYZ(BSTR* pMove) override;                                // 20: MacroStart + 4
  HRESULT DefaultProbeRadiusAddress(INT* pVal) override;                                  // 21: 605
  HRESULT get_ProbingAxes(LONG* pVal) override;                                           // 37: 1

  // ---- Added after WorkOffsetVariable ----
  // 76: sets the record's RptMeasX, RptMeasY, RptMeasZ to the fixed result variables
  // 701, 702, 703. E_FAIL without a record.
  virtual HRESULT SetMeasurementAddress();
};

}  // namespace kolvane::dialects
