// The create functions of the eight FOCAS classes for the module's class table.
// Focas15 and Focas16 may be aggregated; the others refuse an outer object.
// FocasTest makes a new instance here; its singleton class object keeps the one
// instance that every creator shares.
#pragma once

#include "platform/com.h"

namespace kolvane::focas {

HRESULT CreateFocas(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas15(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas16(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas15i(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas15ie(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas30ie(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocas30i(IUnknown* outer, REFIID iid, void** out);
HRESULT CreateFocasTest(IUnknown* outer, REFIID iid, void** out);

}  // namespace kolvane::focas
