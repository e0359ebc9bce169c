// Every interface of the type library KOLVANELib, as the library itself uses them:
// the declarations are the public header kolvane/interfaces.h (so that the library
// and its hosts can never disagree on a member or an identifier); this header adds
// the compile-time interface identifiers of platform/interface_id.h.
#pragma once

#include "platform/com.h"  // first: on Windows it prepares the system's headers
#include "platform/interface_id.h"
#include "kolvane/interfaces.h"

KV_DECLARE_IID(IDefaults, IID_IDefaults);
KV_DECLARE_IID(IController, IID_IController);
KV_DECLARE_IID(IController2, IID_IController2);
KV_DECLARE_IID(IInteractive, IID_IInteractive);
KV_DECLARE_IID(IGenerate, IID_IGenerate);
KV_DECLARE_IID(IGenerate2, IID_IGenerate2);
KV_DECLARE_IID(IMakeCtrlr, IID_IMakeCtrlr);
KV_DECLARE_IID(IProgSink, IID_IProgSink);
KV_DECLARE_IID(IFocas, IID_IFocas);
KV_DECLARE_IID(IInterfac, IID_IInterfac);
KV_DECLARE_IID(ITcpClient, IID_ITcpClient);
KV_DECLARE_IID(ICncAutomation, IID_ICncAutomation);
KV_DECLARE_IID(IAppSink, IID_IAppSink);
KV_DECLARE_IID(IPartProgramEvents, IID_IPartProgramEvents);
KV_DECLARE_IID(IAppObjectEvents, IID_IAppObjectEvents);
