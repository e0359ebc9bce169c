#include <gtest/gtest.h>

#include "module/class_table.h"
#include "module/module.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "platform/text.h"

using namespace kolvane;

namespace {

// An in-memory registry that records every write and can be told to fail on one key.
class RecordingRegistry : public platform::FileRegistry {
 public:
  HRESULT SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) override {
    if (!failOn.empty() && key.find(failOn) != std::u16string::npos) return E_FAIL;
    writes.push_back(key);
    return FileRegistry::SetValue(key, name, value);
  }
  std::u16string failOn;
  std::vector<std::u16string> writes;
};

const std::u16string kModule = u"/opt/kolvane/lib/libkolvane.so";
const std::u16string kGenericClsid = u"CLSID\\{A47C75C8-7F4C-4BA9-8D41-FEEE5B81ECC6}";

TEST(Registration, WritesTheKeysOfEveryClass) {
  RecordingRegistry reg;
  ASSERT_EQ(module::RegisterServer(reg, kModule), S_OK);
  EXPECT_EQ(reg.GetValue(u"Kolvane.Generic.1", u""), u"Generic Class");
  EXPECT_EQ(reg.GetValue(u"Kolvane.Generic.1\\CLSID", u""), u"{A47C75C8-7F4C-4BA9-8D41-FEEE5B81ECC6}");
  EXPECT_EQ(reg.GetValue(u"Kolvane.Generic\\CurVer", u""), u"Kolvane.Generic.1");
  EXPECT_EQ(reg.GetValue(kGenericClsid + u"\\ProgID", u""), u"Kolvane.Generic.1");
  EXPECT_EQ(reg.GetValue(kGenericClsid + u"\\VersionIndependentProgID", u""), u"Kolvane.Generic");
  EXPECT_EQ(reg.GetValue(kGenericClsid + u"\\InprocServer32", u""), kModule);
  EXPECT_EQ(reg.GetValue(kGenericClsid + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_EQ(reg.GetValue(kGenericClsid + u"\\TypeLib", u""), u"{76B1FD49-1C69-443D-BD18-0107E323A6F3}");
  EXPECT_FALSE(reg.KeyExists(kGenericClsid + u"\\Programmable"));
  // Programmable classes get the empty key.
  EXPECT_TRUE(reg.KeyExists(u"CLSID\\{55CFE6F2-A1BE-47A8-9C3D-28C236D199CC}\\Programmable"));
  EXPECT_FALSE(reg.KeyExists(u"Kolvane.AppSink"));
  // The type library comes last.
  ASSERT_FALSE(reg.writes.empty());
  EXPECT_EQ(reg.writes.back().rfind(u"TypeLib\\", 0), 0u);
  EXPECT_EQ(reg.GetValue(u"TypeLib\\{76B1FD49-1C69-443D-BD18-0107E323A6F3}\\1.0", u""), u"Kolvane 1.0 Type Library");
}

TEST(Registration, TwiceLeavesOneSetAndStaleKeysGo) {
  RecordingRegistry reg;
  ASSERT_EQ(module::RegisterServer(reg, kModule), S_OK);
  reg.SetValue(kGenericClsid + u"\\Stale", u"", u"left from an old version");
  size_t keys = reg.Keys().size();
  ASSERT_EQ(module::RegisterServer(reg, kModule), S_OK);
  EXPECT_FALSE(reg.KeyExists(kGenericClsid + u"\\Stale"));
  EXPECT_EQ(reg.Keys().size(), keys - 1);
}

TEST(Registration, FailingClassStopsTheWalk) {
  RecordingRegistry reg;
  reg.failOn = u"Kolvane.Focas16";
  EXPECT_EQ(module::RegisterServer(reg, kModule), E_FAIL);
  EXPECT_TRUE(reg.KeyExists(u"Kolvane.Focas15"));       // before the failing class
  EXPECT_FALSE(reg.KeyExists(u"Kolvane.Focas15i"));     // after it
  EXPECT_FALSE(reg.KeyExists(u"TypeLib"));               // no type library
}

TEST(Registration, UnregisterRemovesClassKeysButKeepsClsidRoot) {
  RecordingRegistry reg;
  reg.SetValue(u"CLSID\\{00000000-0000-0000-0000-000000000001}", u"", u"someone else's class");
  ASSERT_EQ(module::RegisterServer(reg, kModule), S_OK);
  ASSERT_EQ(module::UnregisterServer(reg), S_OK);
  for (const auto& entry : module::ClassTable()) {
    std::u16string progId = u"Kolvane." + std::u16string(entry.name);
    EXPECT_FALSE(reg.KeyExists(progId));
    EXPECT_FALSE(reg.KeyExists(progId + u".1"));
    EXPECT_FALSE(reg.KeyExists(u"CLSID\\" + platform::FormatGuid(*entry.clsid)));
  }
  EXPECT_TRUE(reg.KeyExists(u"CLSID"));
  EXPECT_TRUE(reg.KeyExists(u"CLSID\\{00000000-0000-0000-0000-000000000001}"));
  EXPECT_FALSE(reg.KeyExists(u"TypeLib\\{76B1FD49-1C69-443D-BD18-0107E323A6F3}"));
}

}  // namespace
