// The connection-point types and the VARIANT members that events use have the
// Windows identifiers, member order and layouts for the 64-bit ABI. The same test
// runs on Windows against the system's declarations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/connection_points.h"
#include "platform/guid.h"

namespace {

// A member's vtable slot under the Itanium C++ ABI (which the Windows build's
// compiler follows as well).
template <class F>
long SlotOf(F member) {
  static_assert(sizeof(F) == 2 * sizeof(void*));
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  std::memcpy(&raw, &member, sizeof raw);
  if ((raw.ptr & 1) == 0) return -1;
  return static_cast<long>((raw.ptr - 1) / sizeof(void*));
}

TEST(ConnectionPointLayout, MemberOrder) {
  EXPECT_EQ(SlotOf(&IConnectionPointContainer::EnumConnectionPoints), 3);
  EXPECT_EQ(SlotOf(&IConnectionPointContainer::FindConnectionPoint), 4);
  EXPECT_EQ(SlotOf(&IConnectionPoint::GetConnectionInterface), 3);
  EXPECT_EQ(SlotOf(&IConnectionPoint::GetConnectionPointContainer), 4);
  EXPECT_EQ(SlotOf(&IConnectionPoint::Advise), 5);
  EXPECT_EQ(SlotOf(&IConnectionPoint::Unadvise), 6);
  EXPECT_EQ(SlotOf(&IConnectionPoint::EnumConnections), 7);
  EXPECT_EQ(SlotOf(&IEnumConnections::Next), 3);
  EXPECT_EQ(SlotOf(&IEnumConnections::Skip), 4);
  EXPECT_EQ(SlotOf(&IEnumConnections::Reset), 5);
  EXPECT_EQ(SlotOf(&IEnumConnections::Clone), 6);
  EXPECT_EQ(SlotOf(&IEnumConnectionPoints::Next), 3);
  EXPECT_EQ(SlotOf(&IEnumConnectionPoints::Clone), 6);
}

TEST(ConnectionPointLayout, IdentifiersAndCodes) {
  using kolvane::platform::FormatGuidNarrow;
  EXPECT_EQ(FormatGuidNarrow(IID_IConnectionPointContainer), "{B196B284-BAB4-101A-B69C-00AA00341D07}");
  EXPECT_EQ(FormatGuidNarrow(IID_IEnumConnectionPoints), "{B196B285-BAB4-101A-B69C-00AA00341D07}");
  EXPECT_EQ(FormatGuidNarrow(IID_IConnectionPoint), "{B196B286-BAB4-101A-B69C-00AA00341D07}");
  EXPECT_EQ(FormatGuidNarrow(IID_IEnumConnections), "{B196B287-BAB4-101A-B69C-00AA00341D07}");
  EXPECT_EQ(static_cast<uint32_t>(CONNECT_E_NOCONNECTION), 0x80040200u);
  EXPECT_EQ(static_cast<uint32_t>(CONNECT_E_ADVISELIMIT), 0x80040201u);
  EXPECT_EQ(static_cast<uint32_t>(CONNECT_E_CANNOTCONNECT), 0x80040202u);
  EXPECT_EQ(static_cast<uint32_t>(CONNECT_E_OVERRIDDEN), 0x80040203u);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_UNKNOWNINTERFACE), 0x80020001u);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_PARAMNOTFOUND), 0x80020004u);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_TYPEMISMATCH), 0x80020005u);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_NONAMEDARGS), 0x80020007u);
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_BADPARAMCOUNT), 0x8002000Eu);
  EXPECT_EQ(VT_NULL, 1);
  EXPECT_EQ(VT_ERROR, 10);
  EXPECT_EQ(VT_VARIANT, 12);
  EXPECT_EQ(DISPID_UNKNOWN, -1);
}

TEST(ConnectionPointLayout, Structures) {
  EXPECT_EQ(sizeof(CONNECTDATA), 16u);
  EXPECT_EQ(offsetof(CONNECTDATA, dwCookie), 8u);
  EXPECT_EQ(sizeof(VARIANT), 24u);
  VARIANT v;
  const auto at = [&v](const void* member) {
    return static_cast<size_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&v));
  };
  EXPECT_EQ(at(&v.vt), 0u);
  for (size_t offset : {at(&v.pintVal), at(&v.plVal), at(&v.pdblVal), at(&v.pbstrVal), at(&v.pvarVal),
                        at(&v.ppdispVal), at(&v.ppunkVal), at(&v.dblVal), at(&v.intVal)})
    EXPECT_EQ(offset, 8u);
}

}  // namespace
