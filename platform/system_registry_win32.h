// The system registry behind OpenRegistry() on Windows (HKEY_CLASSES_ROOT).
// Type library registration asks for it by type: the system's type library
// registration writes to the system registry only.
#pragma once

#include "platform/registry.h"

namespace kolvane::platform {

class SystemRegistry final : public Registry {
 public:
  HRESULT SetValue(const std::u16string& key, const std::u16string& name, const std::u16string& value) override;
  HRESULT CreateKey(const std::u16string& key) override;
  HRESULT DeleteTree(const std::u16string& key) override;
  bool KeyExists(const std::u16string& key) override;
  std::optional<std::u16string> GetValue(const std::u16string& key, const std::u16string& name) override;
  HRESULT Commit() override;
};

}  // namespace kolvane::platform
