// Maps an interface type to its IID at compile time: IidOf<IDefaults>().
// Each interface declares its identifier once with KV_DECLARE_IID next to its
// declaration.
#pragma once

#include "platform/com.h"

namespace kolvane::platform {

template <class I>
struct InterfaceId;  // specialised by KV_DECLARE_IID

template <class I>
constexpr const IID& IidOf() {
  return InterfaceId<I>::value;
}

}  // namespace kolvane::platform

#define KV_DECLARE_IID(Iface, iidConstant)                  \
  template <>                                               \
  struct kolvane::platform::InterfaceId<Iface> {            \
    static constexpr const IID& value = iidConstant;        \
  }

KV_DECLARE_IID(IUnknown, IID_IUnknown);
KV_DECLARE_IID(IClassFactory, IID_IClassFactory);
KV_DECLARE_IID(IDispatch, IID_IDispatch);
